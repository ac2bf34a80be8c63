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

// The 64-byte consumption record (128 hex characters), bytes 17 to 63: one layout, read here
// for both places that meet it, a record page of the download (sub-kinds 2 and 3) and a
// real-time reply. The two counters are little-endian on sub-kind 2 terminals and in real-time
// replies, big-endian otherwise; the callers read bytes 33-36 and 60 as they need them.
struct ConsumptionPage64 {
  int32_t byte17, byte18;
  std::string_view text19_24;
  int32_t count25_28;
  int32_t bcd29_30;
  std::string_view text31_32, text33_36;
  uint32_t amount37_40, amount41_44;  // little-endian
  std::string_view time_hex;          // bytes 45-51: date (45-48) and clock (49-51)
  int32_t count52_55;
  std::string_view operator_hex;      // bytes 56-59
  std::string_view text60;
  int32_t byte61;
  int32_t word62_63;                  // big-endian
};

inline ConsumptionPage64 ReadConsumptionPage64(HexFields& f, bool little_counts) {
  auto count = [&](size_t first, size_t last) {
    return AsInt(little_counts ? f.LittleEndian(first, last) : f.BigEndian(first, last));
  };
  ConsumptionPage64 p{};
  p.byte17 = AsInt(f.Byte(17));
  p.byte18 = AsInt(f.Byte(18));
  p.text19_24 = f.Text(19, 24);
  p.count25_28 = count(25, 28);
  p.bcd29_30 = AsInt(f.Bcd(29, 30));
  p.text31_32 = f.Text(31, 32);
  p.text33_36 = f.Text(33, 36);
  p.amount37_40 = f.LittleEndian(37, 40);
  p.amount41_44 = f.LittleEndian(41, 44);
  p.time_hex = f.Text(45, 51);
  p.count52_55 = count(52, 55);
  p.operator_hex = f.Text(56, 59);
  p.text60 = f.Text(60, 60);
  p.byte61 = AsInt(f.Byte(61));
  p.word62_63 = AsInt(f.BigEndian(62, 63));
  return p;
}

// The 128-byte consumption record (256 hex characters) of sub-kind 4 terminals: one layout,
// read here for both places that meet it, a record page of the download and a real-time reply.
// Texts the device pads with 'F' come without their padding. The device marks a counter it does
// not keep with FFFF and bytes it does not keep with FF; byte 91 stands for 2 then.
struct ConsumptionPage128 {
  int32_t kind;                   // byte 1, BCD
  std::string_view card;          // bytes 2-7
  int32_t card_value;             // bytes 8-11
  std::string_view number;        // bytes 12-17
  std::string_view name_hex;      // bytes 18-37
  std::string_view short_text;    // bytes 38-41
  std::string_view long_text;     // bytes 42-49
  int32_t counter;                // bytes 50-53
  int32_t mode;                   // byte 54, BCD
  int32_t amount_kind;            // byte 55
  uint32_t amount1, amount2;      // bytes 56-59 and 60-63
  std::string_view time_hex;      // bytes 64-70: date (64-67) and clock (68-70)
  std::string_view operator_hex;  // bytes 71-74
  int32_t byte75, byte76, byte77, bcd78_79, byte80, counter81_82, byte83, byte91;
};

inline ConsumptionPage128 ReadConsumptionPage128(HexFields& f) {
  ConsumptionPage128 p{};
  p.kind = AsInt(f.Bcd(1, 1));
  p.card = CutAtF(f.Text(2, 7));
  p.card_value = AsInt(f.BigEndian(8, 11));
  p.number = CutAtF(f.Text(12, 17));
  p.name_hex = f.Text(18, 37);
  p.short_text = CutAtF(f.Text(38, 41));
  p.long_text = CutAtF(f.Text(42, 49));
  p.counter = AsInt(f.BigEndian(50, 53));
  p.mode = AsInt(f.Bcd(54, 54));
  p.amount_kind = AsInt(f.Byte(55));
  p.amount1 = f.BigEndian(56, 59);
  p.amount2 = f.BigEndian(60, 63);
  p.time_hex = f.Text(64, 70);
  p.operator_hex = f.Text(71, 74);
  p.byte75 = AsInt(f.Byte(75));
  p.byte76 = AsInt(f.Byte(76));
  p.byte77 = AsInt(f.Byte(77));
  p.bcd78_79 = AsInt(f.Bcd(78, 79));
  p.byte80 = AsInt(f.Byte(80));
  const uint32_t counter = f.BigEndian(81, 82);
  p.counter81_82 = counter == 0xFFFF ? 0 : AsInt(counter);
  const uint32_t byte83 = f.Byte(83);
  p.byte83 = byte83 == 0xFF ? 0 : AsInt(byte83);
  const uint32_t byte91 = f.Byte(91);
  p.byte91 = byte91 == 0xFF ? 2 : AsInt(byte91);
  return p;
}

}  // namespace qv::old
