// Exact decimals for money and intervals: texts such as "12.315" read as whole numbers of a
// decimal unit (cents: places 2, milliseconds of a seconds text: places 3) and written back,
// without binary floating point anywhere, so 0.29 yuan is 29 cents and never 28.
//
// A decimal text is optional blanks, an optional sign, digits with at most one '.', optional
// blanks; at least one digit (".5" and "5." are numbers). Exponents, thousands separators and
// anything else are refused.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::text {

// What happens to digits below the unit.
enum class DecimalRounding {
  kCut,    // dropped: toward zero (12.315 yuan -> 1231 cents, -0.555 -> -55)
  kFloor,  // toward minus infinity (-0.555 yuan -> -56 cents)
};

// Largest number of decimal places the functions below take.
inline constexpr int kMaxDecimalPlaces = 18;

// The text as a whole number of units of 10^-places. nullopt when the text is no decimal, when
// `places` is outside 0..kMaxDecimalPlaces, or when the result does not fit 64 bits.
std::optional<int64_t> ParseDecimal(std::string_view text, int places, DecimalRounding rounding = DecimalRounding::kCut);

// value x 10^-places in its shortest form: no trailing zeros after the point, no point for a
// whole number (1250, 2 -> "12.5"; 1200, 2 -> "12"; -5, 2 -> "-0.05"). Empty when `places` is
// outside 0..kMaxDecimalPlaces.
std::string FormatDecimal(int64_t value, int places);

// value x 10^-places with exactly `digits` digits after the point (none and no point for 0),
// rounded half away from zero ("%.2f" of the exact value: 1235, 3, 2 -> "1.24"); a result of zero
// has no sign. Empty when `places` or `digits` is outside 0..kMaxDecimalPlaces.
std::string FormatDecimalFixed(int64_t value, int places, int digits);

// The decimal text times 10^shift (a negative shift divides), exactly, in the shortest form
// ("1.234" shifted by 2 -> "123.4"; "5" by -3 -> "0.005"). nullopt when the text is no decimal
// or |shift| is above 64.
std::optional<std::string> ShiftDecimal(std::string_view text, int shift);

}  // namespace qv::text
