#include "common/digits.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(Digits, BinaryTexts) {
  struct Case {
    uint32_t value;
    int width;
    std::string text;
  };
  const Case cases[] = {
      {5, 0, "101"},
      {0, 0, "0"},
      {5, 8, "00000101"},
      {0x1F, 3, "111"},  // a narrower width keeps the last digits
      {0xFFFFFFFF, -1, std::string(32, '1')},
      {1, 34, std::string(33, '0') + "1"},  // a width past 32 pads in front
  };
  for (const auto& c : cases) EXPECT_EQ(IntToBinText(c.value, c.width), c.text) << c.value << "/" << c.width;

  struct Back {
    std::string text;
    uint32_t value;
  };
  const Back backs[] = {
      {"00000101", 5},
      {"", 0},
      {"1x1", 5},                        // other characters count as '0'
      {"1" + std::string(32, '0'), 0},  // digits in front of the last 32 fall out of the value
      {"1" + std::string(31, '0'), 0x80000000},
  };
  for (const auto& b : backs) EXPECT_EQ(BinTextToInt(b.text), b.value) << b.text;
}

TEST(Digits, DecimalPadded) {
  EXPECT_EQ(FormatDecimalPadded(4097, 10), "0000004097");
  EXPECT_EQ(FormatDecimalPadded(12345678901ull, 10), "12345678901");  // never cut
  EXPECT_EQ(FormatDecimalPadded(0, 1), "0");
  EXPECT_EQ(FormatDecimalPadded(7, 5), "00007");
}

TEST(Digits, PackedDecimal) {
  struct Byte {
    int value;
    uint8_t bcd;
  };
  const Byte bytes[] = {{0, 0x00}, {59, 0x59}, {99, 0x99}, {123, 0x23}, {-1, 0x99}, {-8, 0x92}};
  for (const auto& b : bytes) EXPECT_EQ(IntToBcd(b.value), b.bcd) << b.value;
  EXPECT_EQ(BcdToInt(0x59), 59);
  EXPECT_EQ(BcdToInt(0x1A), 20);  // nibbles are not checked here

  struct Field {
    uint64_t value;
    size_t size;
    bool fits;
    Bytes bcd;
  };
  const Field fields[] = {
      {2468, 8, true, {0, 0, 0, 0, 0, 0, 0x24, 0x68}},
      {98765, 8, true, {0, 0, 0, 0, 0, 0x09, 0x87, 0x65}},
      {12345678901234567ull, 8, false, {0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67}},  // 17 digits
      {9999, 2, true, {0x99, 0x99}},
  };
  for (const auto& f : fields) {
    Bytes out(f.size, 0xEE);
    EXPECT_EQ(NumberToBcd(f.value, out), f.fits) << f.value;
    EXPECT_EQ(out, f.bcd) << f.value;
    uint64_t back = 0;
    if (f.fits) {
      ASSERT_TRUE(BcdToNumber(out, back));
      EXPECT_EQ(back, f.value);
    }
  }

  struct Read {
    Bytes bcd;
    bool ok;
    uint64_t value;
  };
  const Read reads[] = {
      {{0x97, 0x53, 0x18, 0x64, 0x20, 0x75, 0x31, 0x86}, true, 9753186420753186ull},
      {{}, true, 0},
      {{0x00, 0x1A}, false, 0},  // low nibble above 9
      {{0xA0}, false, 0},        // high nibble above 9
      {Bytes(9, 0x99), true, 999999999999999999ull},
      {Bytes(10, 0x00), false, 0},  // more than 18 digits
  };
  for (const auto& r : reads) {
    uint64_t v = 77;
    EXPECT_EQ(BcdToNumber(r.bcd, v), r.ok) << r.bcd.size();
    EXPECT_EQ(v, r.ok ? r.value : 77) << r.bcd.size();
  }
}

TEST(Digits, LeftPaddedHexBytes) {
  struct Case {
    std::string text;
    size_t size;
    bool ok;
    Bytes bytes;
  };
  const Case cases[] = {
      {"1A2b", 4, true, {0x00, 0x00, 0x1A, 0x2B}},
      {"123", 2, true, {0x01, 0x23}},
      {"", 2, true, {0x00, 0x00}},
      {"0102030405", 4, true, {0x01, 0x02, 0x03, 0x04}},  // only the first digits count
      {"0102030405060708", 8, true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"12G4", 2, false, {0x12, 0xEE}},   // bytes before the bad pair are written
      {"1234ZZ", 2, true, {0x12, 0x34}},  // digits past the field are not read
  };
  for (const auto& c : cases) {
    Bytes out(c.size, 0xEE);
    EXPECT_EQ(LeftPaddedHexBytes(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace qv
