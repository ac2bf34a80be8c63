// Bounded byte views and byte texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using MutableByteView = std::span<uint8_t>;

// A "byte text": any byte values, its length travels with it (texts on the wire are GBK bytes).
using ByteText = std::string;

inline ByteView AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline std::string_view AsText(ByteView b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Reads from a bounded view: anything past the end reads as 0.
inline uint8_t ByteAt(ByteView v, size_t i) { return i < v.size() ? v[i] : 0; }
inline uint16_t BE16At(ByteView v, size_t i) {
  return static_cast<uint16_t>(ByteAt(v, i) << 8 | ByteAt(v, i + 1));
}
inline uint32_t BE32At(ByteView v, size_t i) {
  return uint32_t{ByteAt(v, i)} << 24 | uint32_t{ByteAt(v, i + 1)} << 16 | uint32_t{ByteAt(v, i + 2)} << 8 |
         ByteAt(v, i + 3);
}

// The low `width` bytes of `value` into out[0..width), most significant first (zeros above the
// eighth byte).
inline void PutBigEndian(uint8_t* out, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i) {
    const size_t shift = 8 * (width - 1 - i);
    out[i] = shift < 64 ? static_cast<uint8_t>(value >> shift) : 0;
  }
}

inline void PutBE16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Copies at most `capacity` bytes of `src` into a caller buffer; returns the count copied.
inline size_t CopyBounded(ByteView src, uint8_t* dst, size_t capacity) {
  size_t n = src.size() < capacity ? src.size() : capacity;
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  return n;
}

}  // namespace qv
