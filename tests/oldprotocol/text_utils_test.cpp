/*
 * Checks the text helpers of the old protocol: CRC-16 and XOR checks over hex text, Hamming-coded
 * nibbles, digits packed into 24 bits, and centering. The helpers are plain functions, so the
 * tests share no state and can run in any order. Malformed input is expected to give no value or
 * false, and the Hamming words come from an encoder written here, independent of the decoder under
 * test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "oldprotocol/check_crc16.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {
namespace {

TEST(OldTextUtils, HexTextCrc) {
  // "123456789" as bytes has the well-known XMODEM check value 0x31C3.
  EXPECT_EQ(HexTextCRC16("313233343536373839"), "31C3");
  // No bytes leave the CRC at 0. This is why "0000" alone passes CheckCRC16 below, as an empty
  // text followed by its CRC, while "000" and "" are too short to hold the four CRC digits.
  EXPECT_EQ(HexTextCRC16(""), "0000");
  EXPECT_FALSE(HexTextCRC16("3G"));
  EXPECT_FALSE(HexTextCRC16("313"));
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"31323334353637383931C3", true},
      {"31323334353637383931c3", false},  // case is part of the check
      {"31323334353637383931C4", false},
      {"0000", true},
      {"000", false},
      {"", false},
      {"3132333435363738393", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckCRC16(c.text), c.ok) << c.text;
  EXPECT_FALSE(CheckCRC16(nullptr));
}

// Keeps the data in bits 0 to 3, puts three parities over different triples of data bits in bits 4
// to 6, and uses bit 7 to make the number of ones even. For 0xA, bits 4 and 6 are set and bit 7
// stays clear, giving 0x5A.
uint8_t EncodeHamming(uint8_t d) {
  auto parity = [](unsigned v) { return static_cast<uint8_t>(std::popcount(v) & 1); };
  uint8_t w = d & 0x0F;
  w |= parity(d & 0x0D) << 6;
  w |= parity(d & 0x0B) << 5;
  w |= parity(d & 0x07) << 4;
  w |= parity(w) << 7;
  return w;
}

// Goes through all 16 values with every single and double bit flip. One flip must be repaired,
// also in a parity bit; two must be refused, not repaired to a wrong value.
TEST(OldTextUtils, HammingCorrectsSingleAndRefusesDoubleErrors) {
  for (uint8_t d = 0; d < 16; ++d) {
    const uint8_t w = EncodeHamming(d);
    EXPECT_EQ(DecodeHammingNibble(w), d);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(DecodeHammingNibble(w ^ (1 << i)), d) << int(d) << " bit " << i;
      for (int j = i + 1; j < 8; ++j)
        EXPECT_FALSE(DecodeHammingNibble(w ^ (1 << i) ^ (1 << j))) << int(d) << " bits " << i << j;
    }
  }
  EXPECT_EQ(DecodeHammingByte(EncodeHamming(0xA), EncodeHamming(0x5) ^ 0x10), 0xA5);
  EXPECT_FALSE(DecodeHammingByte(EncodeHamming(0xA) ^ 0x03, EncodeHamming(0x5)));
}

TEST(OldTextUtils, PackedDigits) {
  EXPECT_EQ(PackedDigitsToText(0xFF1234), "1234");
  EXPECT_EQ(PackedDigitsToText(0xFFFFFF), "");
  EXPECT_EQ(PackedDigitsToText(0x012345), "012345");
  EXPECT_EQ(TextToPackedDigits("1234"), 0xFF1234u);
  EXPECT_EQ(TextToPackedDigits("9"), 0xFFFFF9u);
  // Six digits fit, so only the last six of a longer text are kept. Shorter ones are filled with F
  // from the top, which keeps "000100" distinct from "100".
  EXPECT_EQ(TextToPackedDigits("12345678"), 0x345678u);
  EXPECT_FALSE(TextToPackedDigits(""));
  for (const char* t : {"0", "42", "123456", "000100"})
    EXPECT_EQ(PackedDigitsToText(*TextToPackedDigits(t)), t);
}

TEST(OldTextUtils, XorAndCentering) {
  EXPECT_TRUE(CheckHexXor("A5A5"));
  EXPECT_TRUE(CheckHexXor(""));
  EXPECT_FALSE(CheckHexXor("A5A4"));
  EXPECT_FALSE(CheckHexXor("A5A"));
  EXPECT_FALSE(CheckHexXor("ZZZZ"));
  // Of the five blanks, two go left and three right. A text wider than the field is cut to its
  // width.
  EXPECT_EQ(CenterText("abc", 8), "  abc   ");
  EXPECT_EQ(CenterText("abcdefghij", 4), "abcd");
  // A double-byte text gets two blanks a side in the first round only: after it, it begins
  // with a blank.
  EXPECT_EQ(CenterText("\xD6\xD0", 6), "  \xD6\xD0  ");
  EXPECT_EQ(CenterText("\xD6\xD0", 8), "   \xD6\xD0   ");
  EXPECT_EQ(CenterText("\xD6\xD0\xCE\xC4", 10), "   \xD6\xD0\xCE\xC4   ");
}

}  // namespace
}  // namespace qv::old
