/*
 * Converts between bytes and hex text, and picks, reorders and checks fields inside hex text.
 * BinToHex and HexToBin do the conversion into buffers the caller sized; the functions returning
 * strings size a buffer and call them. HexToBin stops at the first bad pair, and its callers
 * differ in whether they reject such a result or keep it. Field positions are 1-based.
 */
#include "common/public_func.h"

#include <algorithm>
#include <charconv>

#include "platform/log.h"

namespace qv::PublicFunc {

uint8_t StrXor(std::string_view text) { return Verify::XorCheck(AsBytes(text)); }

// An empty text gives 0 whatever the count; otherwise all count pairs must be present and valid.
// "0FF0" with count 2 gives 0xFF.
std::optional<uint8_t> HexXor(std::string_view hex, size_t count) {
  if (count == 0 || hex.empty()) return uint8_t{0};
  uint8_t x = 0;
  for (size_t k = 0; k < count; ++k) {
    if (2 * k + 1 >= hex.size()) return std::nullopt;
    const int v = HexPairValue(hex[2 * k], hex[2 * k + 1]);
    if (v < 0) return std::nullopt;
    x ^= static_cast<uint8_t>(v);
  }
  return x;
}

// Odd length or a bad digit gives an empty string, while empty input gives the text of a zero
// byte.
std::string HexXorText(std::string_view hex) {
  if (hex.size() % 2 != 0) return {};
  auto x = HexXor(hex, hex.size() / 2);
  return x ? Hex2(*x) : std::string();
}

// Writes whole pairs only and no closing NUL: three bytes into five characters write two pairs and
// return 4.
size_t BinToHex(ByteView bytes, std::span<char> out) {
  const size_t n = std::min(bytes.size(), out.size() / 2);
  for (size_t i = 0; i < n; ++i) PutHex2(out.data() + 2 * i, bytes[i]);
  return 2 * n;
}

std::string AsciiToHex(std::string_view text) {
  std::string out(text.size() * 2, '\0');
  BinToHex(AsBytes(text), out);
  return out;
}

// Over 2048 bytes the result is empty, not shortened.
std::string StrToHex(std::string_view text, size_t count) {
  const size_t m = std::min(count, text.size());
  if (m < 1 || m > 2048) return {};
  return AsciiToHex(text.substr(0, m));
}

// Returns the number of bytes written, which callers compare with the size they expect. Bytes
// before a bad pair are already stored, and a lone last digit is ignored.
size_t HexToBin(std::string_view hex, MutableByteView out) {
  size_t i = 0;
  for (; i < out.size() && 2 * i + 1 < hex.size(); ++i) {
    const int v = HexPairValue(hex[2 * i], hex[2 * i + 1]);
    if (v < 0) break;
    out[i] = static_cast<uint8_t>(v);
  }
  return i;
}

// The result keeps its m / 2 bytes even if conversion stops early; the rest stay zero. "41ZZ42"
// gives 'A' and two zero bytes.
ByteText HexToStr(std::string_view hex, size_t count) {
  const size_t m = std::min(count, hex.size());
  if (m < 2 || m > 8193) return {};
  ByteText out(m / 2, '\0');
  HexToBin(hex, MutableByteView(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  return out;
}

// Unlike HexToStr, a bad pair fails the whole text. An odd last digit is still dropped: "414"
// gives "A".
std::optional<std::string> HexToAscii(std::string_view hex) {
  std::string out(hex.size() / 2, '\0');
  if (HexToBin(hex, MutableByteView(reinterpret_cast<uint8_t*>(out.data()), out.size())) != out.size()) {
    return std::nullopt;
  }
  return out;
}

// "123456" becomes "563412". With kKeepFirst the odd last digit leads, so "12345" gives "53412";
// otherwise it is dropped.
std::string ReverseHexBytes(std::string_view hex, OddDigit odd) {
  std::string out;
  out.reserve(hex.size());
  if (hex.size() % 2 != 0 && odd == OddDigit::kKeepFirst) out.push_back(hex.back());
  for (size_t k = hex.size() / 2; k > 0; --k) out.append(hex.substr(2 * (k - 1), 2));
  return out;
}

namespace {

// The `count` pairs from 1-based byte `pos` on, joined in stored or reversed pair order. Pairs
// past the end of the text are short or empty, as a copy past the end would give.
std::string JoinHexField(std::string_view hex, int pos, int count, bool stored_order) {
  std::string out;
  if (pos < 1 || count < 1) return out;
  const size_t first = (static_cast<size_t>(pos) - 1) * 2;
  if (first >= hex.size()) return out;
  // Rounds up so a half pair at the end counts. Clipping here makes reversed order start at the
  // last pair present: "12345" from pos 2 gives "345" stored and "534" reversed.
  const size_t present = std::min(static_cast<size_t>(count), (hex.size() - first + 1) / 2);
  for (size_t k = 0; k < present; ++k) {
    const size_t index = stored_order ? k : present - 1 - k;
    out.append(hex.substr(first + 2 * index, 2));
  }
  return out;
}

}  // namespace

// "3412" in reversed order reads as 0x1234, or as 1234 when decimal. An empty field, a stray
// character or an overflow gives 0.
int64_t GetHexFieldInt(std::string_view hex, int pos, int count, bool stored_order, bool decimal) {
  const std::string digits = JoinHexField(hex, pos, count, stored_order);
  if (digits.empty()) return 0;
  const char* first = digits.data();
  const char* last = first + digits.size();
  if (decimal) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(first, last, v, 10);
    return (ec == std::errc() && end == last) ? v : 0;
  }
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(first, last, v, 16);
  return (ec == std::errc() && end == last) ? static_cast<int64_t>(v) : 0;
}

std::string GetHexFieldStr(std::string_view hex, int pos, int count, bool stored_order, bool raw) {
  std::string digits = JoinHexField(hex, pos, count, stored_order);
  return raw ? digits : HexToStr(digits, digits.size());
}

// Overwrites without growing the text: "xy" at 3 in "ABCDEF" gives "ABxyEF". An insert that would
// run past the end gives an empty string.
std::string ReplaceAt(std::string_view text, std::string_view insert, int pos) {
  if (pos < 1 || text.size() + 1 < static_cast<size_t>(pos) + insert.size()) return {};
  std::string out(text);
  out.replace(static_cast<size_t>(pos) - 1, insert.size(), insert);
  return out;
}

// Without an 'F', find returns npos and substr keeps the whole text.
std::string CutAtF(std::string_view text, int mode) {
  if (mode != 2) return std::string(text);
  return std::string(text.substr(0, text.find('F')));
}

bool IsStatusWordReply(std::string_view hex) {
  // Eight digits keep the leading "90" apart from the four-digit tail compared below.
  if (hex.size() < 8 || !hex.starts_with("90")) return false;
  const std::string_view tail = hex.substr(hex.size() - 4);
  return std::find(CardStatusWords.begin(), CardStatusWords.end(), tail) != CardStatusWords.end();
}

Result AppendLine(std::string_view text, const std::filesystem::path& file) {
  return platform::AppendLine(file, text) ? kOk : kWriteError;
}

}  // namespace qv::PublicFunc
