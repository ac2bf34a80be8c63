// Shared steps of the reader exports, each of which runs behind the common guard: the one-byte
// status rule and block reads and writes. Caller texts in and out are common/export_texts.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/export_texts.h"
#include "common/guard.h"
#include "hid/card_codec.h"
#include "hid/command_block.h"

namespace qv::usb {

// The exports run outside the namespace with `using namespace qv::usb`: these bring the common
// steps along.
using ::qv::Guarded;  // every export's body runs behind it
using ::qv::CopyOut;
using ::qv::DecimalText;
using ::qv::HexBytes;
using ::qv::HexText;
using ::qv::TextOf;

constexpr int32_t kExportFailed = -1;  // exchange failed, reply of the wrong shape, or bad argument

inline bool IsKind1(int32_t kind) { return kind != 0; }
inline uint8_t LowByte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

// The reply's single status byte, or -1 when the exchange failed or the reply is not one byte.
inline int32_t StatusOf(const std::optional<Bytes>& reply) {
  return reply && reply->size() == 1 ? (*reply)[0] : kExportFailed;
}
inline int32_t StatusCommand(uint16_t command, ByteView data = {}) {
  return StatusOf(SendReaderCommand(command, data));
}

// Reads one block: the status (0 when the reader sent block bytes) and the block's bytes.
struct BlockRead {
  int32_t status = kExportFailed;
  std::optional<CardBlock> block;  // set when exactly 16 bytes came
  std::string hex;                 // the bytes as hex text (at most 32 digits)
};
BlockRead ReadCardBlock(uint16_t command, int32_t block);
// Writes 16 bytes to a block; the reader's status.
int32_t WriteCardBlock(uint16_t command, int32_t block, const CardBlock& bytes);
// Writes a hex text padded with F to 32 digits; -1 for text that is not hex, and for a short
// text aimed at a sector trailer.
int32_t WriteCardBlockText(uint16_t command, int32_t block, std::string_view hex);

inline uint16_t ReadCommandFor(int32_t kind) { return IsKind1(kind) ? kCmdReadBlockEx : kCmdReadBlock; }
inline uint16_t WriteCommandFor(int32_t kind) { return IsKind1(kind) ? kCmdWriteBlockEx : kCmdWriteBlock; }

// A value command on `block` with an amount in hundredths (and, for increment and decrement,
// the time stamp of now).
int32_t ValueCommand(uint16_t command, int32_t block, uint32_t hundredths);

}  // namespace qv::usb
