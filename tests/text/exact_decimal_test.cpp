// Exact decimals: yuan texts to cents, seconds texts to milliseconds, and back.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "text/exact_decimal.h"

namespace qv::text {
namespace {

constexpr auto kCut = DecimalRounding::kCut;
constexpr auto kFloor = DecimalRounding::kFloor;

// Each row is checked as text times ten to the power of `places`: "19.99" at 2 places must give
// the integer 1999. The rounding decides only about digits beyond those places.
TEST(ExactDecimal, Parse) {
  struct Row {
    const char* text;
    int places;
    DecimalRounding rounding;
    // No value means the text must be refused: no digit at all, a stray character, places of -1 or
    // 19, or a result outside 64 bits.
    std::optional<int64_t> value;
  };
  // kCut drops surplus digits towards zero, kFloor goes down: -0.555 at 2 places is -55 cut and
  // -56 floored. That is why -92233720368547758.081 cuts to INT64_MIN, while its floor would lie
  // one below and is refused.
  const Row rows[] = {
      {"0.29", 2, kCut, 29},  // 0.29 * 100 in binary floating point cuts to 28
      {"1.15", 2, kCut, 115},
      {"19.99", 2, kCut, 1999},
      {"8.2", 2, kCut, 820},
      {"-0.555", 2, kFloor, -56},
      {"-0.555", 2, kCut, -55},
      {"0.555", 2, kFloor, 55},
      {"-0.5", 2, kFloor, -50},  // nothing below the unit: floor changes nothing
      {"12.315", 2, kCut, 1231},
      {"2.010", 3, kCut, 2010},  // seconds to milliseconds
      {" +.5 ", 2, kCut, 50},
      {"5.", 2, kCut, 500},
      {"-0", 2, kCut, 0},
      {"007", 0, kCut, 7},
      {"abc", 2, kCut, std::nullopt},
      {"1e3", 2, kCut, std::nullopt},
      {"", 2, kCut, std::nullopt},
      {"-", 2, kCut, std::nullopt},
      {".", 2, kCut, std::nullopt},
      {"1.2.3", 2, kCut, std::nullopt},
      {"1,5", 2, kCut, std::nullopt},
      {"1 000", 2, kCut, std::nullopt},
      {"--1", 2, kCut, std::nullopt},
      {"1", -1, kCut, std::nullopt},
      {"1", 19, kCut, std::nullopt},
      // The ends of 64 bits, and one past them.
      {"92233720368547758.07", 2, kCut, INT64_MAX},
      {"92233720368547758.08", 2, kCut, std::nullopt},
      {"-92233720368547758.08", 2, kCut, INT64_MIN},
      {"-92233720368547758.081", 2, kCut, INT64_MIN},
      {"-92233720368547758.081", 2, kFloor, std::nullopt},
      {"99999999999999999999", 0, kCut, std::nullopt},
      {"1", 18, kCut, 1000000000000000000},
      {"10", 18, kCut, std::nullopt},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ParseDecimal(r.text, r.places, r.rounding), r.value)
        << '"' << r.text << "\" places " << r.places << (r.rounding == kFloor ? " floor" : " cut");
}

TEST(ExactDecimal, Format) {
  struct Row {
    int64_t value;
    int places;
    const char* shortest;
  };
  // Trailing zeros go, and the point goes with them: 1250 at 2 places is "12.5", 1200 is "12".
  // INT64_MIN has no positive counterpart, so a formatter that simply negates its value fails on
  // that row.
  const Row rows[] = {
      {1250, 2, "12.5"}, {1200, 2, "12"},  {-5, 2, "-0.05"}, {0, 2, "0"},   {2010, 3, "2.01"},
      {7, 0, "7"},       {-150, 2, "-1.5"}, {INT64_MIN, 2, "-92233720368547758.08"}, {1, 18, "0.000000000000000001"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FormatDecimal(r.value, r.places), r.shortest) << r.value;
    // The shortest text must lose nothing, so parsing it with the same places gives the value
    // back.
    EXPECT_EQ(ParseDecimal(r.shortest, r.places), r.value) << r.shortest;
  }
  // Places out of range give an empty text.
  EXPECT_EQ(FormatDecimal(1, -1), "");

  struct Fixed {
    int64_t value;
    int places;
    int digits;
    const char* text;
  };
  // `places` scales the value and `digits` sets the decimals written. Halves round away from zero:
  // 1235 at 3 places is 1.235 and becomes "1.24", and -1235 becomes "-1.24". A value that rounds
  // to zero loses its sign (-4 gives "0.00").
  const Fixed fixed[] = {
      {1234, 3, 2, "1.23"}, {1235, 3, 2, "1.24"},  {-1235, 3, 2, "-1.24"}, {-150, 2, 2, "-1.50"},
      {-4, 3, 2, "0.00"},   {5, 0, 2, "5.00"},     {2010, 3, 0, "2"},      {2500, 3, 0, "3"},
      {45, 2, 2, "0.45"},   {INT64_MIN, 0, 1, "-9223372036854775808.0"},
  };
  for (const Fixed& f : fixed) EXPECT_EQ(FormatDecimalFixed(f.value, f.places, f.digits), f.text) << f.value;
}

TEST(ExactDecimal, Shift) {
  struct Row {
    const char* text;
    int shift;
    std::optional<std::string> shifted;
  };
  // A positive shift moves the point to the right, a negative one to the left: "5" by -3 is
  // "0.005". The result is also in its shortest form, so "-0.50" by 1 is "-5". A shift of 65 is
  // refused although its text is a valid number.
  const Row rows[] = {
      {"1.234", 2, "123.4"}, {"1.5", 2, "150"},   {"5", -3, "0.005"}, {"-0.50", 1, "-5"}, {"0.0", 5, "0"},
      {"-0.001", 2, "-0.1"}, {"12", 0, "12"},     {"abc", 2, std::nullopt},               {"1.234", 65, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(ShiftDecimal(r.text, r.shift), r.shifted) << r.text << " by " << r.shift;
}

}  // namespace
}  // namespace qv::text
