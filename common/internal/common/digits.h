// Digit forms that every driver converts: binary digit texts, zero-padded decimal texts,
// packed decimal (BCD) bytes and hex byte fields padded in front. The general bit-text reader
// and writer are OString::BitTextToInt and OString::IntToBitText; the forms here are built on
// them or stand alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv {

// ---- binary digit texts ----------------------------------------------------------------------
// The binary digits of `value`, most significant first ("101" for 5). A width of 1 or more
// pads with '0' in front and keeps the last `width` digits; 0 or less leaves the natural length.
std::string IntToBinText(uint32_t value, int width);
// '0'/'1' digits, the last digit the lowest; any other character counts as '0'. Only the last
// 32 digits fit the value.
uint32_t BinTextToInt(std::string_view bits);

// ---- decimal texts ---------------------------------------------------------------------------
// Decimal digits zero-padded in front to at least `width` characters ("%.10u").
std::string FormatDecimalPadded(uint64_t value, size_t width);

// ---- packed decimal (BCD) --------------------------------------------------------------------
// High nibble x 10 + low nibble; nibbles above 9 are not checked.
constexpr int BcdToInt(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
// The last two decimal digits of `value` as one byte; a negative value counts down from 100.
constexpr uint8_t IntToBcd(int value) {
  const int v = ((value % 100) + 100) % 100;
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}
// Two decimal digits per byte, most significant first. False when a nibble is above 9 or the
// bytes hold more than 18 digits (they might not fit).
bool BcdToNumber(ByteView bcd, uint64_t& out);
// The value's decimal digits, zero-padded in front, into out.size() bytes; false when the value
// has more digits than fit (the bytes then hold its last digits).
bool NumberToBcd(uint64_t value, MutableByteView out);

// ---- hex byte fields -------------------------------------------------------------------------
// out.size() bytes from a hex text padded in front with '0' to 2 x out.size() digits; of a
// longer text the first 2 x out.size() digits count. False when one of them is not a hex digit
// (the bytes before the bad pair are written).
bool LeftPaddedHexBytes(std::string_view text, MutableByteView out);

}  // namespace qv
