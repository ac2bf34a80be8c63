/*
 * Feeds text, hex, address and date converters fixed inputs and compares both the success flag and
 * the value written through the output argument. Most tests walk a local table of cases and stream
 * the input into the failure message, so a failing row names itself. The converters disagree on
 * what a failure leaves behind: a refused IPv4 text must not touch its output, while a refused MAC
 * text still delivers the pairs that could be read. Dates are checked in both directions, from
 * value to calendar and back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "converters.h"

namespace qv::protocol {
namespace {

TEST(Convert, Decimal) {
  struct Case {
    std::string_view text;
    bool ok;
    int64_t value;
  };
  // The 64-bit limits come in pairs: 9223372036854775808 is one past INT64_MAX and is refused
  // rather than wrapped, yet the same digits with a minus sign are exactly INT64_MIN and pass.
  const Case cases[] = {
      {"0", true, 0},          {"4097", true, 4097},  {"-12", true, -12},        {"+7", true, 7},
      {"", false, 0},          {"-", false, 0},       {"12a", false, 0},         {" 12", false, 0},
      {"1.5", false, 0},       {"0x10", false, 0},    {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},              {"-9223372036854775808", true, INT64_MIN},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a parser that reports success without storing a number is caught.
    int64_t v = -99;
    EXPECT_EQ(ParseDecimal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  uint64_t u = 0;
  EXPECT_TRUE(ParseUnsignedDecimal("18446744073709551615", u));
  EXPECT_EQ(u, UINT64_MAX);
  EXPECT_FALSE(ParseUnsignedDecimal("18446744073709551616", u));
  EXPECT_FALSE(ParseUnsignedDecimal("-1", u));
}

TEST(Convert, Hex) {
  uint8_t b = 0;
  EXPECT_TRUE(ParseHexPair("aF", b));
  EXPECT_EQ(b, 0xAF);
  EXPECT_FALSE(ParseHexPair("G1", b));
  EXPECT_FALSE(ParseHexPair("1", b));

  // The array size sets how many pairs are wanted: three bytes need six digits.
  uint8_t out[3] = {};
  EXPECT_TRUE(ParseHexPairs("0a1B2c", out));
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[2], 0x2C);
  EXPECT_FALSE(ParseHexPairs("0a1B", out));    // too short for three pairs
  EXPECT_FALSE(ParseHexPairs("0aZZ2c", out));  // bad pair
}

TEST(Convert, IPv4) {
  struct Case {
    std::string_view text;
    OctetRule rule;
    bool ok;
    std::array<uint8_t, 4> bytes;
  };
  // 300 is 0x12C, so kLowByte keeps 0x2C, which is 44. That rule relaxes only the range: a letter
  // in an octet still fails.
  const Case cases[] = {
      {"192.168.1.10", OctetRule::kBelow256, true, {192, 168, 1, 10}},
      {"192.168.1.300", OctetRule::kBelow256, false, {}},
      {"192.168.1.300", OctetRule::kLowByte, true, {192, 168, 1, 44}},
      {"192.168.1", OctetRule::kBelow256, false, {}},
      {"1.2.3.4.5", OctetRule::kBelow256, false, {}},
      {"1..3.4", OctetRule::kBelow256, false, {}},
      {"1.2.3.x", OctetRule::kLowByte, false, {}},
      {"", OctetRule::kBelow256, false, {}},
  };
  for (const auto& c : cases) {
    // "1.2.3.4.5" fails only after four good octets, so the nines catch a parser that stores
    // octets as it goes.
    std::array<uint8_t, 4> out{9, 9, 9, 9};
    EXPECT_EQ(ParseIPv4(c.text, out, c.rule), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.bytes) << c.text;
    } else {
      EXPECT_EQ(out, (std::array<uint8_t, 4>{9, 9, 9, 9})) << c.text;  // untouched
    }
  }
  EXPECT_EQ(FormatIPv4(Bytes{127, 0, 0, 1}), "127.0.0.1");
  EXPECT_EQ(FormatIPv4(Bytes{10}), "10.0.0.0");
}

TEST(Convert, MacTexts) {
  const std::array<uint8_t, 6> expected{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  for (std::string_view text : {"00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e", "00 1A 2B 3C 4D 5E"}) {
    std::array<uint8_t, 6> mac{};
    EXPECT_TRUE(ParseMacText(text, mac)) << text;
    EXPECT_EQ(mac, expected) << text;
  }
  std::array<uint8_t, 6> mac{};
  EXPECT_FALSE(ParseMacText("00-ZZ-2B-3C-4D", mac));  // bad pair and a missing one read as 0
  EXPECT_EQ(mac, (std::array<uint8_t, 6>{0x00, 0x00, 0x2B, 0x3C, 0x4D, 0x00}));
}

TEST(Convert, DateTimeValues) {
  struct Case {
    double value;
    CalendarTime t;
  };
  // Day 0 is Saturday 1899-12-30, and weekdays count from Sunday as 0. The fraction runs forward
  // even for negative values: -1.25 is day -1 (12-29) plus a quarter day, hence 06:00.
  const Case cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 0, 6}},
      {1.0, {1899, 12, 31, 0, 0, 0, 0, 0}},
      {2.75, {1900, 1, 1, 18, 0, 0, 0, 1}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 0, 5}},
      {36526.5, {2000, 1, 1, 12, 0, 0, 0, 6}},
      {45658.0, {2025, 1, 1, 0, 0, 0, 0, 3}},
  };
  for (const auto& c : cases) {
    CalendarTime t;
    ASSERT_TRUE(DateTimeToCalendar(c.value, t)) << c.value;
    EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday),
              std::tie(c.t.year, c.t.month, c.t.day, c.t.hour, c.t.minute, c.t.second, c.t.weekday))
        << c.value;
    double back = 0;
    ASSERT_TRUE(CalendarToDateTime(t, back));
    // The tolerance is in days, about 0.09 milliseconds.
    EXPECT_NEAR(back, c.value, 1e-9);
  }
  // Seconds survive the round trip through a value.
  CalendarTime t{2026, 2, 28, 23, 59, 58, 0, 0};
  double v = 0;
  ASSERT_TRUE(CalendarToDateTime(t, v));
  CalendarTime u;
  // 23:59:58 is no exact binary fraction of a day, so a decoder that cut off instead of rounding
  // could give second 57.
  ASSERT_TRUE(DateTimeToCalendar(v, u));
  EXPECT_EQ(std::tie(u.year, u.month, u.day, u.hour, u.minute, u.second), std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second));

  for (CalendarTime bad : {CalendarTime{2025, 13, 1}, CalendarTime{2025, 0, 1}, CalendarTime{2025, 2, 29},
                           CalendarTime{2024, 4, 31}, CalendarTime{0, 1, 1}, CalendarTime{2025, 1, 1, 24}}) {
    EXPECT_FALSE(CalendarToDateTime(bad, v)) << bad.year << "-" << bad.month << "-" << bad.day;
  }
  EXPECT_TRUE(CalendarToDateTime(CalendarTime{2024, 2, 29}, v));
  EXPECT_FALSE(DateTimeToCalendar(NAN, u));
  EXPECT_FALSE(DateTimeToCalendar(1e12, u));
}

}  // namespace
}  // namespace qv::protocol
