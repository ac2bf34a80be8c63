// The card-reader and RF-SIM operations of the driver object: each hands its arguments to the
// library's card-reader function of the same name and returns that function's result. Where
// the interface's types differ from the function's (counted byte texts, 16-bit command codes,
// whole-number amounts) they are converted here.
#include <string>

#include "card_reader_layer.h"
#include "platform/settings.h"
#include "old_protocol.h"

namespace qv {

// The table is built on the first call and the same object is returned from then on. As a
// function-local static it does not depend on the initialisation order of other globals, its
// construction is thread-safe, and its address stays valid for a driver object to keep. Being
// const, it can be shared; a different layer has to be a separate object.
const CardReaderLayer& LibraryCardReaderLayer() {
  static const CardReaderLayer layer{
#define QV_CARD_READER_TARGET(name, target) &target,
      QV_CARD_READER_FUNCTIONS(QV_CARD_READER_TARGET)
#undef QV_CARD_READER_TARGET
  };
  return layer;
}

namespace {

// The result borrows the string's bytes and owns nothing, so the string must outlive it and stay
// unmodified. Zero bytes inside count: the three bytes 41 00 42 give length 3, where a C string
// would end after the first.
QVByteText CountedText(const std::string& text) {
  return QVByteText{reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size())};
}

// Only null or a leading zero byte counts as blank; a text of spaces is taken as a real key.
bool IsBlank(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

// Like the other plain forwards, this checks nothing itself. The output pointer travels without a
// size, so the caller must supply the room that the reader function needs.
int32_t OldQVProtocol::GetUSBDevList(char* out) { return card_reader_layer_->GetUSBDevList(out); }
int32_t OldQVProtocol::USBSetDevicePWD(const char* password) { return card_reader_layer_->USBSetDevicePWD(password); }
int32_t OldQVProtocol::USBGetDevicePWDState() { return card_reader_layer_->USBGetDevicePWDState(); }
int32_t OldQVProtocol::USBSetDevicePWDType(int32_t type) { return card_reader_layer_->USBSetDevicePWDType(type); }
int32_t OldQVProtocol::USBSetDeviceState(int32_t state) { return card_reader_layer_->USBSetDeviceState(state); }
// The reader's status needs no argument; the interface's one is not used.
int32_t OldQVProtocol::USBReadStatus(int32_t) { return card_reader_layer_->USBReadStatus(); }
int32_t OldQVProtocol::USBGetVersion(char* out) { return card_reader_layer_->USBGetVersion(out); }
int32_t OldQVProtocol::USBReadSerialNo(char* out) { return card_reader_layer_->USBReadSerialNo(out); }
int32_t OldQVProtocol::USBReadBlock(int32_t block, char* out) { return card_reader_layer_->USBReadBlock(block, out); }
int32_t OldQVProtocol::USBWriteBlock(int32_t block, const char* hex) {
  return card_reader_layer_->USBWriteBlock(block, hex);
}
int32_t OldQVProtocol::USBSetSectorKeys(int32_t sector, const char* key_a, const char* key_b) {
  return card_reader_layer_->USBSetSectorKeys(sector, key_a, key_b);
}
int32_t OldQVProtocol::USBReadSerialNoEx(char* out) { return card_reader_layer_->USBReadSerialNoEx(out); }
int32_t OldQVProtocol::USBReadBlockEx(int32_t block, char* out) { return card_reader_layer_->USBReadBlockEx(block, out); }
int32_t OldQVProtocol::USBWriteBlockEx(int32_t block, const char* hex) {
  return card_reader_layer_->USBWriteBlockEx(block, hex);
}
// The amount is a whole number here, while USBChargeICCard and USBUnChargeICCard take a double; no
// scaling between the two happens in this layer.
int32_t OldQVProtocol::USBIncrementValue(int32_t block, int32_t amount) {
  return card_reader_layer_->USBIncrementValue(block, amount);
}
int32_t OldQVProtocol::USBDecrementValue(int32_t block, int32_t amount) {
  return card_reader_layer_->USBDecrementValue(block, amount);
}
bool OldQVProtocol::USBTestStatus() { return card_reader_layer_->USBTestStatus(); }
int32_t OldQVProtocol::USBSetSectorKeysEx(int32_t sector, const char* key_a, const char* key_b) {
  return card_reader_layer_->USBSetSectorKeysEx(sector, key_a, key_b);
}
// The kind is a pointer here but a plain value in the block and account operations that follow.
int32_t OldQVProtocol::USBGetSerialNo(char* out, int32_t* kind) { return card_reader_layer_->USBGetSerialNo(out, kind); }
int32_t OldQVProtocol::USBGetBlockData(int32_t block, char* out, int32_t kind) {
  return card_reader_layer_->USBGetBlockData(block, out, kind);
}
int32_t OldQVProtocol::USBSetBlockData(int32_t block, const char* hex, int32_t kind) {
  return card_reader_layer_->USBSetBlockData(block, hex, kind);
}
int32_t OldQVProtocol::USBGetAccount(int32_t sector, char* name, char* card, double* balance, int32_t* count,
                                     char* account, int32_t kind) {
  return card_reader_layer_->USBGetAccount(sector, name, card, balance, count, account, kind);
}
// The arguments stand in the same order as in USBGetAccount. Name, card and account share one
// type, so the compiler will not notice if two of them are swapped.
int32_t OldQVProtocol::USBSetAccount(int32_t sector, const char* name, const char* card, double balance,
                                     int32_t count, const char* account, int32_t kind) {
  return card_reader_layer_->USBSetAccount(sector, name, card, balance, count, account, kind);
}
int32_t OldQVProtocol::USBClearAccount(int32_t sector, int32_t kind) {
  return card_reader_layer_->USBClearAccount(sector, kind);
}
int32_t OldQVProtocol::USBSetCardPWD(int32_t sector, const char* key, int32_t kind) {
  return card_reader_layer_->USBSetCardPWD(sector, key, kind);
}
int32_t OldQVProtocol::USBSetCardPWDAB(int32_t sector, const char* key_a, const char* key_b, int32_t kind) {
  return card_reader_layer_->USBSetCardPWDAB(sector, key_a, key_b, kind);
}
int32_t OldQVProtocol::USBSetPWDSECTOR(int32_t sector, const char* hex, int32_t kind) {
  return card_reader_layer_->USBSetPWDSECTOR(sector, hex, kind);
}
int32_t OldQVProtocol::USBChargeICCard(int32_t block, double amount) {
  return card_reader_layer_->USBChargeICCard(block, amount);
}
int32_t OldQVProtocol::USBUnChargeICCard(int32_t block, double amount) {
  return card_reader_layer_->USBUnChargeICCard(block, amount);
}
// The first argument has only 8 bits: a caller's 256 arrives as 0, while the second keeps its full
// 32-bit value.
int32_t OldQVProtocol::USBBlockCopyICCard(uint8_t first, int32_t second) {
  return card_reader_layer_->USBBlockCopyICCard(first, second);
}

// Null becomes an empty view before the call, because a string_view must not be built from a null
// pointer.
std::string OldQVProtocol::MakeSimCommand(const char* hex) {
  return card_reader_layer_->MakeSimCommand(hex == nullptr ? std::string_view() : std::string_view(hex));
}
bool OldQVProtocol::GetSimCardSn(char* out) { return card_reader_layer_->GetSimCardSn(out); }
bool OldQVProtocol::SimRequest(int32_t port, char* out) { return card_reader_layer_->SimRequest(port, out); }
bool OldQVProtocol::SimHalt(int32_t port) { return card_reader_layer_->SimHalt(port); }
bool OldQVProtocol::SimAuthentication(int32_t port, int32_t p1, int32_t p2, int32_t p3, const char* key) {
  return card_reader_layer_->SimAuthentication(port, p1, p2, p3, key);
}
bool OldQVProtocol::SimGetBlockData(int32_t port, int32_t block, char* out) {
  return card_reader_layer_->SimGetBlockData(port, block, out);
}
bool OldQVProtocol::SimSetBlockData(int32_t port, int32_t block, const char* hex) {
  return card_reader_layer_->SimSetBlockData(port, block, hex);
}
// Here the key follows the sector and there is no kind argument, so an argument list for
// USBSetAccount cannot be reused as it is.
bool OldQVProtocol::SimSetAccount(int32_t port, int32_t sector, const char* key, const char* name, const char* card,
                                  double balance, int32_t count, const char* account) {
  return card_reader_layer_->SimSetAccount(port, sector, key, name, card, balance, count, account);
}
bool OldQVProtocol::SimClearAccount(int32_t port, int32_t sector, const char* key) {
  return card_reader_layer_->SimClearAccount(port, sector, key);
}
bool OldQVProtocol::SimGetAccount(int32_t port, int32_t sector, const char* key, char* name, char* card,
                                  double* balance, int32_t* count, char* account) {
  return card_reader_layer_->SimGetAccount(port, sector, key, name, card, balance, count, account);
}
bool OldQVProtocol::SimIncrement(int32_t port, int32_t block, int32_t amount) {
  return card_reader_layer_->SimIncrement(port, block, amount);
}
bool OldQVProtocol::SimDecrement(int32_t port, int32_t block, int32_t amount) {
  return card_reader_layer_->SimDecrement(port, block, amount);
}
bool OldQVProtocol::SimTransfer(int32_t port, int32_t block) { return card_reader_layer_->SimTransfer(port, block); }
// A null key is passed on as empty text, unlike in USBSetSectorKeys, which hands its pointers over
// unchanged.
bool OldQVProtocol::SimSetSectorKeys(int32_t port, int32_t block, const char* key_a, const char* key_b) {
  return card_reader_layer_->SimSetSectorKeys(port, block, key_a == nullptr ? "" : key_a,
                                              key_b == nullptr ? "" : key_b);
}
// The sector is opened with the caller's old key; without one, with the cards' factory key.
bool OldQVProtocol::SimSetCardAB(int32_t port, int32_t sector, const char* new_key, const char* old_key) {
  // The configured key is looked up only when the old key is blank, so a caller's key takes
  // precedence. The new key is passed on as given in both cases.
  if (!IsBlank(old_key)) return card_reader_layer_->SimSetCardAB(port, sector, new_key, old_key);
  // No old key named: the configured factory key (never logged).
  const std::string factory_key = platform::RfSimFactoryKey();
  // The pointer from c_str() is good only while factory_key lives, which covers this call. The key
  // that opens the sector goes last, after the new one.
  return card_reader_layer_->SimSetCardAB(port, sector, new_key, factory_key.c_str());
}
bool OldQVProtocol::SimRequestSN(int32_t port, uint8_t* out) { return card_reader_layer_->SimRequestSN(port, out); }

std::string OldQVProtocol::SendSimpleCmd(int32_t port, const std::string& command, int32_t timeout_ms) {
  // A named local is needed because the function takes the address of the counted text, and both
  // it and the command must last until the call returns.
  const QVByteText text = CountedText(command);
  const char* reply = card_reader_layer_->SendSimpleCmd(port, &text, timeout_ms);
  // Null and an empty reply both come back as an empty string. The copy makes the result
  // independent of the reader function's buffer and ends at the first zero byte.
  return reply == nullptr ? std::string() : std::string(reply);
}
// The reader command code travels in 16 bits: only its low half is passed on.
bool OldQVProtocol::SendComUsbCmd(int32_t port, const std::string& command, char* out, int32_t code,
                                  int32_t unused) {
  const QVByteText text = CountedText(command);
  // For example, code 0x12345 is sent as 0x2345. The last argument is handed on unchanged.
  return card_reader_layer_->SendComUsbCmd(port, &text, out, static_cast<uint16_t>(code), unused);
}
int32_t OldQVProtocol::SendNewProtocolCmd(uint16_t command, const uint8_t* data, int32_t length, uint8_t* buffer) {
  // The command is already 16 bits wide in this interface, so nothing is cut off. The cast changes
  // only the pointer type, and the reply bytes land directly in the caller's buffer.
  return card_reader_layer_->SendNewProtocolCmd(command, data, length, reinterpret_cast<char*>(buffer));
}
bool OldQVProtocol::SendUsbNewCmd(int32_t command, const std::string& data, uint8_t* buffer, int32_t timeout_ms) {
  const QVByteText text = CountedText(data);
  // The command is cut to 16 bits as in SendComUsbCmd, so -1 becomes 0xFFFF. The data goes as
  // counted text and may contain zero bytes, but the buffer's size is not passed along.
  return card_reader_layer_->SendUsbNewCmd(static_cast<uint16_t>(command), &text, reinterpret_cast<char*>(buffer),
                                           timeout_ms);
}

}  // namespace qv
