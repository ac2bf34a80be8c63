// Byte-order helpers. Integers are held in the machine's little-endian form; the wire is
// big-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bytes.h"

namespace qv {

class Convert {
 public:
  Convert() = delete;

  // The four bytes of a 32-bit value in reverse order. The other names are the same operation.
  static constexpr uint32_t SwapInt(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
  }
  static constexpr uint32_t ReverseInt(uint32_t v) { return SwapInt(v); }
  static constexpr uint32_t SwapLong(uint32_t v) { return SwapInt(v); }
  static constexpr uint32_t IntToBE(uint32_t v) { return SwapInt(v); }

  // The low 16 bits with their two bytes exchanged; the upper bits are dropped.
  static constexpr uint16_t SwapWord(uint32_t v) { return SwapSmallInt(static_cast<uint16_t>(v)); }
  static constexpr uint16_t SwapSmallInt(uint16_t v) { return static_cast<uint16_t>(v << 8 | v >> 8); }

  // Reads the first four bytes of `src`, most significant first, into `dest`.
  // False (dest untouched) when `src` holds fewer than four bytes.
  static bool BytesToIntBE(uint32_t& dest, ByteView src);
  // Writes the low `n` bytes of `value` into out[0..n), most significant first.
  // False (nothing written) when n is not 1..8 or `out` holds fewer than n bytes.
  static bool IntToBytesBE(MutableByteView out, size_t n, uint64_t value);

  // The decimal text (optional sign, digits, nothing else) as the fewest big-endian bytes that
  // hold it: 1 byte below 256 and for negative values (their low byte), 2 below 2^16, 3 below
  // 2^24, 4 below 2^32, 5 below 2^40. False (out empty) for a text that is not such a number and
  // for numbers of 2^40 and above, whose high bytes five bytes would lose.
  static bool DecStrToBytes(std::string_view text, Bytes& out);
};

}  // namespace qv
