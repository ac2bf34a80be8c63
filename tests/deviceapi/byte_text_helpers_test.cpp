/*
 * Pins the byte, decimal, bit and hex text conversions of the device API to fixed answers, with
 * the refusals and edge inputs beside the ordinary ones. The tests share no state and need no
 * device. Output buffers start filled with 0xEE, so a comparison of the whole buffer shows what a
 * call cleared, wrote or left alone. Bit and hex texts are also read back through their inverse,
 * which ties each pair of formats together.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/convert.h"
#include "common/handle_hex_text.h"
#include "common/ostring.h"
#include "common/verify.h"

namespace qv {
namespace {

TEST(DeviceApiHelpers, Crc8) {
  EXPECT_EQ(Verify::CRC8(nullptr, 0), 0xFF);
  EXPECT_EQ(Verify::CRC8(AsBytes("abc")), 0xA0);
  EXPECT_EQ(Verify::CRC8(AsBytes("123456789")), 0xF4 ^ 0xFF);  // the CRC-8 check value, inverted
  // A null pointer answers as the empty input does, whatever length comes with it.
  EXPECT_EQ(Verify::CRC8(nullptr, 5), 0xFF);
}

TEST(DeviceApiHelpers, DecStrToBytes) {
  struct Case {
    std::string_view text;
    bool ok;
    Bytes bytes;
  };
  // The bytes come highest first and as few as the value needs: 256 gives 01 00. A negative number
  // keeps its lowest byte alone, so -1 gives FF and -256 gives 00.
  const Case cases[] = {
      {"255", true, {0xFF}},
      {"256", true, {0x01, 0x00}},
      {"65535", true, {0xFF, 0xFF}},
      {"65536", true, {0x01, 0x00, 0x00}},
      {"16777216", true, {0x01, 0x00, 0x00, 0x00}},
      {"4294967295", true, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"4294967296", true, {0x01, 0x00, 0x00, 0x00, 0x00}},      // 2^32
      {"1099511627775", true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},   // 2^40 - 1
      {"1099511627776", false, {}},                              // 2^40: five bytes would lose its top
      {"9223372036854775807", false, {}},
      {"9223372036854775808", false, {}},                        // beyond 64 bits
      {"-1", true, {0xFF}},
      {"-256", true, {0x00}},
      {"0", true, {0x00}},
      {"+7", true, {0x07}},
      {"", false, {}},
      {"-", false, {}},
      {"+-1", false, {}},
      {"12a", false, {}},
      {" 12", false, {}},
      {"0x10", false, {}},
  };
  for (const auto& c : cases) {
    // The stale byte proves that a success replaces the old content and a refusal leaves the
    // output empty.
    Bytes out{0xEE};
    EXPECT_EQ(Convert::DecStrToBytes(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

TEST(DeviceApiHelpers, IntToBitText) {
  EXPECT_EQ(OString::IntToBitText(5, 4, true), "1010");
  EXPECT_EQ(OString::IntToBitText(5, 4, false), "0101");
  EXPECT_EQ(OString::IntToBitText(0x80000001u, 32, false), "10000000000000000000000000000001");
  // Positions wrap after 32: characters 32 and 33 repeat bits 0 and 1, hence the closing "10".
  EXPECT_EQ(OString::IntToBitText(1, 34, true), "1000000000000000000000000000000010");  // bit 32 is bit 0
  EXPECT_EQ(OString::IntToBitText(5, 0, true), "");
  EXPECT_EQ(OString::IntToBitText(5, -3, true), "");
  for (uint32_t v : {0u, 5u, 0xA5u, 0xFFFFFFFFu}) {
    EXPECT_EQ(OString::BitTextToInt(OString::IntToBitText(v, 32, true), true), v);
    EXPECT_EQ(OString::BitTextToInt(OString::IntToBitText(v, 32, false), false), v);
  }
}

TEST(DeviceApiHelpers, HexTextToBytes) {
  struct Case {
    std::string_view text;
    size_t capacity;
    bool ok;
    Bytes out;  // the whole output buffer afterwards
  };
  // Up to four leading bytes of the output are zeroed first and later ones stay untouched, so "0a
  // zz" with six bytes ends in EE EE. No byte read before a fault survives it.
  const Case cases[] = {
      {"0a 1b", 4, true, {0x0A, 0x1B, 0x00, 0x00}},
      {"0a 1b ", 4, true, {0x0A, 0x1B, 0x00, 0x00}},
      {"0A 1B FF 00 7e ", 6, true, {0x0A, 0x1B, 0xFF, 0x00, 0x7E, 0xEE}},
      {"0a 1b 2c", 2, false, {0x00, 0x00}},            // one byte too many for the output
      {"0a 1b 2c", 3, true, {0x0A, 0x1B, 0x2C}},
      {"0a 1", 4, false, {0x00, 0x00, 0x00, 0x00}},    // a lone digit is no pair
      {"0a zz", 6, false, {0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE}},
      {"", 2, true, {0x00, 0x00}},
      {"", 0, true, {}},
  };
  for (const auto& c : cases) {
    Bytes out(c.capacity, 0xEE);
    size_t count = 99;
    EXPECT_EQ(OString::HexTextToBytes(c.text, out, count), c.ok) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
    // Each byte takes three characters and the last space may be missing: 5 and 6 characters both
    // give 2.
    EXPECT_EQ(count, c.ok ? (c.text.size() + 2) / 3 : 0u) << c.text;
  }
}

TEST(DeviceApiHelpers, BytesToHexTextIsLowerCaseAndReadsBack) {
  const uint8_t b[] = {0x0A, 0xFF, 0x00, 0xC3};
  EXPECT_EQ(PublicFunc::BytesToHexText(b, 4), "0a ff 00 c3 ");
  // Null with a length reads as that many zero bytes, not as an empty text.
  EXPECT_EQ(PublicFunc::BytesToHexText(nullptr, 2), "00 00 ");
  EXPECT_EQ(PublicFunc::BytesToHexText(ByteView{}), "");
  uint8_t back[4];
  size_t count = 0;
  ASSERT_TRUE(OString::HexTextToBytes(PublicFunc::BytesToHexText(b, 4), back, count));
  EXPECT_EQ(Bytes(back, back + count), Bytes(b, b + 4));
}

TEST(DeviceApiHelpers, IsValidHandleValue) {
  EXPECT_FALSE(PublicFunc::IsValidHandleValue(0));
  EXPECT_FALSE(PublicFunc::IsValidHandleValue(-1));
  EXPECT_TRUE(PublicFunc::IsValidHandleValue(16));
  // Being negative is not what makes a handle invalid; -1 is refused and -2 passes.
  EXPECT_TRUE(PublicFunc::IsValidHandleValue(-2));
}

}  // namespace
}  // namespace qv
