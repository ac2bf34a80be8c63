// Current-protocol commands over the USB reader link.
#include <algorithm>

#include "common/export_texts.h"
#include "common/guard.h"
#include "common/qvframe.h"
#include "serialreader/command_paths.h"
#include "serialreader/reader_commands.h"
#include "hid/usb_link.h"

namespace qv::serialreader {

// The empty result is the error sign ExchangeUsbCommand tests for, so data that are too long never
// reach the reader.
Bytes BuildUsbCommandFrame(uint8_t address, uint16_t command, ByteView data) {
  if (data.size() > kMaxNewCommandData) return {};
  return BuildFrame(0, ByteView(&address, 1), command, data);
}

// Every status but kOk gives the same nullopt. The data view in the result borrows from the reply
// bytes, which must outlive it.
std::optional<NewProtocolReply> ReadNewProtocolReply(ByteView reply) {
  QVFrame f;
  if (ReadFrame(reply, f) != FrameStatus::kOk) return std::nullopt;
  return NewProtocolReply{f.command, f.data};
}

std::optional<NewProtocolReply> ExchangeUsbCommand(uint8_t address, uint16_t command, ByteView data,
                                                   uint32_t timeout_ms, Bytes& reply_storage) {
  Bytes frame = BuildUsbCommandFrame(address, command, data);
  if (frame.empty()) return std::nullopt;
  // Only the outgoing frame is reversed here; the reply is parsed in the order USBTransferData
  // delivered it.
  ReverseBytes(frame);
  // The transfer gets a bare pointer without a size, so the storage must have room for the longest
  // reply before the call.
  reply_storage.assign(usb::kMaxReplyLength, 0);
  int32_t length = 0;
  if (usb::USBTransferData(usb::LibraryReaderLink(), frame.data(), frame.size(), timeout_ms, &length,
                           reply_storage.data()) != usb::kTransferOk)
    return std::nullopt;
  // Cuts the storage to what came, so the parser does not see the zero filling as frame bytes; the
  // clamp keeps an odd length from growing it. This must precede the parsing, because the returned
  // view points into the storage.
  reply_storage.resize(static_cast<size_t>(std::clamp<int32_t>(length, 0, usb::kMaxReplyLength)));
  return ReadNewProtocolReply(reply_storage);
}

}  // namespace qv::serialreader

using namespace qv::serialreader;

namespace {
// The address byte SendNewProtocolCmd puts into its frames: the character '0'.
constexpr uint8_t kNewProtocolAddress = '0';
// This is the binary value 0, not the character '0' (0x30) used by the other export, so the two
// constants are not interchangeable.
constexpr uint8_t kUsbNewAddress = 0x00;
}  // namespace

QV_API(int32_t) SendNewProtocolCmd(uint16_t command, const uint8_t* data, int32_t length, char* buffer) {
  return qv::Guarded<int32_t>(0, [&] {
    if (buffer == nullptr) return 0;
    buffer[0] = '\0';
    // A negative length must be refused before the cast to size_t, which would turn -1 into a huge
    // size. Null data with length 0 is a valid command without data, as GetSimCardSn sends it.
    if (length < 0 || (data == nullptr && length > 0)) return 0;
    qv::Bytes storage;
    const auto reply = ExchangeUsbCommand(kNewProtocolAddress, command, qv::ByteView(data, static_cast<size_t>(length)),
                                          kNewCommandTimeoutMs, storage);
    // The return value is 0 either way, so the text is the caller's only sign of success; a good
    // reply without data also leaves it empty.
    if (reply) qv::CopyOut(buffer, kNewProtocolReplyTextSize, qv::HexText(reply->data));
    return 0;
  });
}

QV_API(bool) SendUsbNewCmd(uint16_t command, const QVByteText* data, char* buffer, int32_t timeout_ms) {
  return qv::Guarded(false, [&] {
    if (buffer == nullptr) return false;
    std::memset(buffer, 0, kUsbNewReplySize);
    qv::ByteView bytes;
    if (data != nullptr && data->bytes != nullptr && data->length > 0)
      bytes = qv::ByteView(data->bytes, static_cast<size_t>(data->length));
    qv::Bytes storage;
    // A negative time-out counts as 0; cast directly, -1 would become 4294967295 ms.
    const auto reply = ExchangeUsbCommand(kUsbNewAddress, command, bytes,
                                          static_cast<uint32_t>(std::max(timeout_ms, 0)), storage);
    if (!reply) return false;
    // The command goes in front of the data, high byte first: 0x00B3 shows as "00B3".
    qv::Bytes shown{static_cast<uint8_t>(reply->command >> 8), static_cast<uint8_t>(reply->command)};
    shown.insert(shown.end(), reply->data.begin(), reply->data.end());
    const std::string hex = qv::HexText(shown);
    // Two command bytes and 125 data bytes give 254 digits, which fit with the NUL; one more byte
    // gives 256 digits and is refused, leaving the buffer zeroed.
    if (hex.size() >= static_cast<size_t>(kUsbNewReplySize)) return false;  // a cut reply would mislead
    qv::CopyOut(buffer, kUsbNewReplySize, hex);
    return true;
  });
}
