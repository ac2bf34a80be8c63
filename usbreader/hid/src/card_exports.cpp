// Card block, key and value-block exports.
#include <ctime>

#include "export_support.h"
#include "common/export_texts.h"
#include "hid/reader_exports.h"

namespace qv::usb {

// The reply's length decides its meaning: one byte is a status, 16 bytes are a full block, and
// other lengths give hex text only. Status 0 therefore does not promise a block, and callers that
// need the bytes must test r.block as well. With no reply or an empty one, the result keeps its
// initial state.
BlockRead ReadCardBlock(uint16_t command, int32_t block) {
  BlockRead r;
  const uint8_t b = LowByte(block);
  const auto reply = SendReaderCommand(command, ByteView(&b, 1));
  if (!reply || reply->empty()) return r;
  if (reply->size() == 1) {
    r.status = (*reply)[0];
    return r;
  }
  r.status = 0;
  // Longer replies are cut to 16 bytes for the text, but r.block stays unset for them because the
  // test below looks at the full reply size.
  const ByteView bytes = ByteView(*reply).first(std::min<size_t>(reply->size(), 16));
  r.hex = HexText(bytes);
  if (reply->size() == 16) {
    CardBlock block_bytes{};
    std::copy(bytes.begin(), bytes.end(), block_bytes.begin());
    r.block = block_bytes;
  }
  return r;
}

int32_t WriteCardBlock(uint16_t command, int32_t block, const CardBlock& bytes) {
  Bytes data{LowByte(block)};
  data.insert(data.end(), bytes.begin(), bytes.end());
  return StatusCommand(command, data);
}

// Text over 32 digits is cut and shorter text is filled up with F, so "123" is written as 12 3F
// and then FF to the end. The trailer test uses the low byte because that is the block number the
// reader receives.
int32_t WriteCardBlockText(uint16_t command, int32_t block, std::string_view hex) {
  // Padding a short text with F would write FF key and access bytes into a trailer.
  if (IsSectorTrailer(LowByte(block)) && hex.size() < 32) return kExportFailed;
  std::string text(hex.substr(0, 32));
  text.resize(32, 'F');
  const auto bytes = HexBytes(text);
  if (!bytes) return kExportFailed;
  CardBlock b{};
  std::copy(bytes->begin(), bytes->end(), b.begin());
  return WriteCardBlock(command, block, b);
}

// The amount goes out least significant byte first: 2.50 is 250 hundredths, sent as FA 00 00 00.
// It has no sign; the command alone gives the direction, which is why USBSetAccount passes the
// size of the difference and picks the command itself.
int32_t ValueCommand(uint16_t command, int32_t block, uint32_t hundredths) {
  Bytes data{LowByte(block)};
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(hundredths >> (8 * i)));
  // Only these two commands carry the 7-byte local time, making 12 data bytes; charge and deduct
  // send 5.
  if (command == kCmdIncrementValue || command == kCmdDecrementValue) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto stamp = TimeStampBytes(local);
    data.insert(data.end(), stamp.begin(), stamp.end());
  }
  return StatusCommand(command, data);
}

namespace {

// The buffer is written only on status 0, so after a failed read the caller's old text is still
// there. A null buffer is refused before any command is sent.
int32_t ReadBlockOut(uint16_t command, int32_t block, char* out) {
  if (out == nullptr) return kExportFailed;
  const BlockRead r = ReadCardBlock(command, block);
  if (r.status == 0) CopyOut(out, kBlockTextSize, r.hex);
  return r.status;
}

int32_t SectorKeys(uint16_t command, int32_t sector, std::string_view key_a, std::string_view key_b) {
  // Exactly 12 digits make the 6 bytes of a key; nothing is padded or cut here, unlike block text,
  // so a mistyped key never reaches the card.
  if (key_a.size() != 12 || key_b.size() != 12) return kExportFailed;
  const auto a = HexBytes(key_a);
  const auto b = HexBytes(key_b);
  if (!a || !b) return kExportFailed;
  // The reader is given the sector's first block, not the sector number: sector 3 goes out as 12.
  // Key A and then key B follow, 13 bytes in all.
  Bytes data{LowByte(sector * 4)};
  data.insert(data.end(), a->begin(), a->end());
  data.insert(data.end(), b->begin(), b->end());
  return StatusCommand(command, data);
}

// Negative, NaN and too large amounts end here without a command, so a decrement is asked for with
// a positive amount.
int32_t Amount(uint16_t command, int32_t block, double amount) {
  const auto hundredths = AmountHundredths(amount);
  if (!hundredths) return kExportFailed;
  return ValueCommand(command, block, *hundredths);
}

}  // namespace
}  // namespace qv::usb

using namespace qv::usb;

QV_API(int32_t) USBReadBlock(int32_t block, char* out) {
  return Guarded(kExportFailed, [&] { return ReadBlockOut(kCmdReadBlock, block, out); });
}

QV_API(int32_t) USBReadBlockEx(int32_t block, char* out) {
  return Guarded(kExportFailed, [&] { return ReadBlockOut(kCmdReadBlockEx, block, out); });
}

QV_API(int32_t) USBGetBlockData(int32_t block, char* out, int32_t kind) {
  // Needs no Guarded of its own, as both exports it chooses between have one.
  return IsKind1(kind) ? USBReadBlockEx(block, out) : USBReadBlock(block, out);
}

QV_API(int32_t) USBWriteBlock(int32_t block, const char* hex) {
  return Guarded(kExportFailed, [&] { return WriteCardBlockText(kCmdWriteBlock, block, TextOf(hex)); });
}

QV_API(int32_t) USBWriteBlockEx(int32_t block, const char* hex) {
  return Guarded(kExportFailed, [&] { return WriteCardBlockText(kCmdWriteBlockEx, block, TextOf(hex)); });
}

QV_API(int32_t) USBSetBlockData(int32_t block, const char* hex, int32_t kind) {
  return IsKind1(kind) ? USBWriteBlockEx(block, hex) : USBWriteBlock(block, hex);
}

QV_API(int32_t) USBSetSectorKeys(int32_t sector, const char* key_a, const char* key_b) {
  return Guarded(kExportFailed, [&] { return SectorKeys(kCmdSetSectorKeys, sector, TextOf(key_a), TextOf(key_b)); });
}

QV_API(int32_t) USBSetSectorKeysEx(int32_t sector, const char* key_a, const char* key_b) {
  return Guarded(kExportFailed, [&] {
    const std::string_view b = TextOf(key_b);
    // An empty key B falls back to key A, so both keys become the same. USBSetSectorKeys has no
    // such fallback and fails on an empty key B.
    return SectorKeys(kCmdSetSectorKeysEx, sector, TextOf(key_a), b.empty() ? TextOf(key_a) : b);
  });
}

QV_API(int32_t) USBSetCardPWD(int32_t sector, const char* key, int32_t kind) {
  // Sets both keys to the one given; kind 0 has to pass it twice, while kind 1 relies on the
  // fallback for a missing key B.
  return IsKind1(kind) ? USBSetSectorKeysEx(sector, key, nullptr) : USBSetSectorKeys(sector, key, key);
}

QV_API(int32_t) USBSetCardPWDAB(int32_t sector, const char* key_a, const char* key_b, int32_t kind) {
  return IsKind1(kind) ? USBSetSectorKeysEx(sector, key_a, key_b) : USBSetSectorKeys(sector, key_a, key_b);
}

QV_API(int32_t) USBSetPWDSECTOR(int32_t sector, const char* hex, int32_t kind) {
  return Guarded(kExportFailed, [&] {
    const std::string_view text = TextOf(hex);
    if (text.size() != 32) return kExportFailed;
    const auto bytes = HexBytes(text);
    if (!bytes) return kExportFailed;
    // Here the sector number itself is sent, not its first block as in SectorKeys, followed by the
    // 16 bytes.
    qv::Bytes data{LowByte(sector)};
    data.insert(data.end(), bytes->begin(), bytes->end());
    return StatusCommand(IsKind1(kind) ? kCmdWriteKeyBlockEx : kCmdWriteKeyBlock, data);
  });
}

QV_API(int32_t) USBBlockCopyICCard(uint8_t first_block, int32_t second_block) {
  return Guarded(kExportFailed, [&] {
    // The two block numbers go out in argument order, one byte each.
    const uint8_t data[2] = {first_block, LowByte(second_block)};
    return StatusCommand(kCmdCopyBlock, data);
  });
}

QV_API(int32_t) USBIncrementValue(int32_t block, double amount) {
  return Guarded(kExportFailed, [&] { return Amount(kCmdIncrementValue, block, amount); });
}

QV_API(int32_t) USBDecrementValue(int32_t block, double amount) {
  return Guarded(kExportFailed, [&] { return Amount(kCmdDecrementValue, block, amount); });
}

// Differs from USBIncrementValue in the command and in sending no time stamp; the amount is
// checked and encoded the same way.
QV_API(int32_t) USBChargeICCard(int32_t block, double amount) {
  return Guarded(kExportFailed, [&] { return Amount(kCmdChargeValue, block, amount); });
}

QV_API(int32_t) USBUnChargeICCard(int32_t block, double amount) {
  return Guarded(kExportFailed, [&] { return Amount(kCmdDeductValue, block, amount); });
}
