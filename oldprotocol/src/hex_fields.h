// Fields of a record or reply given as hex text, by character (1-based, inclusive) or by byte
// (1-based: byte k is the characters 2k-1 and 2k). A field past the text or not in its number
// form marks the text unreadable (and reads as 0 or empty); nothing is read past the text.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/hex.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {

// Writes a text into a fixed record field: as much as fits, closed by a zero when there is room;
// nothing is written past the field.
template <size_t N>
void PutField(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N);
  if (n > 0) std::memcpy(field, text.data(), n);  // an empty view may have no data
  if (n < N) field[n] = 0;
}

class HexFields {
 public:
  explicit HexFields(std::string_view text) : text_(text) {}
  bool ok() const { return ok_; }
  std::string_view text() const { return text_; }

  std::string_view Chars(size_t first, size_t last) {
    if (first < 1 || last < first || last > text_.size()) {
      ok_ = false;
      return {};
    }
    return text_.substr(first - 1, last - first + 1);
  }
  uint32_t HexOf(std::string_view text) {
    const auto v = ParseWholeNumber<uint32_t>(text, 16);
    if (!v) ok_ = false;
    return v.value_or(0);
  }
  uint32_t Hex(size_t first, size_t last) { return HexOf(Chars(first, last)); }
  uint32_t DecimalOf(std::string_view text) {
    const auto v = ParseWholeNumber<uint32_t>(text, 10);
    if (!v) ok_ = false;
    return v.value_or(0);
  }
  uint32_t Byte(size_t k) { return Hex(2 * k - 1, 2 * k); }
  std::string_view Text(size_t first_byte, size_t last_byte) { return Chars(2 * first_byte - 1, 2 * last_byte); }
  uint32_t LittleEndian(size_t first_byte, size_t last_byte) {
    uint32_t v = 0;
    for (size_t k = last_byte + 1; k-- > first_byte;) v = v << 8 | Byte(k);
    return v;
  }
  uint32_t BigEndian(size_t first_byte, size_t last_byte) { return Hex(2 * first_byte - 1, 2 * last_byte); }
  uint32_t Bcd(size_t first_byte, size_t last_byte) { return DecimalOf(Text(first_byte, last_byte)); }
  int HexDigit(size_t at) {
    const std::string_view c = Chars(at, at);
    const int v = c.empty() ? -1 : HexDigitValue(c[0]);
    if (v < 0) ok_ = false;
    return std::max(v, 0);
  }
  // Bytes 0.. of the text's leading hex characters.
  uint8_t Raw(size_t index) { return static_cast<uint8_t>(Byte(index + 1)); }

 private:
  std::string_view text_;
  bool ok_ = true;
};

inline int32_t AsInt(uint32_t v) { return static_cast<int32_t>(v); }
// A text field the device pads with 'F', without its padding.
inline std::string_view CutAtF(std::string_view text) { return text.substr(0, text.find('F')); }

// Bytes 75 to 91 of the long consumption record forms, read alike wherever those forms are
// decoded. The device marks a counter it does not keep with FFFF and bytes it does not keep with
// FF; byte 91 stands for 2 then.
struct ConsumptionTail {
  int32_t byte75, byte76, byte77, bcd78_79, byte80, counter81_82, byte83, byte91;
};
inline ConsumptionTail ReadConsumptionTail(HexFields& f) {
  ConsumptionTail t{};
  t.byte75 = AsInt(f.Byte(75));
  t.byte76 = AsInt(f.Byte(76));
  t.byte77 = AsInt(f.Byte(77));
  t.bcd78_79 = AsInt(f.Bcd(78, 79));
  t.byte80 = AsInt(f.Byte(80));
  const uint32_t counter = f.BigEndian(81, 82);
  t.counter81_82 = counter == 0xFFFF ? 0 : AsInt(counter);
  const uint32_t byte83 = f.Byte(83);
  t.byte83 = byte83 == 0xFF ? 0 : AsInt(byte83);
  const uint32_t byte91 = f.Byte(91);
  t.byte91 = byte91 == 0xFF ? 2 : AsInt(byte91);
  return t;
}

}  // namespace qv::old
