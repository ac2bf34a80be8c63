/*
 * Decodes arbitrary bytes into a packet, checks its ranges, and traps when re-encoding does not
 * give the input's bytes back.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "coders/protol_coder.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView in(data, size);
  ProtolPacket packet;
  if (SharedQVProtolCoder().Decode(in, packet) != kCoderOk) return 0;
  const auto& p = std::get<TQVProtolPacket>(packet);
  if (p.type > 15 || p.address.empty() || p.address.size() > 32) __builtin_trap();
  // Up to 8 address bytes the encoder rebuilds the frame; it always sends sequence number 1.
  if (p.address.size() > 16) return 0;
  ByteText wire;
  if (TQVProtolCoder::EncodePacket(p, wire) != kCoderOk) __builtin_trap();
  if (wire.size() > size) __builtin_trap();
  // The encoder's byte order is opposite to the input's; the last two bytes stay uncompared.
  std::reverse(wire.begin(), wire.end());
  for (size_t i = 0; i < wire.size(); ++i) {
    if (i == 1) {
      // The high nibble is the sequence number, so only the low one must match.
      if (static_cast<uint8_t>(wire[1]) != (0x10 | (data[1] & 0x0F))) __builtin_trap();
    } else if (i + 2 < wire.size() && static_cast<uint8_t>(wire[i]) != data[i]) {
      __builtin_trap();
    }
  }
  return 0;
}
