#include "converters.h"

#include <charconv>
#include <cmath>

#include "common/hex.h"
#include "common/ostring.h"
#include "common/public_func.h"

namespace qv::protocol {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Day numbers (days since 1899-12-30) of 0001-01-01 and 9999-12-31.
constexpr int64_t kFirstDay = -693'593;
constexpr int64_t kLastDay = 2'958'465;
// 1970-01-01 as a day number.
constexpr int64_t kUnixEpochDay = 25'569;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

bool ParseDecimalFraction(std::string_view text, double& out) {
  size_t digits = 0, dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c >= '0' && c <= '9') ++digits;
    else return false;
  }
  if (digits == 0 || dots > 1) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool ParseDecimal(std::string_view text, int64_t& out) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  if (!ParseUnsignedDecimal(text, magnitude)) return false;
  if (negative) {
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
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string FormatDecimalPadded(uint64_t value, size_t width) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string digits(buf, end);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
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

bool ParseHexNumber(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  out = v;
  return true;
}

bool ParseBitText(std::string_view text, size_t bits, BitOrder order, uint32_t& out) {
  if (bits > 32 || text.size() < bits) return false;
  out = order == BitOrder::kFirstIsBit0 ? OString::BitTextToInt(text.substr(0, bits), true)
                                        : OString::BitTextToInt(text.substr(text.size() - bits), false);
  return true;
}

std::string FormatBitText(uint32_t mask, size_t bits, BitOrder order) {
  if (bits > 32) bits = 32;
  std::string out(bits, '0');
  for (size_t k = 0; k < bits; ++k) {
    if ((mask >> k & 1) == 0) continue;
    out[order == BitOrder::kFirstIsBit0 ? k : bits - 1 - k] = '1';
  }
  return out;
}

bool BcdToNumber(ByteView bcd, uint64_t& out) {
  if (bcd.size() > 9) return false;  // more than 18 digits may not fit
  uint64_t v = 0;
  for (uint8_t b : bcd) {
    if ((b >> 4) > 9 || (b & 0x0F) > 9) return false;
    v = v * 100 + (b >> 4) * 10 + (b & 0x0F);
  }
  out = v;
  return true;
}

bool NumberToBcd(uint64_t value, MutableByteView out) {
  for (size_t i = out.size(); i-- > 0;) {
    const uint8_t lo = static_cast<uint8_t>(value % 10);
    value /= 10;
    const uint8_t hi = static_cast<uint8_t>(value % 10);
    value /= 10;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return value == 0;
}

bool ParseIPv4(std::string_view text, std::array<uint8_t, 4>& out, OctetRule rule) {
  std::array<uint8_t, 4> octets{};
  size_t part = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view item = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part == 4) return false;
    int64_t v = 0;
    if (!ParseDecimal(item, v)) return false;
    if (rule == OctetRule::kBelow256 && (v < 0 || v > 255)) return false;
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
    if (at + 2 > text.size() || !ParseHexPair(text.substr(at, 2), b)) {
      b = 0;
      all = false;
    }
    out[i] = b;
  }
  return all;
}

std::string FormatMacText(ByteView six, char separator) {
  std::string out;
  for (size_t i = 0; i < 6; ++i) {
    if (i) out.push_back(separator);
    AppendHex2(out, ByteAt(six, i));
  }
  return out;
}

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

bool DateTimeToCalendar(double value, CalendarTime& out) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  if (whole < static_cast<double>(kFirstDay) - 1 || whole > static_cast<double>(kLastDay) + 1) return false;
  int64_t day = static_cast<int64_t>(whole);
  int64_t ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    // Rounded up to the next midnight, away from day 0.
    ms = 0;
    day += value < 0 ? -1 : 1;
  }
  if (day < kFirstDay || day > kLastDay) return false;
  CalendarTime t;
  CivilFromDays(day - kUnixEpochDay, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  t.weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0 was a Saturday
  out = t;
  return true;
}

bool CalendarToDateTime(const CalendarTime& t, double& out) {
  if (!IsValidDate(t.year, t.month, t.day)) return false;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
      t.millisecond < 0 || t.millisecond > 999)
    return false;
  const int64_t day = DaysFromCivil(t.year, t.month, t.day) + kUnixEpochDay;
  const int64_t ms = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  out = day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
  return true;
}

std::string_view TrimControls(std::string_view text) {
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
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == text.npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace qv::protocol
