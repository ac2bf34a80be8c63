// The desktop card reader's 512-byte command block and the exchange of one reader command.
//
//   0  A5 5A 55 AA    4  FF FF FF FF    8  00 00 00 00    12  01 01 00 00
//   16 command (2, most significant first)   18 data length D (2)
//   20 XOR of bytes 0-19   21 XOR of the D data bytes   22 data   then zeros
//
// A block travels as a frame of D + 22 bytes over the reader link.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/bytes.h"
#include "hid/usb_link.h"

namespace qv::usb {

constexpr size_t kCommandBlockSize = 512;
constexpr size_t kBlockHeaderSize = 22;
constexpr size_t kMaxBlockData = 489;
// Longest data a reply block can carry: the link accepts replies of at most 488 bytes.
constexpr size_t kMaxReplyData = kMaxReplyLength - kBlockHeaderSize;
// The reader is given this long to answer a command.
constexpr uint32_t kReaderTimeoutMs = 1000;

struct USBCommandBlock {
  std::array<uint8_t, kCommandBlockSize> bytes{};
};

enum ReaderCommand : uint16_t {
  kCmdReadBlock = 0xB0,          // kind 0 cards
  kCmdWriteBlock = 0xB1,
  kCmdSetSectorKeys = 0xB2,
  kCmdSerialNumber = 0xB3,
  kCmdSetPassword = 0xB4,        // the reader's own password
  kCmdPasswordState = 0xB5,
  kCmdKeyType = 0xB6,            // key A (0x0A) or key B (0x0B) for card access
  kCmdSetState = 0xB7,
  kCmdRfsimPassThrough = 0xB8,
  kCmdReadBlockEx = 0xB9,        // kind 1 cards
  kCmdWriteBlockEx = 0xBA,
  kCmdIncrementValue = 0xBB,
  kCmdDecrementValue = 0xBC,
  kCmdSerialNumberEx = 0xBE,
  kCmdSetSectorKeysEx = 0xBF,
  kCmdReaderStatus = 0xC1,
  kCmdTestStatus = 0xC2,
  kCmdVersion = 0xC3,
  kCmdWriteKeyBlockEx = 0xC4,
  kCmdWriteKeyBlock = 0xC5,
  kCmdChargeValue = 0xC6,
  kCmdDeductValue = 0xC7,
  kCmdCopyBlock = 0xCC,
};

// A request block. Data of more than kMaxBlockData bytes do not fit: the block then carries the
// header and command only.
USBCommandBlock BuildCommandBlock(uint16_t command, ByteView data);

inline uint16_t BlockCommand(const USBCommandBlock& b) { return BE16At(b.bytes, 16); }
inline uint16_t BlockDataLength(const USBCommandBlock& b) { return BE16At(b.bytes, 18); }
// The block's frame length on the link: D + 22, D bounded by kMaxBlockData.
size_t BlockFrameLength(const USBCommandBlock& b);

enum class BlockCheck {
  kOk,
  kBadHeaderCheck,  // byte 20 is not the XOR of bytes 0-19
  kBadDataLength,   // D does not fit the block or runs past the bytes received
  kBadDataCheck,    // byte 21 is not the XOR of the data
};
// Checks a reply block of which `received` bytes came from the reader.
BlockCheck CheckReplyBlock(const USBCommandBlock& b, size_t received);
// The block's data, bounded by the block.
ByteView BlockData(const USBCommandBlock& b);

// Results of USBTransferBlock; a positive value is the data length of a reply that answers
// another command.
constexpr int32_t kBlockOk = 0;
constexpr int32_t kBlockNoLink = -1;
constexpr int32_t kBlockNotSent = -2;
constexpr int32_t kBlockNoReply = -3;  // also a reply to another command without data

// Sends `request` and receives the reply block (zeroed first) within `timeout_ms` per wait.
// `received` (optional) gets the number of reply bytes that came.
int32_t USBTransferBlock(ReaderLink* link, const USBCommandBlock& request, USBCommandBlock& reply,
                         uint32_t timeout_ms, size_t* received = nullptr);

// One reader command on the library's link: the reply block's data when the exchange succeeded
// and the reply passed its checks, else nullopt. Data over kMaxBlockData bytes are not sent.
std::optional<Bytes> SendReaderCommand(uint16_t command, ByteView data);

// The same with the reply data as upper-case hex text (two digits per byte) and its length in
// bytes. False when there is no link, the exchange failed or the reply failed its checks.
bool USBSendCommand(const uint8_t* data, size_t length, std::string* reply_hex, int32_t* reply_length,
                    uint16_t command);

}  // namespace qv::usb
