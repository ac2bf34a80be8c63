// Device type names and codes, and the version number text.
#include <gtest/gtest.h>

#include "converters.h"
#include "device_type.h"

namespace qv::protocol {
namespace {

TEST(DeviceType, CodeToName) {
  struct Case {
    Bytes code;
    std::optional<std::string> name;
    int32_t model_number;
  };
  // The first three hex digits are the model number without leading zeros, so 06 35 gives 63. The
  // fourth digit does not show in the name but must still be decimal, which is why 12 3F is
  // refused. The last two bytes select the suffix.
  const Case cases[] = {
      {{0x12, 0x30, 0x00, 0x03}, "123CT", 123},
      {{0x06, 0x35, 0x10, 0x0E}, "63DST", 63},
      {{0x02, 0x11, 0x80, 0x02}, "21CR", 21},
      {{0x02, 0x11, 0x00, 0x05}, "21", 21},  // a suffix code not in the table: no suffix
      {{0x1A, 0x30, 0x00, 0x03}, std::nullopt, 0},
      {{0x12, 0x3F, 0x00, 0x03}, std::nullopt, 0},
      {{0x12}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto named = DeviceTypeCodeToName(c.code);
    ASSERT_EQ(named.has_value(), c.name.has_value()) << ::testing::PrintToString(c.code);
    if (!named) continue;
    EXPECT_EQ(named->name, *c.name);
    EXPECT_EQ(named->model_number, c.model_number);
  }
}

TEST(DeviceType, NameToCode) {
  struct Case {
    const char* name;
    std::optional<std::array<uint8_t, 4>> code;
  };
  // The name needs three digits, so 63 is written 063, and the suffix matches in either case. The
  // fourth digit is written as 0, so a code such as 06 35 10 0E does not survive a trip through
  // its name.
  const Case cases[] = {
      {"123CT", std::array<uint8_t, 4>{0x12, 0x30, 0x00, 0x03}},
      {"123cs", std::array<uint8_t, 4>{0x12, 0x30, 0x80, 0x01}},
      {"063CR(JK)", std::array<uint8_t, 4>{0x06, 0x30, 0x00, 0x0A}},
      {"063dst", std::array<uint8_t, 4>{0x06, 0x30, 0x10, 0x0E}},
      {"123", std::nullopt},     // no suffix
      {"123XY", std::nullopt},   // unknown suffix
      {"K63CT", std::nullopt},   // not hex
      {"12", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NameToDeviceTypeCode(c.name), c.code) << c.name;
}

TEST(DeviceType, ModelTablesAndSuffixIndex) {
  EXPECT_EQ(ModelNameOfTypeCode(633), "K63CT");
  EXPECT_EQ(ModelNameOfTypeCode(579), "K57CST");
  EXPECT_EQ(ModelNameOfTypeCode(214), "K21DT");
  EXPECT_EQ(ModelNameOfTypeCode(1234), "123");
  EXPECT_EQ(ModelSuffixAt(10), "CR(JK)");
  EXPECT_EQ(ModelSuffixAt(15), "");
  EXPECT_EQ(ModelSuffixIndex("CSRT"), 13);
  // No match gives 0, not a negative index, so 0 alone does not prove that the suffix was found.
  EXPECT_EQ(ModelSuffixIndex("cs"), 0);  // exact match only
  EXPECT_EQ(ModelSuffixIndex(""), 0);
}

TEST(DecimalFraction, ReadsOnlyPlainDecimalNumbers) {
  double v = -1;
  EXPECT_TRUE(ParseDecimalFraction("02.100517", v));
  EXPECT_DOUBLE_EQ(v, 2.100517);
  EXPECT_TRUE(ParseDecimalFraction("12", v));
  EXPECT_DOUBLE_EQ(v, 12);
  // strtod would accept "-1.5", "1e5" and " 1.0", so the text has to be checked before any such
  // call.
  for (const char* bad : {"", ".", "1.2.3", "1A.00", "-1.5", "1e5", " 1.0"}) EXPECT_FALSE(ParseDecimalFraction(bad, v)) << bad;
}

}  // namespace
}  // namespace qv::protocol
