// Record totals, the card interval, clocking periods and the bell schedule against the
// simulated clock, whose periods and bell table live in its memory.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "clock_link.h"
#include "oldprotocol/clocking_records.h"
#include "oldprotocol/service_replies.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Checks the clocking commands at three levels: the text sent, the effect on the simulated clock's
// memory or EEPROM, and what a read makes of those bytes. The first test covers wire forms and
// argument limits in a table. The round-trip tests write through the driver, inspect the stored
// bytes and read them back, while others place bytes or replies directly to reach invalid entries
// and refusals. Clearing comes before writing for both periods and bells, since set commands add
// entries to what the clock already holds.
TEST(ClockingCommands, CommandsOnTheWire) {
  // These are static so that the lambdas in the table can use them without a capture.
  static char text[kOldClockingTextSize];
  static const char* handed = nullptr;
  // The interval is sent in quarter seconds and must fit one byte: 2.0 gives 8, 10.1 gives 40.4
  // cut to 40, 63.75 gives 255, and 64.0 would give 256. Period texts are brought to four
  // characters, so "830" gets a leading blank and "173059" loses its end; that command is sent,
  // but the clock refuses it. SetClockerTimeEx clears with "CI3" before it adds periods of eight
  // characters, and checks the length first, so twelve characters do not clear anything.
  RunCommandCases({
      {"record total", 3, [](D& d, OldHandle h) { int32_t n; return d.ReadClockRecordTotal(h, &n); }, {"CI01"},
       true},
      {"interval 2 s", 3, [](D& d, OldHandle h) { return d.SetCardTimeInterval(h, 2.0); }, {"CH78"}, true},
      {"interval cut toward zero", 2, [](D& d, OldHandle h) { return d.SetCardTimeInterval(h, 10.1); }, {"CH740"},
       true},
      {"largest interval", 3, [](D& d, OldHandle h) { return d.SetCardTimeInterval(h, 63.75); }, {"CH7255"}, true},
      {"interval beyond one byte", 3, [](D& d, OldHandle h) { return d.SetCardTimeInterval(h, 64.0); }, {}, false},
      {"negative interval", 3, [](D& d, OldHandle h) { return d.SetCardTimeInterval(h, -0.5); }, {}, false},
      {"interval on class 1", 1, [](D& d, OldHandle h) { return d.SetCardTimeInterval(h, 1.0); }, {}, false},
      {"whole-time clocking", 3, [](D& d, OldHandle h) { return d.SetWholeTimeClock(h); }, {"CI3"}, true},
      {"period", 3, [](D& d, OldHandle h) { return d.SetClockerTime(h, "0830", "1730"); }, {"CI408301730"}, true},
      {"period texts padded and cut", 3, [](D& d, OldHandle h) { return d.SetClockerTime(h, "830", "173059"); },
       {"CI4 8301730"}, false},
      {"period with its third text", 3,
       [](D& d, OldHandle h) { return d.SetClockerTimeFor2(h, "0830", "1730", "01"); }, {"CI40830173001"}, true},
      {"periods as one text", 3, [](D& d, OldHandle h) { return d.SetClockerTimeEx(h, "0830120013001730"); },
       {"CI3", "CI408301200", "CI413001730"}, true},
      {"no periods", 3, [](D& d, OldHandle h) { return d.SetClockerTimeEx(h, ""); }, {"CI3"}, true},
      {"periods of 12 characters", 3, [](D& d, OldHandle h) { return d.SetClockerTimeEx(h, "083012001300"); }, {},
       false},
      {"period read", 3, [](D& d, OldHandle h) { return d.ReadClockerTimeEx(h, text) == 0; }, {"C03001300"}, true},
      {"period read with third texts", 3, [](D& d, OldHandle h) { return d.ReadClockerTimeFor2(h, &handed); },
       {"CI466666666"}, true},
      {"repeat clocking", 2, [](D& d, OldHandle h) { return d.SetRepeatClockerTime(h, 5); }, {"CI505"}, true},
      {"repeat clocking on class 1", 1, [](D& d, OldHandle h) { return d.SetRepeatClockerTime(h, 5); }, {}, false},
      {"negative repeat clocking", 3, [](D& d, OldHandle h) { return d.SetRepeatClockerTime(h, -1); }, {}, false},
      {"clear the bell", 3, [](D& d, OldHandle h) { return d.ClearRing(h); }, {"CI1"}, true},
      {"bell entry", 3, [](D& d, OldHandle h) { return d.SetRing(h, 8, 30, 1, 5); }, {"CI208300105"}, true},
      {"bell value of three digits", 3, [](D& d, OldHandle h) { return d.SetRing(h, 100, 30, 1, 5); }, {}, false},
      {"bell length of three digits", 3, [](D& d, OldHandle h) { return d.SetRing(h, 8, 30, 1, 100); }, {}, false},
  });
}

TEST(ClockingCommands, PeriodsRoundTripThroughTheClocksMemory) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  ASSERT_TRUE(d.SetClockerTimeEx(link.handle, "0830120013001730"));
  // Each pair of digits is stored as one byte with the same hex digits, so 0830 becomes 0x08 0x30
  // and a period takes four bytes.
  EXPECT_EQ(link.device.Memory(0x1300, 8), (Bytes{0x08, 0x30, 0x12, 0x00, 0x13, 0x00, 0x17, 0x30}));

  char text[kOldClockingTextSize] = {};
  // The result is the number of periods found, not a success flag; 0 means none.
  EXPECT_EQ(d.ReadClockerTimeEx(link.handle, text), 2);
  EXPECT_STREQ(text, "0830120013001730");

  std::array<TOldClockingPeriod, kOldClockingPeriodCount> periods{};
  // This read fills an array of period structures through a char pointer, so the caller must
  // provide room for all kOldClockingPeriodCount of them.
  EXPECT_EQ(d.ReadClockerTime(link.handle, reinterpret_cast<char*>(periods.data()), 0), 2);
  EXPECT_STREQ(periods[1].start, "1300");
  EXPECT_STREQ(periods[1].end, "1730");

  // Whole-time clocking removes the periods, after which the read returns 0 and overwrites the old
  // text with an empty one.
  ASSERT_TRUE(d.SetWholeTimeClock(link.handle));
  EXPECT_EQ(d.ReadClockerTimeEx(link.handle, text), 0);
  EXPECT_STREQ(text, "");
}

TEST(ClockingCommands, EmptyPeriodsAreLeftOut) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // Of the four periods, the second starts at 25:00 and the fourth at 30:00, which are no times of
  // day. Both are skipped and the third moves up behind the first, so a position in the text is
  // not the position in the clock.
  link.device.SetMemory(0x1300, Bytes{0x08, 0x00, 0x12, 0x00, 0x25, 0x00, 0x00, 0x00, 0x12, 0x30, 0x13, 0x30,
                                      0x30, 0x00, 0x00, 0x00});
  char text[kOldClockingTextSize] = {};
  EXPECT_EQ(link.driver->ReadClockerTimeEx(link.handle, text), 2);
  EXPECT_STREQ(text, "0800120012301330");

  // Four periods of eight digits need 32 characters. With 30 the reply is not read in part but
  // counts as no periods.
  link.Answer("C03", std::string(30, '0'));
  EXPECT_EQ(link.driver->ReadClockerTimeEx(link.handle, text), 0) << "a reply of another length";
}

// Each period is returned as ten characters, start, end and third text, and the one set last comes
// first. In the device's form the third texts stand apart from the times: the period at the front
// of part A takes its "09" from the last of the four groups of six in part B.
TEST(ClockingCommands, PeriodsWithThirdTextsComeLastFirst) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  ASSERT_TRUE(d.SetClockerTimeFor2(link.handle, "0830", "1200", "01"));
  ASSERT_TRUE(d.SetClockerTimeFor2(link.handle, "1300", "1730", "02"));
  const char* text = nullptr;
  ASSERT_TRUE(d.ReadClockerTimeFor2(link.handle, &text));
  EXPECT_STREQ(text, "1300173002" "0830120001");

  // The device's form: part A of 32 characters with "FF" for the empty periods, part B of 24.
  EXPECT_EQ(old::ReorderClockerTimeFor2("07000800FFFFFFFFFFFFFFFFFFFFFFFF" "AAAAAABBBBBBCCCCCC09CCCC"), "0700080009");
  // A text too short to hold both parts gives an empty result.
  EXPECT_EQ(old::ReorderClockerTimeFor2("0700"), "");
}

TEST(ClockingCommands, PeriodSettingStopsAtARefusedPeriod) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // The clock keeps four periods: the fifth is refused, and so is the whole setting.
  EXPECT_FALSE(link.driver->SetClockerTimeEx(link.handle, "0100020003000400050006000700080009001000"));
  // One clearing and five periods were sent. The four accepted periods are not taken back when the
  // fifth is refused, so a false result can leave a changed clock.
  EXPECT_EQ(Texts(link.device).size(), 6u);
  // Now the clearing itself is refused. Only that command is added to the six before it, since
  // periods must not be added to a table that was not cleared.
  link.Answer("CI3", "NSPT");
  EXPECT_FALSE(link.driver->SetClockerTimeEx(link.handle, "01000200"));
  EXPECT_EQ(Texts(link.device).size(), 7u) << "no period after a refused clearing";
}

TEST(ClockingCommands, RecordTotalsRecordTheirFeatures) {
  struct Case {
    const char* name;
    const char* total;  // "CI01" answer (nullptr: the clock's record count, 3)
    const char* max;
    bool ok, max_ok;
    int32_t value, max_value;
    int32_t feature0, feature1;
  };
  // An answer that is not a number still counts as an answer: the read succeeds with 0 and the
  // total's feature is recorded as supported. The maximum is stricter, because a value of 0
  // records feature 1 as unsupported although the read succeeds. After a refusal both outputs keep
  // their -1.
  const Case cases[] = {
      {"counts", nullptr, "30000", true, true, 3, 30000, 1, 1},
      {"no maximum", nullptr, "0", true, true, 3, 0, 1, 0},
      {"not numbers", "1X", "X", true, true, 0, 0, 1, 0},
      {"refused", "NSPT", "NSPT", false, false, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    Identify(link, 3);
    for (int i = 0; i < 3; ++i) link.device.AddRecord(Bytes{1});
    // Without a canned answer the clock replies with its own count, the three records added above.
    if (c.total != nullptr) link.Answer("CI01", c.total);
    link.device.SetValue("CI02", c.max);
    int32_t total = -1, max = -1;
    EXPECT_EQ(link.driver->ReadClockRecordTotal(link.handle, &total), c.ok);
    EXPECT_EQ(total, c.value);
    EXPECT_EQ(link.driver->ReadMaxClockRecordTotal(link.handle, &max), c.max_ok);
    EXPECT_EQ(max, c.max_value);
    EXPECT_EQ(link.driver->IsCommandSupported(link.handle, 0), c.feature0);
    EXPECT_EQ(link.driver->IsCommandSupported(link.handle, 1), c.feature1);
  }
}

TEST(ClockingCommands, IntervalAndRepeatClockingRead) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 3);
  D& d = *link.driver.get();
  double interval = -1;
  // 2.25 seconds is 9 quarters and 10.0 is 40, so the pair covers a reply of one digit and one of
  // two.
  ASSERT_TRUE(d.SetCardTimeInterval(link.handle, 2.25));
  ASSERT_TRUE(d.ReadCardTimeInterval(link.handle, &interval));
  EXPECT_DOUBLE_EQ(interval, 2.25);
  ASSERT_TRUE(d.SetCardTimeInterval(link.handle, 10.0));
  ASSERT_TRUE(d.ReadCardTimeInterval(link.handle, &interval));
  EXPECT_DOUBLE_EQ(interval, 10.0) << "more than one digit";
  // A reply that is not a number reads as an interval of 0 and still succeeds.
  link.device.SetValue("CH7", "X");
  ASSERT_TRUE(d.ReadCardTimeInterval(link.handle, &interval));
  EXPECT_DOUBLE_EQ(interval, 0.0);

  int32_t minutes = -1;
  // The minutes are in hex: 1E is 30.
  link.device.SetValue("CI5", "1E");
  ASSERT_TRUE(d.ReadRepeatClockerTime(link.handle, &minutes));
  EXPECT_EQ(minutes, 30);
  link.device.SetValue("CI5", "NSPT");
  EXPECT_FALSE(d.ReadRepeatClockerTime(link.handle, &minutes));
}

TEST(ClockingCommands, BellRoundTripThroughTheEepromTable) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  std::array<TOldBellEntry, kOldBellEntryCount> entries{};
  // An entry with length 0 ends its block, so an untouched table yields no entries.
  EXPECT_EQ(d.ReadRing(link.handle, entries.data(), 0), 0) << "every block begins with a length of 0";
  ASSERT_TRUE(d.ClearRing(link.handle));
  // Five entries are one more than a block of 16 bytes holds at four bytes each, so the last has
  // to be read from the second block.
  for (uint8_t i = 0; i < 5; ++i) ASSERT_TRUE(d.SetRing(link.handle, static_cast<uint8_t>(7 + i), 30, i, 10 + i));
  // The bytes are third value, minute, hour and length. The first three keep their decimal digits
  // as hex digits, so minute 30 is 0x30, while the length is plain binary.
  EXPECT_EQ(link.device.Eeprom(0x180, 4), (Bytes{0x00, 0x30, 0x07, 10}));
  ASSERT_EQ(d.ReadRing(link.handle, entries.data(), 0), 5);
  EXPECT_EQ(entries[4].hour, 11);
  EXPECT_EQ(entries[4].minute, 30);
  EXPECT_EQ(entries[4].third, 4);
  EXPECT_EQ(entries[4].ring_length, 14);
  EXPECT_EQ(d.IsCommandSupported(link.handle, 26), 1);
}

// An invalid entry ends only its own block, and reading continues with the next one.
TEST(ClockingCommands, BellEntriesEndTheirBlockAtTheFirstInvalidOne) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // Block 0: a valid entry, one of hour 25, one that is not read; block 1: minute 61, then
  // nothing; block 2: a valid entry.
  link.device.SetEeprom(0x180, Bytes{0x01, 0x15, 0x08, 3, 0x00, 0x00, 0x25, 3, 0x00, 0x00, 0x09, 3});
  link.device.SetEeprom(0x190, Bytes{0x00, 0x61, 0x08, 3});
  // These are the largest values still accepted: third value 99, minute 60 and hour 24. Together
  // with minute 61 and hour 25 above they fix both limits.
  link.device.SetEeprom(0x1A0, Bytes{0x99, 0x60, 0x24, 99});
  std::array<TOldBellEntry, kOldBellEntryCount> entries{};
  ASSERT_EQ(link.driver->ReadRing(link.handle, entries.data(), 0), 2);
  EXPECT_EQ(entries[0].third, 1);
  EXPECT_EQ(entries[0].minute, 15);
  // The second result comes from block 2, because block 1 gave nothing and leaves no gap in the
  // array.
  EXPECT_EQ(entries[1].hour, 24);
  EXPECT_EQ(entries[1].third, 99);
}

TEST(ClockingCommands, BellReadFailures) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  std::array<TOldBellEntry, kOldBellEntryCount> entries{};
  link.Answer("C020180", "NSPT");
  // If the first block fails there is nothing to return, and the result is -1 rather than 0, which
  // would mean an empty table.
  EXPECT_EQ(link.driver->ReadRing(link.handle, entries.data(), 0), -1);
  EXPECT_EQ(Texts(link.device).size(), 1u) << "the reading stops at the failed block";

  ClockLink later(Wire::kUdp);
  ASSERT_TRUE(later.ready());
  later.device.SetEeprom(0x180, Bytes{0x00, 0x00, 0x08, 3});
  later.Answer("C020190", "ERROR");
  // If a later block fails, the entries already read are kept and counted, so a positive result
  // does not prove that the whole table was read.
  EXPECT_EQ(later.driver->ReadRing(later.handle, entries.data(), 0), 1);
  EXPECT_EQ(Texts(later.device).size(), 2u);

  ClockLink refused(Wire::kUdp);
  ASSERT_TRUE(refused.ready());
  Identify(refused, 3);
  // Clearing and reading share feature 26, so a refused clearing also marks the bell table as
  // unsupported.
  refused.Answer("CI1", "NSPT");
  EXPECT_FALSE(refused.driver->ClearRing(refused.handle));
  EXPECT_EQ(refused.driver->IsCommandSupported(refused.handle, 26), 0);
}

}  // namespace
}  // namespace qv::testing
