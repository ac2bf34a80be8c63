/*
 * Reads and writes one frame: start byte, a byte with the sequence in its high half and address
 * length minus 1 in its low half, address, 16-bit length, command, data and CRC. The length covers
 * command and data, the CRC everything before itself, and 16-bit fields go high byte first. A
 * reader can skip to a start byte with FindFrameStart and then call ReadFrame.
 */
#include "common/qvframe.h"

#include <algorithm>

#include "common/verify.h"

namespace qv {

// Returns in.size() when there is no start byte.
size_t FindFrameStart(ByteView in) {
  auto it = std::find(in.begin(), in.end(), QVFrame::kStart);
  return static_cast<size_t>(it - in.begin());
}

// Fills out only once the CRC matches; any other status leaves it reset.
FrameStatus ReadFrame(ByteView in, QVFrame& out) {
  out = QVFrame{};
  if (in.empty()) return FrameStatus::kIncomplete;
  if (in[0] != QVFrame::kStart) return FrameStatus::kNoStart;
  if (in.size() < 2) return FrameStatus::kIncomplete;
  const size_t n = static_cast<size_t>(in[1] & 0x0F) + 1;
  if (in.size() < n + 4) return FrameStatus::kIncomplete;
  const size_t length_field = BE16At(in, 2 + n);
  // The length includes the two command bytes; a smaller one would make length_field - 2 wrap
  // below.
  if (length_field < 2) return FrameStatus::kBadLength;
  // One address byte and three data bytes give a length field of 5 and a total of 1 + 5 + 6 = 12.
  const size_t total = n + length_field + 6;
  if (in.size() < total) return FrameStatus::kIncomplete;
  const uint16_t crc = Verify::CRC16(in.data(), total - 2);
  if (crc != BE16At(in, total - 2)) return FrameStatus::kBadCrc;
  out.sequence = static_cast<uint8_t>(in[1] >> 4);
  out.address = in.subspan(2, n);
  out.command = BE16At(in, 4 + n);
  out.data = in.subspan(6 + n, length_field - 2);
  out.length = total;
  return FrameStatus::kOk;
}

size_t WriteFrame(MutableByteView out, uint8_t sequence, ByteView address, uint16_t command, ByteView data) {
  const size_t n = address.size();
  // 0xFFFD data bytes plus the command just fit the 16-bit length.
  if (n < 1 || n > QVFrame::kMaxAddress || sequence > 15 || data.size() > 0xFFFD) return 0;
  const size_t total = FrameLength(n, data.size());
  if (out.size() < total) return 0;
  uint8_t* p = out.data();
  p[0] = QVFrame::kStart;
  p[1] = static_cast<uint8_t>(sequence << 4 | (n - 1));
  std::copy(address.begin(), address.end(), p + 2);
  const size_t len = data.size() + 2;
  p[2 + n] = static_cast<uint8_t>(len >> 8);
  p[3 + n] = static_cast<uint8_t>(len);
  p[4 + n] = static_cast<uint8_t>(command >> 8);
  p[5 + n] = static_cast<uint8_t>(command);
  if (!data.empty()) std::copy(data.begin(), data.end(), p + 6 + n);
  const uint16_t crc = Verify::CRC16(p, total - 2);
  p[total - 2] = static_cast<uint8_t>(crc >> 8);
  p[total - 1] = static_cast<uint8_t>(crc);
  return total;
}

Bytes BuildFrame(uint8_t sequence, ByteView address, uint16_t command, ByteView data) {
  Bytes out(FrameLength(address.size(), data.size()));
  // WriteFrame returns 0 for arguments it refuses, which leaves an empty result.
  out.resize(WriteFrame(out, sequence, address, command, data));
  return out;
}

void ReverseBytes(MutableByteView bytes) { std::reverse(bytes.begin(), bytes.end()); }

}  // namespace qv
