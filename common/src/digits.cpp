#include "common/digits.h"

#include <bit>
#include <charconv>

#include "common/ostring.h"
#include "common/public_func.h"

namespace qv {

std::string IntToBinText(uint32_t value, int width) {
  const int natural = value == 0 ? 1 : std::bit_width(value);
  const int size = width >= 1 ? width : natural;
  // Places in front of bit 31 hold '0' (the bit-text writer would wrap them round to bit 0).
  if (size <= 32) return OString::IntToBitText(value, size, false);
  return std::string(static_cast<size_t>(size - 32), '0') + OString::IntToBitText(value, 32, false);
}

uint32_t BinTextToInt(std::string_view bits) {
  // Digits in front of the last 32 would be shifted out of the value.
  if (bits.size() > 32) bits.remove_prefix(bits.size() - 32);
  return OString::BitTextToInt(bits, false);
}

std::string FormatDecimalPadded(uint64_t value, size_t width) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string digits(buf, end);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

bool BcdToNumber(ByteView bcd, uint64_t& out) {
  if (bcd.size() > 9) return false;  // more than 18 digits may not fit
  uint64_t v = 0;
  for (uint8_t b : bcd) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return false;
    v = v * 100 + static_cast<uint64_t>(BcdToInt(b));
  }
  out = v;
  return true;
}

bool NumberToBcd(uint64_t value, MutableByteView out) {
  for (size_t i = out.size(); i-- > 0;) {
    out[i] = IntToBcd(static_cast<int>(value % 100));
    value /= 100;
  }
  return value == 0;
}

bool LeftPaddedHexBytes(std::string_view text, MutableByteView out) {
  const size_t digits = 2 * out.size();
  std::string padded(text.size() < digits ? digits - text.size() : 0, '0');
  padded.append(text.substr(0, digits - padded.size()));
  return PublicFunc::HexToBin(padded, out) == out.size();
}

}  // namespace qv
