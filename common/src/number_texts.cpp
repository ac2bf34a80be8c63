// Decimal texts to bytes, bit texts and the "%.2x " hex texts of the device API.
#include <algorithm>
#include <charconv>

#include "common/convert.h"
#include "common/handle_hex_text.h"
#include "common/hex.h"
#include "common/ostring.h"

namespace qv {

bool Convert::DecStrToBytes(std::string_view text, Bytes& out) {
  out.clear();
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return false;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (value >= int64_t{1} << 40) return false;
  size_t width = 1;
  if (value >= 0) {
    while (width < 5 && value >= int64_t{1} << (8 * width)) ++width;
  }
  out.resize(width);
  const uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < width; ++i) out[width - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  return true;
}

std::string OString::IntToBitText(uint32_t value, int bits, bool first_is_bit0) {
  if (bits <= 0) return {};
  std::string text(static_cast<size_t>(bits), '0');
  for (int i = 0; i < bits; ++i) {
    const int bit = (first_is_bit0 ? i : bits - 1 - i) % 32;
    if (value >> bit & 1) text[static_cast<size_t>(i)] = '1';
  }
  return text;
}

bool OString::HexTextToBytes(std::string_view text, MutableByteView out, size_t& count) {
  count = 0;
  std::fill_n(out.begin(), std::min<size_t>(4, out.size()), uint8_t{0});
  // A missing last separator (remainder 2) or a lone last digit (remainder 1, read against a
  // padding blank, so never hex) are both measured as if the text were padded to whole triples.
  const size_t bytes = (text.size() + 2) / 3;
  if (bytes > out.size()) return false;
  for (size_t i = 0; i < bytes; ++i) {
    const size_t at = 3 * i;
    if (at + 1 >= text.size() || HexPairValue(text[at], text[at + 1]) < 0) return false;
  }
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(HexPairValue(text[3 * i], text[3 * i + 1]));
  count = bytes;
  return true;
}

namespace PublicFunc {

std::string BytesToHexText(const void* bytes, size_t count) {
  static constexpr char kLower[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 3);
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = p == nullptr ? 0 : p[i];
    out.push_back(kLower[b >> 4]);
    out.push_back(kLower[b & 0x0F]);
    out.push_back(' ');
  }
  return out;
}

}  // namespace PublicFunc
}  // namespace qv
