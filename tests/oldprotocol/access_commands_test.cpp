// The registered-card, time-right, clock-point and card-setting commands against the
// simulated old-protocol clock, and the decoders of their replies.
#include <gtest/gtest.h>

#include "clock_link.h"
#include "oldprotocol/access_texts.h"
#include "oldprotocol/terminal_texts.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// A code-style operation as a case of the Boolean table: the expected code is part of the call.
Operation Code(std::function<int32_t(D&, OldHandle)> call, int32_t expected) {
  // Both values are captured by copy because the operation runs after this function has returned.
  // The result says whether the code matched, so a row that expects refusal code 2 still ends in
  // true, with no text expected on the wire.
  return [call, expected](D& d, OldHandle h) { return call(d, h) == expected; };
}

// After the item's name, each entry is twelve time digits followed by two-digit numbers, which are
// sent as a four-digit hex mask. In the rights kind 0 row, 0102 sets bits 0 and 1 and goes out as
// 0003, and 03 sets bit 2 and goes out as 0004.
const std::string kRights8 = "ITEM0,0800120000000102,080012000000" "03";  // 32 characters

// Registration reorders its fields: for kind 0, 12345,A1,B2,C3,0102 goes out as A1, C3, the mask
// 0003, B2, a comma and the card last. Kind 6 sends its first number less one, so 3 becomes 02,
// and number 32 becomes mask 80000000. Deleting kind 3 also counts from zero: 5 becomes 04. For
// rights kind 2 the group digit is an offset from the letter C, so 3 is sent as F and 7 as J, and
// group 8 is refused.
TEST(AccessCommands, CommandsOnTheWire) {
  // Configuration kind 11 packs a flag and a number into four hex digits: 1 and 5 give 8005, and
  // 40000 is refused because it would reach into the flag's bit. Its text is cut to two
  // characters, XYZ to XY. An OEM model is padded to 16 characters before it becomes hex, so AB is
  // 4142 and fourteen times 20, while a null model sends 32 letters F. The parse style 0102 is
  // sent as 21, the second number in the high digit.
  RunCommandCases({
      {"register kind 0", 3, Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 0, "12345,A1,B2,C3,0102"); }, 0),
       {"CNDAAA1C30003B2,12345"}, true},
      {"register kind 0 without a card", 3,
       Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 0, ",A1,B2,C3,0102"); }, 2), {}, true},
      {"register kind 1", 3, Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 1, "12345,X,Y"); }, 0),
       {"CNDABX,Y,12345"}, true},
      {"register kind 2", 3, Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 2, "12345"); }, 0),
       {"CNDAC12345"}, true},
      {"register kind 4", 3, Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 4, "1,2"); }, 0),
       {"CNDAF1,2"}, true},
      {"register kind 6", 3, Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 6, "3,A,B,32"); }, 0),
       {"CNDAD02A80000000B"}, true},
      {"register kind 7", 3, Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 7, "1"); }, 2), {}, true},
      {"register a list of odd length", 3,
       Code([](D& d, OldHandle h) { return d.RegisiterCardList(h, 0, "1,A,B,C,010"); }, 2), {}, true},
      {"delete kind 1", 3, Code([](D& d, OldHandle h) { return d.DelRegisiterCardList(h, 1, "77"); }, 0),
       {"CNDBB77"}, true},
      {"delete kind 3", 3, Code([](D& d, OldHandle h) { return d.DelRegisiterCardList(h, 3, "5"); }, 0),
       {"CNDBD04"}, true},
      {"delete kind 3, empty", 3, Code([](D& d, OldHandle h) { return d.DelRegisiterCardList(h, 3, ""); }, 0),
       {"CNDBD"}, true},
      {"check kind 2 through a success word", 3,
       Code([](D& d, OldHandle h) { return d.ReadRegisiterCardList(h, 2, "12345", nullptr); }, 0), {"CNDCC12345"},
       true},
      {"rights kind 0 of 24 characters", 3,
       Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 0, std::string(24, '0').c_str()); }, 2), {}, true},
      {"rights kind 0", 3, Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 0, kRights8.c_str()); }, 0),
       {"CNEAAITEM0" "080012000000" "0003" "080012000000" "0004"}, true},
      {"rights kind 2: group digit as a letter", 3,
       Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 2, "3X,0800120001"); }, 0), {"CNEAFX080012000001"},
       true},
      {"rights kind 2: group 8", 3, Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 2, "8X"); }, 2), {},
       true},
      {"rights kind 3: packed byte", 3,
       Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 3, "I,08001200000010501"); }, 0),
       {"CNEAKI" "080012000000" "29" "0001"}, true},
      {"rights kind 4: joined", 3, Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 4, "A,B,C"); }, 0),
       {"CNEALABC"}, true},
      {"rights kind 0 with nine items", 3,
       Code([](D& d, OldHandle h) { return d.SetTimerAndRight(h, 0, (kRights8 + ",1,2,3,4,5,6,7").c_str()); }, 2),
       {}, true},
      {"rights read kind 2", 3,
       Code([](D& d, OldHandle h) { return d.ReadTimerAndRight(h, 2, "71", nullptr); }, 1), {"CNEBJ1"}, true},
      {"rights delete kind 8", 3, Code([](D& d, OldHandle h) { return d.DelTimerAndRight(h, 8, "9"); }, 0),
       {"CNECA9"}, true},
      {"rights delete kind 12", 3, Code([](D& d, OldHandle h) { return d.DelTimerAndRight(h, 12, "9"); }, 2), {},
       true},
      {"clock state", 3, Code([](D& d, OldHandle h) { return d.RealSetClockState(h, 1, 2, "0133"); }, 0),
       {"CNGC200FF01FE1"}, true},
      {"clock state number 34", 3, Code([](D& d, OldHandle h) { return d.RealSetClockState(h, 1, 0, "34"); }, 2), {},
       true},
      {"clock state mode 3", 3, Code([](D& d, OldHandle h) { return d.RealSetClockState(h, 1, 3, "01"); }, 2), {},
       true},
      {"clock state list too long", 3,
       Code([](D& d, OldHandle h) { return d.RealSetClockState(h, 1, 0, std::string(66, '1').c_str()); }, 2), {},
       true},
      {"configuration kind 1", 3, [](D& d, OldHandle h) { return d.ClockConfig(h, 1, "abc", nullptr); }, {"CNCAabc"},
       true},
      {"configuration kind 3 as hex", 3, [](D& d, OldHandle h) { return d.ClockConfig(h, 3, "AZ", nullptr); },
       {"CNCC415A"}, true},
      {"configuration kind 11", 3, [](D& d, OldHandle h) { return d.ClockConfig(h, 11, "1,5,XYZ", nullptr); },
       {"CNCK8005XY"}, true},
      {"configuration kind 11 number too large", 3,
       [](D& d, OldHandle h) { return d.ClockConfig(h, 11, "0,40000", nullptr); }, {}, false},
      {"configuration of another kind sends the text itself", 3,
       [](D& d, OldHandle h) { return d.ClockConfig(h, 50, "CY2D1", nullptr); }, {"CY2D1"}, true},
      {"card check kind 0", 3, [](D& d, OldHandle h) { return d.CheckCardExists(h, 0, "12345", nullptr); },
       {"CRC12345"}, false},
      {"card check kind 3", 3, [](D& d, OldHandle h) { return d.CheckCardExists(h, 3, "12345", nullptr); }, {},
       false},
      {"parse style", 3, [](D& d, OldHandle h) { return d.SetCardParseStyle(h, "0102"); }, {"CNCP21"}, true},
      {"parse style beyond a byte", 3, [](D& d, OldHandle h) { return d.SetCardParseStyle(h, "0110"); }, {}, false},
      {"OEM model padded with blanks", 3, [](D& d, OldHandle h) { return d.SetOEMMachineModel(h, "AB"); },
       {"CNCC4142" + std::string(28, ' ').replace(0, 28, "2020202020202020202020202020")}, true},
      {"OEM model cleared", 3, [](D& d, OldHandle h) { return d.SetOEMMachineModel(h, nullptr); },
       {"CNCC" + std::string(32, 'F')}, true},
      {"IC access keys", 3,
       [](D& d, OldHandle h) { return d.ModifyICAccessPassword(h, 2, "FFFFFFFFFFFF", "A1A2A3A4A5A6"); },
       {"CNCJ2FFFFFFFFFFFFA1A2A3A4A5A6"}, true},
      {"IC access key of 13 characters", 3,
       [](D& d, OldHandle h) { return d.ModifyICAccessPassword(h, 2, "FFFFFFFFFFFF1", "A1A2A3A4A5A6"); }, {}, false},
      {"IC sector", 3, [](D& d, OldHandle h) { return d.SetICSectorParameter(h, 1, "110AB"); }, {"CNCK1802AAB"}, true},
      {"IC sector flag 2", 3, [](D& d, OldHandle h) { return d.SetICSectorParameter(h, 1, "210AB"); }, {}, false},
      {"IC sector number 64", 3, [](D& d, OldHandle h) { return d.SetICSectorParameter(h, 1, "064AB"); }, {}, false},
  });
}

TEST(AccessCommands, KeysLeaveNoTraceInTheSlot) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  ASSERT_TRUE(link.driver->ModifyICAccessPassword(link.handle, 1, "FFFFFFFFFFFF", "A1A2A3A4A5A6"));
  // A reference to the driver's own slot, read after the command has been sent. The slot keeps the
  // last command's text, so one that carried keys has to be wiped once the exchange is over.
  const TOldSessionSlot& slot = link.driver->Slot(link.slot());
  EXPECT_EQ(slot.command_length, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.command)).find("A1A2"), std::string::npos);
}

TEST(AccessTexts, MasksIndexesAndDecoders) {
  // Each byte, high byte first, is followed by its complement: 2A by D5, then 5C by A3.
  EXPECT_EQ(old::FormatCheckedIndex(0x2A5C), "2AD55CA3");
  EXPECT_EQ(old::FormatCheckedIndex(1), "00FF01FE");
  // The list is read as two-digit numbers counted from 1, and number n sets bit n - 1: 01 and 02
  // give 1 + 2 = 3, and 32 gives the top bit.
  EXPECT_EQ(old::NumberListToMask("0102"), 3u);
  EXPECT_EQ(old::NumberListToMask("32"), 0x80000000u);
  // 33 has no bit in a 32-bit mask and is passed over without an error, so the 01 alone remains.
  EXPECT_EQ(old::NumberListToMask("0133"), 1u);
  // An odd number of digits or a character that is no digit gives nullopt, which differs from a
  // mask of 0.
  EXPECT_EQ(old::NumberListToMask("1"), std::nullopt);
  EXPECT_EQ(old::NumberListToMask("0x"), std::nullopt);

  struct Case {
    const char* reply;
    const char* text;
  };
  // Characters 15 and 16 of a record choose its form. EC keeps the ten card digits in order and
  // reverses the next four bytes, 05060708 to 08070605. EF reverses the card by pairs, 1234567890
  // to 9078563412, and adds two single bytes. FD gives just the first byte, with empty fields
  // after it. A code that is not hex (ZZ) and a record too short to have one (12) are treated as
  // EF, and OVER becomes a plain 0.
  const Case records[] = {
      {"OVER", "0"},
      {"1234567890ABCDEC" "0506070809", "1,1234567890,08070605,09,EC"},
      {"1234567890ABCDEF" "A1B2", "1,9078563412,A1,B2,EF"},
      {"1234567890ABCDZZ" "A1B2", "1,9078563412,A1,B2,EF"},
      {"1234567890ABCDFD", "1,12,,,FD"},
      {"12", "1,12,,,EF"},
  };
  for (const Case& c : records) EXPECT_EQ(old::DecodePointRecord(c.reply), c.text) << c.reply;
  // Bits are written lowest first, so 5 (0101) becomes 1010. Two-bit values also start from the
  // lowest pair: 1B is read as 3, 2, 1 with the zero at the top left out, and C as 0 then 3. A
  // reply without a comma is passed through unchanged, and empty fields add nothing.
  const Case states[] = {
      {"1B,05,,F,9C12", "321,1010,1111,1001,03,1,2,"},
      {"", ""},
      {"3", "3"},
      {",,,,F", "1111,"},
  };
  for (const Case& c : states) EXPECT_EQ(old::DecodeClockState(c.reply), c.text) << c.reply;
}

TEST(AccessCommands, ReadsParseTheReply) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 3);
  D& d = *link.driver.get();
  auto& clock = link.device;
  // One buffer serves all the reads, so a comparison after a success also proves that the call
  // replaced the text left by the one before.
  char text[kOldReadTextSize];

  clock.SetValue("CNDC", "LISTED");
  EXPECT_EQ(d.ReadRegisiterCardList(link.handle, 0, "12345", text), 0);
  EXPECT_STREQ(text, "LISTED");
  // NSPT is the clock's refusal and comes back as code 1, while the parameter errors in the
  // command table give 2.
  clock.SetValue("CNDC", "NSPT");
  EXPECT_EQ(d.ReadRegisiterCardList(link.handle, 1, "12345", text), 1);
  clock.SetValue("CNEB", "RIGHTS");
  EXPECT_EQ(d.ReadTimerAndRight(link.handle, 4, "01", text), 0);
  EXPECT_STREQ(text, "RIGHTS");

  // OVER is a successful read with nothing left to deliver: the code is 0 and the decoded text is
  // 0.
  clock.SetValue("CNGA", "OVER");
  EXPECT_EQ(d.RealReadRecordEx(link.handle, 1, 2, text), 0);
  EXPECT_STREQ(text, "0");
  clock.SetValue("CNGA", "NSPT");
  // Known text put in beforehand shows that a refused read leaves the caller's buffer alone.
  std::strcpy(text, "kept");
  EXPECT_EQ(d.RealReadRecordEx(link.handle, 1, 2, text), 1) << "a refusal is reported";
  EXPECT_STREQ(text, "kept");
  clock.SetValue("CNGB", "3");
  EXPECT_EQ(d.RealReadClockState(link.handle, 0x2A5C, text), 0);
  EXPECT_STREQ(text, "3");
  // The index goes out in the checked form, each byte followed by its complement.
  EXPECT_EQ(Texts(clock).back(), "CNGB2AD55CA3");

  // With no text to set, kind 11 reads instead of writing. 8005 splits into the flag from the top
  // bit and 5 from the rest, the reverse of the packing in the command table; a third field
  // appears when characters follow the four digits.
  clock.SetValue("CNCK", "8005");
  ASSERT_TRUE(d.ClockConfig(link.handle, 11, nullptr, text));
  EXPECT_STREQ(text, "1,5");
  clock.SetValue("CNCK", "8005AB");
  ASSERT_TRUE(d.ClockConfig(link.handle, 11, nullptr, text));
  EXPECT_STREQ(text, "1,5,AB");
  clock.SetValue("CNCD", "4142");
  ASSERT_TRUE(d.ClockConfig(link.handle, 4, nullptr, text));
  EXPECT_STREQ(text, "AB");
  // Three hex digits cannot form whole characters, so the read fails.
  clock.SetValue("CNCD", "414");
  EXPECT_FALSE(d.ClockConfig(link.handle, 4, nullptr, text));

  // The ten card digits are reversed by pairs, and the FF after them does not reach the text.
  clock.SetValue("CRA", "1234567890FF");
  ASSERT_TRUE(d.CheckCardExists(link.handle, 1, "12345", text));
  EXPECT_STREQ(text, "9078563412");

  // The low digit comes first in the text: 21 becomes 01 and then 02, the same form that
  // SetCardParseStyle accepts. A digit that is not hex, as in 2G, makes the read fail.
  clock.SetValue("CNCP", "21");
  ASSERT_TRUE(d.ReadCardParseStyle(link.handle, text));
  EXPECT_STREQ(text, "0102");
  clock.SetValue("CNCP", "2G");
  EXPECT_FALSE(d.ReadCardParseStyle(link.handle, text));

  // The replace swaps all 26 zeros for thirteen hex blanks, so with 4B3536 the reply holds exactly
  // 16 characters. The padding stays in the text that is returned.
  clock.SetValue("CNCC", "4B3536" + std::string(26, '0').replace(0, 26, "20202020202020202020202020"));
  ASSERT_TRUE(d.ReadOEMMachineModel(link.handle, text));
  EXPECT_STREQ(text, "K56             ");
  clock.SetValue("CNCC", "4B35");
  EXPECT_FALSE(d.ReadOEMMachineModel(link.handle, text)) << "shorter than 16 characters";

  // The sector number is part of the command, so the answer is set for CNCK1. In 8128 the top bit
  // is the flag 1 and 28 hex is 10 times 4, which gives 110; the two characters after the digits
  // are copied as they are.
  link.Answer("CNCK1", "8128XY");
  ASSERT_TRUE(d.ReadICSectorParameter(link.handle, 1, text));
  EXPECT_STREQ(text, "110XY");
}

}  // namespace
}  // namespace qv::testing
