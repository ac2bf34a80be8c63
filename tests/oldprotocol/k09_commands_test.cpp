// The K09 period, allowance and holiday commands against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include "clock_link.h"
#include "oldprotocol/terminal_texts.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Pins the K09 commands in both directions. The first test runs a table in which a row gives a
// driver call, the exact command texts the clock must receive and the call's result. The second
// plants values in the clock under a command's text and checks how the reads split and convert
// them, so one text such as CY305 ties the write and the read of a setting together.
TEST(K09Commands, CommandsOnTheWire) {
  // Numbers go out as fixed-width hex: the limits 500 and 70000 of number 1 become 01, 01F4 and
  // 011170 behind CY306. A value too wide for its field is refused before anything is sent, hence
  // the empty command lists.
  RunCommandCases({
      {"clock periods", 3, [](D& d, OldHandle h) { return d.SetClockTimePeriodsK09(h, "08001200", "13001800"); },
       {"CY3050800120013001800"}, true},
      {"clock periods of lines", 3,
       [](D& d, OldHandle h) { return d.SetClockTimePeriodsK09Ex(h, "08001200\r\n13001800\r\n"); },
       {"CY3050800120013001800"}, true},
      {"clock periods cleared", 3, [](D& d, OldHandle h) { return d.ClearClockTimePeriodsK09(h); },
       {"CY305FFFFFFFF"}, true},
      {"charge money", 3, [](D& d, OldHandle h) { return d.SetAllowChargeMoneyK09(h, 1, 0xABC, 0xFFFF); },
       {"CY30800010ABCFFFF"}, true},
      {"charge money above 16 bits", 3, [](D& d, OldHandle h) { return d.SetAllowChargeMoneyK09(h, 1, 2, 0x10000); },
       {}, false},
      {"charge periods", 3, [](D& d, OldHandle h) { return d.SetAllowChargePeriodsK09(h, "A", "B", "C"); },
       {"CY309ABC"}, true},
      {"charge periods cleared", 3, [](D& d, OldHandle h) { return d.ClearAllowChargePeriodsK09(h); },
       {"CY309" + std::string(24, 'F')}, true},
      {"upper limit", 3, [](D& d, OldHandle h) { return d.SetAllowChargeUpperLimitK09(h, 1, 500, 70000); },
       {"CY3060101F4011170"}, true},
      {"upper limit above 24 bits", 3,
       [](D& d, OldHandle h) { return d.SetAllowChargeUpperLimitK09(h, 1, 500, 0x1000000); }, {}, false},
      {"holiday table", 3, [](D& d, OldHandle h) { return d.SetHolidaytable(h, "0101"); }, {"CY3040101"}, true},
      {"holiday table too long for a command", 3,
       [](D& d, OldHandle h) { return d.SetHolidaytable(h, std::string(3000, '1').c_str()); }, {}, false},
      {"invalid handle", 3, [](D& d, OldHandle) { return d.ClearClockTimePeriodsK09(-1); }, {}, false},
  });
}

TEST(K09Commands, ReadsParseTheReply) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  auto& clock = link.device;
  char out1[kOldK09TextSize], out2[kOldK09TextSize], out3[kOldK09TextSize];

  clock.SetValue("CY305", "0800120013001800");
  ASSERT_TRUE(d.ReadClockTimePeriodsK09(link.handle, out1, out2));
  EXPECT_STREQ(out1, "08001200");
  EXPECT_STREQ(out2, "13001800");
  // A period of eight F's reads as an empty text, and the 0800 behind the two periods is not
  // looked at.
  clock.SetValue("CY305", std::string(16, 'F') + "0800");
  ASSERT_TRUE(d.ReadClockTimePeriodsK09(link.handle, out1, out2));
  EXPECT_STREQ(out1, "");
  EXPECT_STREQ(out2, "");
  // The cleared second piece still yields its own line break, so a period's place in the list is
  // kept.
  clock.SetValue("CY305", "08001200FFFFFFFF1300");
  ASSERT_TRUE(d.ReadClockTimePeriodsK09Ex(link.handle, out1));
  EXPECT_STREQ(out1, "08001200\r\n\r\n") << "two whole pieces, the last four characters ignored";

  int32_t a = -1, b = -1, c = -1;
  clock.SetValue("CY308", "00010ABCFFFF");
  ASSERT_TRUE(d.ReadAllowChargeMoneyK09(link.handle, &a, &b, &c));
  EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({1, 0xABC, 0xFFFF}));
  // One field that is not hex fails the whole read, even with good fields on both sides of it.
  clock.SetValue("CY308", "0001ZZZZFFFF");
  EXPECT_FALSE(d.ReadAllowChargeMoneyK09(link.handle, &a, &b, &c));

  clock.SetValue("CY309", "111111112222222233333333");
  ASSERT_TRUE(d.ReadAllowChargePeriodsK09(link.handle, out1, out2, out3));
  EXPECT_STREQ(out3, "33333333");

  // Nothing is planted here: the read gets back what the write stored in the clock. The number 2
  // is part of the read command, as the closing 02 shows.
  ASSERT_TRUE(d.SetAllowChargeUpperLimitK09(link.handle, 2, 500, 70000));
  ASSERT_TRUE(d.ReadAllowChargeUpperLimitK09(link.handle, 2, &a, &b));
  EXPECT_EQ(a, 500);
  EXPECT_EQ(b, 70000);
  EXPECT_EQ(Texts(clock).back(), "CY30602");

  const char* table = nullptr;
  clock.SetValue("CY304", "0101");
  ASSERT_TRUE(d.Readholidaytabale(link.handle, &table));
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table, "0101");
}

}  // namespace
}  // namespace qv::testing
