// Checksums of the suite: the frame CRC-16, the 8-bit additive sum and the 8-bit XOR.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace qv {

class Verify {
 public:
  Verify() = delete;

  static constexpr uint16_t kCrcInit = 0xA1EC;

  // CRC-16, polynomial 0x1021, most significant bit first, initial value 0xA1EC, no final XOR.
  // `crc` continues a running CRC over several pieces. Works sixteen bytes at a time.
  static uint16_t CRC16(const void* bytes, size_t count, uint16_t crc = kCrcInit);
  static uint16_t CRC16(ByteView bytes, uint16_t crc = kCrcInit) { return CRC16(bytes.data(), bytes.size(), crc); }
  // The reference byte-at-a-time table routine (kept for comparison and tests).
  static uint16_t CRC16Bytewise(const void* bytes, size_t count, uint16_t crc = kCrcInit);
  // 8-bit sum of the bytes, carries dropped; 0 when the buffer is absent.
  static uint8_t SumCheck(const void* bytes, size_t count);
  static uint8_t SumCheck(ByteView bytes) { return SumCheck(bytes.data(), bytes.size()); }
  // 8-bit XOR of the bytes; 0 when the buffer is absent.
  static uint8_t XorCheck(const void* bytes, size_t count);
  static uint8_t XorCheck(ByteView bytes) { return XorCheck(bytes.data(), bytes.size()); }
  // CRC-8, polynomial 0x07, most significant bit first, initial value 0, result inverted:
  // no bytes give 0xFF, "abc" gives 0xA0. 0xFF when the buffer is absent.
  static uint8_t CRC8(const void* bytes, size_t count);
  static uint8_t CRC8(ByteView bytes) { return CRC8(bytes.data(), bytes.size()); }
};

}  // namespace qv
