// The 0xAE frame: start byte, control byte (sequence high nibble, address length - 1 low
// nibble), address (most significant byte first), big-endian length (= data length + 2),
// big-endian command, data, big-endian CRC-16 over everything before it.
#pragma once
#include <cstdint>

#include "common/bytes.h"

namespace qv {

struct QVFrame {
  static constexpr uint8_t kStart = 0xAE;
  static constexpr size_t kOverhead = 8;     // frame length = address + data + 8
  static constexpr size_t kMaxAddress = 16;  // the low nibble allows 1..16 address bytes

  uint8_t sequence = 0;  // 0..15
  ByteView address;      // 1..16 bytes
  uint16_t command = 0;
  ByteView data;
  size_t length = 0;     // whole frame length in bytes
};

enum class FrameStatus {
  kOk,
  kNoStart,     // first byte is not 0xAE
  kIncomplete,  // the bytes end before the frame does
  kBadLength,   // length field below 2
  kBadCrc,
};

// Reads a frame that starts at in[0]. Never reads outside `in`; the frame's views point into `in`.
FrameStatus ReadFrame(ByteView in, QVFrame& out);

// Offset of the first 0xAE in `in`, or in.size() when there is none.
size_t FindFrameStart(ByteView in);

// Length of a frame with n address bytes and d data bytes.
constexpr size_t FrameLength(size_t address_len, size_t data_len) {
  return address_len + data_len + QVFrame::kOverhead;
}

// Writes a frame in natural order into `out` (at least FrameLength bytes); returns its length,
// or 0 when the address length is not 1..16, the sequence is over 15, or `out` is too small.
size_t WriteFrame(MutableByteView out, uint8_t sequence, ByteView address, uint16_t command, ByteView data);
// The same, appended to a new buffer (empty on the same errors).
Bytes BuildFrame(uint8_t sequence, ByteView address, uint16_t command, ByteView data);

// Senders transmit the whole frame last byte first.
void ReverseBytes(MutableByteView bytes);

}  // namespace qv
