#include "common/verify.h"

#include <array>

namespace qv {
namespace {

constexpr unsigned kSlices = 16;
using CrcTables = std::array<std::array<uint16_t, 256>, kSlices>;

// tables[0] is the classic byte table of polynomial 0x1021 (MSB first). tables[k][x] is the CRC,
// from a zero register, of the byte x followed by k zero bytes: a block of kSlices bytes then
// folds into kSlices independent look-ups instead of a chain of dependent ones.
constexpr CrcTables MakeTables() {
  CrcTables t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t r = static_cast<uint16_t>(i << 8);
    for (int k = 0; k < 8; ++k) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
    t[0][i] = r;
  }
  for (unsigned k = 1; k < kSlices; ++k) {
    for (unsigned i = 0; i < 256; ++i) {
      const uint16_t prev = t[k - 1][i];
      t[k][i] = static_cast<uint16_t>((prev << 8) ^ t[0][prev >> 8]);
    }
  }
  return t;
}

constexpr CrcTables kTables = MakeTables();

inline uint16_t Step(uint16_t crc, uint8_t b) {
  return static_cast<uint16_t>((crc << 8) ^ kTables[0][((crc >> 8) ^ b) & 0xFF]);
}

// Runs the register through a block of kBlock bytes (kBlock <= kSlices).
template <unsigned kBlock>
inline uint16_t Fold(uint16_t crc, const uint8_t* p) {
  // Only the first two look-ups depend on the register; the others run ahead of it.
  uint32_t rest = 0;
  for (unsigned i = 2; i < kBlock; ++i) rest ^= kTables[kBlock - 1 - i][p[i]];
  const uint32_t head =
      uint32_t{kTables[kBlock - 1][(p[0] ^ (crc >> 8)) & 0xFF]} ^ kTables[kBlock - 2][(p[1] ^ crc) & 0xFF];
  return static_cast<uint16_t>(head ^ rest);
}

}  // namespace

uint16_t Verify::CRC16Bytewise(const void* bytes, size_t count, uint16_t crc) {
  if (bytes == nullptr) return crc;
  auto p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) crc = Step(crc, p[i]);
  return crc;
}

uint16_t Verify::CRC16(const void* bytes, size_t count, uint16_t crc) {
  if (bytes == nullptr) return crc;
  auto p = static_cast<const uint8_t*>(bytes);
  // The register is linear in the message: folding it into the first two bytes of a block and
  // starting from zero gives the same result as running it through the block.
  for (; count >= kSlices; p += kSlices, count -= kSlices) crc = Fold<kSlices>(crc, p);
  if (count >= 8) {  // short frames end in a tail worth one more folded block
    crc = Fold<8>(crc, p);
    p += 8;
    count -= 8;
  }
  while (count-- > 0) crc = Step(crc, *p++);
  return crc;
}

uint8_t Verify::SumCheck(const void* bytes, size_t count) {
  if (bytes == nullptr) return 0;
  auto p = static_cast<const uint8_t*>(bytes);
  uint8_t s = 0;
  for (size_t i = 0; i < count; ++i) s = static_cast<uint8_t>(s + p[i]);
  return s;
}

uint8_t Verify::XorCheck(const void* bytes, size_t count) {
  if (bytes == nullptr) return 0;
  auto p = static_cast<const uint8_t*>(bytes);
  uint8_t x = 0;
  for (size_t i = 0; i < count; ++i) x ^= p[i];
  return x;
}

}  // namespace qv
