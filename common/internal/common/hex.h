// Hex digit primitives shared by every text helper: digits are read in either case and
// always written upper case.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Value of one hex digit, or -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Value of the pair hi,lo, or -1 when either is not a hex digit.
constexpr int HexPairValue(char hi, char lo) {
  const int h = HexDigitValue(hi);
  const int l = HexDigitValue(lo);
  return (h < 0 || l < 0) ? -1 : h << 4 | l;
}

// Writes exactly two upper-case digits, high nibble first.
inline void PutHex2(char* out, uint8_t b) {
  out[0] = kHexDigits[b >> 4];
  out[1] = kHexDigits[b & 0x0F];
}

// The first `count` hex pairs of `text` into out[0..count); false when the text is shorter or a
// pair is not two hex digits.
inline bool HexPairsToBytes(std::string_view text, size_t count, uint8_t* out) {
  if (text.size() < 2 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    const int v = HexPairValue(text[2 * i], text[2 * i + 1]);
    if (v < 0) return false;
    out[i] = static_cast<uint8_t>(v);
  }
  return true;
}

inline void AppendHex2(std::string& out, uint8_t b) {
  out.push_back(kHexDigits[b >> 4]);
  out.push_back(kHexDigits[b & 0x0F]);
}

// "%.2X" of one byte.
inline std::string Hex2(uint8_t b) {
  std::string s;
  AppendHex2(s, b);
  return s;
}

}  // namespace qv
