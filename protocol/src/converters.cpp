/*
 * Turns text into numbers, bytes and addresses and back again, reporting bad input through a false
 * result rather than an exception. The integer parsers form a chain: ParseDecimal strips the sign
 * and hands the digits to ParseUnsignedDecimal, and ParseIPv4 runs ParseDecimal on each dotted
 * part. Number and IPv4 parsers build their result in a local and assign `out` on success alone,
 * while the MAC, hex-run and hex-line parsers can leave partial output behind a false result. No
 * state is kept between calls.
 */
#include "converters.h"

#include <charconv>
#include <cmath>

#include "common/hex.h"
#include "common/public_func.h"

namespace qv::protocol {
namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool ParseDecimalFraction(std::string_view text, double& out) {
  size_t digits = 0, dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c >= '0' && c <= '9') ++digits;
    else return false;
  }
  // The scan also shuts out signs, exponents, "inf" and "nan", some of which from_chars would
  // accept. ".5" and "5." pass, a lone "." does not.
  if (digits == 0 || dots > 1) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool ParseDecimal(std::string_view text, int64_t& out) {
  bool negative = false;
  // One sign at most is removed, so "+-5" still fails the digit check.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  if (!ParseUnsignedDecimal(text, magnitude)) return false;
  if (negative) {
    // The negative range reaches one further than the positive. 2^63 is mapped straight to
    // INT64_MIN because negating it as an int64_t would overflow.
    if (magnitude > uint64_t{1} << 63) return false;
    out = magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(magnitude);
  }
  return true;
}

bool ParseUnsignedDecimal(std::string_view text, uint64_t& out) {
  if (!AllDigits(text)) return false;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

std::string FormatDecimal(int64_t value) {
  // The longest value, INT64_MIN, takes 20 characters, so to_chars cannot run out of room.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

bool ParseHexPair(std::string_view two, uint8_t& out) {
  const int v = two.size() < 2 ? -1 : HexPairValue(two[0], two[1]);
  if (v < 0) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

bool ParseHexPairs(std::string_view text, MutableByteView out) {
  return PublicFunc::HexToBin(text, out) == out.size();
}

bool SerialNumberAddress(int64_t serial, std::array<uint8_t, 8>& out) {
  if (serial < 0) return false;
  std::array<uint8_t, 8> bcd{};
  if (!NumberToBcd(static_cast<uint64_t>(serial), bcd)) return false;
  out = bcd;
  return true;
}

bool ParseHexLine(std::string_view line, Bytes& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    uint8_t b = 0;
    // A pair must be followed by a blank or the end of the line: "AE 07" passes, "AE0" fails at
    // its third character. A single leftover digit fails here too. Bytes read before a failure
    // stay in `out`.
    const bool pair_ends = i + 2 == line.size() || (i + 2 < line.size() && line[i + 2] == ' ');
    if (!pair_ends || !ParseHexPair(line.substr(i, 2), b)) return false;
    out.push_back(b);
    i += 2;
  }
  return true;
}

bool ParseIPv4(std::string_view text, std::array<uint8_t, 4>& out, OctetRule rule) {
  std::array<uint8_t, 4> octets{};
  size_t part = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view item = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    // Stops a fifth part, as in "1.2.3.4.5", before it could be written past the array. Empty
    // parts, as in "1..2.3", are refused by ParseDecimal.
    if (part == 4) return false;
    int64_t v = 0;
    if (!ParseDecimal(item, v)) return false;
    if (rule == OctetRule::kBelow256 && (v < 0 || v > 255)) return false;
    // Under kLowByte the cast wraps: 256 gives 0 and -1 gives 255.
    octets[part++] = static_cast<uint8_t>(v);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (part != 4) return false;
  out = octets;
  return true;
}

std::string FormatIPv4(ByteView bytes) {
  std::string out;
  for (size_t i = 0; i < 4; ++i) {
    if (i) out.push_back('.');
    out += FormatDecimal(ByteAt(bytes, i));
  }
  return out;
}

bool ParseMacText(std::string_view text, std::array<uint8_t, 6>& out) {
  bool all = true;
  for (size_t i = 0; i < 6; ++i) {
    const size_t at = 3 * i;
    uint8_t b = 0;
    // The length test comes first because substr throws when its start lies beyond the text.
    // Separators are not looked at, nor is anything after the sixth pair.
    if (at + 2 > text.size() || !ParseHexPair(text.substr(at, 2), b)) {
      b = 0;
      all = false;
    }
    out[i] = b;
  }
  return all;
}

std::string_view TrimControls(std::string_view text) {
  // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and would
  // be trimmed as controls.
  auto is_control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && is_control(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_control(text.back())) text.remove_suffix(1);
  return text;
}

std::string FoldCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    // Skips just the LF after a CR; a lone LF is kept, so "a\r\nb\nc" becomes "a\rb\nc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace qv::protocol
