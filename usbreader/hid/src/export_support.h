// Shared steps of the reader exports, each of which runs behind the common guard: the one-byte
// status rule, block reads and writes, and bounded copies into caller buffers.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.h"
#include "common/guard.h"
#include "usbreader/card_codec.h"
#include "usbreader/command_block.h"

namespace qv::usb {

using ::qv::Guarded;  // every export's body runs behind it

constexpr int32_t kExportFailed = -1;  // exchange failed, reply of the wrong shape, or bad argument

inline bool IsKind1(int32_t kind) { return kind != 0; }
inline uint8_t LowByte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }
inline std::string_view TextOf(const char* s) { return s != nullptr ? std::string_view(s) : std::string_view(); }

// The reply's single status byte, or -1 when the exchange failed or the reply is not one byte.
inline int32_t StatusOf(const std::optional<Bytes>& reply) {
  return reply && reply->size() == 1 ? (*reply)[0] : kExportFailed;
}
inline int32_t StatusCommand(uint16_t command, ByteView data = {}) {
  return StatusOf(SendReaderCommand(command, data));
}

// Writes `text` NUL-terminated into a caller buffer of `size` bytes, cut to fit.
inline void CopyOut(char* out, size_t size, std::string_view text) {
  if (out == nullptr || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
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
