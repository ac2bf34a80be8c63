/*
 * Reads, writes and shifts decimal texts using digit strings and 64-bit integers. Split() checks a
 * text and cuts it at the point; ParseDecimal() then builds a magnitude digit by digit, while
 * ShiftDecimal() only moves the point. Shortest() places the point and trims zeros for
 * FormatDecimal() and ShiftDecimal(). The sign is kept apart from the digits until the end, so
 * values down to INT64_MIN work and a zero never comes out as "-0".
 */
#include "text/exact_decimal.h"

#include <string>

namespace qv::text {
namespace {

constexpr int kMaxShift = 64;

// Both parts are views into the text given to Split(), which must outlive them.
struct DecimalText {
  bool negative = false;
  std::string_view whole;     // digits before the point
  std::string_view fraction;  // digits after it
};

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::optional<DecimalText> Split(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  DecimalText d;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    d.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  size_t i = 0;
  while (i < text.size() && Digit(text[i])) ++i;
  d.whole = text.substr(0, i);
  if (i < text.size() && text[i] == '.') {
    const size_t start = ++i;
    while (i < text.size() && Digit(text[i])) ++i;
    d.fraction = text.substr(start, i - start);
  }
  // An unread character means the text is no decimal: "1.2.3" stops at the second point, "1e5" at
  // the 'e'.
  if (i != text.size() || (d.whole.empty() && d.fraction.empty())) return std::nullopt;
  return d;
}

// Digits with a sign and a point `point` digits from the left (0 or less: "0." and zeros first,
// beyond the end: zeros after), in the shortest form.
std::string Shortest(bool negative, std::string digits, long point) {
  if (point <= 0) {
    // For 5 with 2 places the point is -1: two zeros make "005", which is cut into "0" and "05".
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  } else if (static_cast<size_t>(point) > digits.size()) {
    digits.append(static_cast<size_t>(point) - digits.size(), '0');
  }
  std::string whole = digits.substr(0, static_cast<size_t>(point));
  std::string fraction = digits.substr(static_cast<size_t>(point));
  const size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  // For a fraction of zeros alone the search gives npos, and npos + 1 is 0, so all of it goes.
  fraction.erase(fraction.find_last_not_of('0') + 1);
  const bool zero = whole == "0" && fraction.empty();
  std::string out = negative && !zero ? "-" : "";
  out += whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

uint64_t Magnitude(int64_t value) {
  // Unsigned subtraction gives 2^63 for INT64_MIN, whose negation does not fit int64_t.
  return value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

std::optional<int64_t> ParseDecimal(std::string_view text, int places, DecimalRounding rounding) {
  if (places < 0 || places > kMaxDecimalPlaces) return std::nullopt;
  const auto d = Split(text);
  if (!d) return std::nullopt;
  uint64_t magnitude = 0;
  auto push = [&](char digit) {
    return !__builtin_mul_overflow(magnitude, uint64_t{10}, &magnitude) &&
           !__builtin_add_overflow(magnitude, static_cast<uint64_t>(digit - '0'), &magnitude);
  };
  for (char c : d->whole)
    if (!push(c)) return std::nullopt;
  // Missing digits count as zeros: "12.5" with 2 places goes 12, 125, 1250.
  for (int i = 0; i < places; ++i)
    if (!push(static_cast<size_t>(i) < d->fraction.size() ? d->fraction[static_cast<size_t>(i)] : '0'))
      return std::nullopt;
  const bool below_unit = d->fraction.size() > static_cast<size_t>(places) &&
                          d->fraction.substr(static_cast<size_t>(places)).find_first_not_of('0') != std::string_view::npos;
  // Cutting has already floored a positive value; a negative one needs one more unit: -0.555 with
  // 2 places goes from 55 to 56.
  if (below_unit && d->negative && rounding == DecimalRounding::kFloor && ++magnitude == 0) return std::nullopt;
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(INT64_MAX);
  if (!d->negative) {
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<int64_t>(magnitude);
  }
  if (magnitude > kMaxPositive + 1) return std::nullopt;
  // 2^63 has no positive int64_t form to negate, so it is returned directly.
  return magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

std::string FormatDecimal(int64_t value, int places) {
  if (places < 0 || places > kMaxDecimalPlaces) return {};
  const std::string digits = std::to_string(Magnitude(value));
  return Shortest(value < 0, digits, static_cast<long>(digits.size()) - places);
}

std::string FormatDecimalFixed(int64_t value, int places, int digits) {
  if (places < 0 || places > kMaxDecimalPlaces || digits < 0 || digits > kMaxDecimalPlaces) return {};
  uint64_t magnitude = Magnitude(value);
  int scale = places;
  if (digits < places) {
    uint64_t divisor = 1;
    for (int i = digits; i < places; ++i) divisor *= 10;
    const uint64_t rest = magnitude % divisor;
    magnitude /= divisor;
    // For 1235 with 3 places and 2 digits, the divisor is 10 and the rest 5, so 123 becomes 124.
    if (rest >= divisor - rest) ++magnitude;  // half or more: away from zero
    scale = digits;
  }
  std::string text = std::to_string(magnitude);
  const size_t point = static_cast<size_t>(scale);
  // Keeps a digit before the point: 5 at scale 2 becomes "005", then "0.05".
  if (text.size() <= point) text.insert(0, point + 1 - text.size(), '0');
  std::string fraction = text.substr(text.size() - point);
  fraction.append(static_cast<size_t>(digits - scale), '0');
  text.erase(text.size() - point);
  if (digits > 0) text += "." + fraction;
  // Tests the rounded magnitude, so -4 with 3 places and 2 digits gives "0.00".
  return (value < 0 && magnitude != 0 ? "-" : "") + text;
}

std::optional<std::string> ShiftDecimal(std::string_view text, int shift) {
  if (shift < -kMaxShift || shift > kMaxShift) return std::nullopt;
  const auto d = Split(text);
  if (!d) return std::nullopt;
  std::string digits(d->whole);
  digits += d->fraction;
  // The digits never become a number, so their count is not bounded by 64 bits.
  return Shortest(d->negative, std::move(digits), static_cast<long>(d->whole.size()) + shift);
}

}  // namespace qv::text
