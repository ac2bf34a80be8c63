/*
 * Computes CRC-8 by one lookup per byte in a compile-time table.
 */
#include <array>

#include "common/verify.h"

namespace qv {
namespace {

constexpr std::array<uint8_t, 256> MakeCrc8Table() {
  std::array<uint8_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint8_t r = static_cast<uint8_t>(i);
    // The cast drops the bit shifted out, so one step turns 0x80 into 0x07.
    for (int k = 0; k < 8; ++k) r = static_cast<uint8_t>((r & 0x80) ? (r << 1) ^ 0x07 : (r << 1));
    t[i] = r;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kCrc8Table = MakeCrc8Table();

}  // namespace

uint8_t Verify::CRC8(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint8_t crc = 0;
  if (p != nullptr) {
    // The CRC is one byte wide, so no shifted remainder needs merging after the lookup.
    for (size_t i = 0; i < count; ++i) crc = kCrc8Table[crc ^ p[i]];
  }
  return static_cast<uint8_t>(crc ^ 0xFF);
}

}  // namespace qv
