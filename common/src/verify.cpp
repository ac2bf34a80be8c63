#include "common/verify.h"

#include <array>

namespace qv {
namespace {

using CrcTable = std::array<uint16_t, 256>;

constexpr CrcTable MakeTable() {
  CrcTable t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t r = static_cast<uint16_t>(i << 8);
    for (int k = 0; k < 8; ++k) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
    t[i] = r;
  }
  return t;
}

constexpr CrcTable kTable = MakeTable();

}  // namespace

uint16_t Verify::CRC16Bytewise(const void* bytes, size_t count, uint16_t crc) {
  auto p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ p[i]) & 0xFF]);
  return crc;
}

uint16_t Verify::CRC16(const void* bytes, size_t count, uint16_t crc) {
  return CRC16Bytewise(bytes, count, crc);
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
