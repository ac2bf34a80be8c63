// Time tables against the simulated device, which keeps each table as written.
#include <gtest/gtest.h>

#include <vector>

#include "sim_driver.h"

namespace qv::testing {
namespace {

// Table records are packed: fields are compared as values (unary +), never bound by reference.
class TimeTables : public DriverOnSimDevice {};

// The bytes checked below show the packing, one byte per weekday: flag_a is bit 7, flag_b is bit 6
// and the value is the low four bits. So {1, 0, 3} becomes 0x80 + 3 = 0x83, {0, 1, 15} becomes
// 0x40 + 15 = 0x4F and {1, 1, 0} becomes 0xC0.
TEST_P(TimeTables, WeekPropertyRoundTrip) {
  WeekPropertyEntry week[7] = {};
  week[0] = {1, 0, 3};
  week[1] = {0, 1, 15};
  week[2] = {1, 1, 0};
  week[6] = {0, 0, 4};
  ASSERT_EQ(driver_->SetWeekProperty(week), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x83, 0x4F, 0xC0, 0x00, 0x00, 0x00, 0x04}));

  // Starting from nines makes an entry the driver skips visible: weekday 3 was written as zeros
  // and must come back as zeros, not as 9.
  std::vector<WeekPropertyEntry> back(7, WeekPropertyEntry{9, 9, 9});
  ASSERT_EQ(driver_->ReadWeekProperty(back.data()), 0);
  EXPECT_EQ(+back[0].flag_a, 1);
  EXPECT_EQ(+back[0].value, 3);
  EXPECT_EQ(+back[1].flag_b, 1);
  EXPECT_EQ(+back[1].value, 15);
  EXPECT_EQ(+back[2].flag_a + back[2].flag_b, 2);
  EXPECT_EQ(+back[3].flag_a + back[3].flag_b + back[3].value, 0);
  EXPECT_EQ(+back[6].value, 4);

  // An empty reply must fail with 9, both for the read (0x0105) and for the write (0x0185).
  // ReplyOnce resets the driver's sequence to 0 and arms a single frame, so the call under test
  // has to follow it directly.
  ReplyOnce(0x0105, {});
  EXPECT_EQ(driver_->ReadWeekProperty(back.data()), 9);
  ReplyOnce(0x0185, {});
  EXPECT_EQ(driver_->SetWeekProperty(week), 9);
}

TEST_P(TimeTables, DayPropertyAndTimeGroupsRoundTrip) {
  // A day takes five bytes after the leading count: the four date values as they are, then flags
  // and value packed as for the week. Two days make 1 + 2 * 5 = 11 bytes, and {.., 0, 1, 9} ends
  // in 0x40 + 9 = 0x49.
  DayPropertyEntry days[32] = {};
  days[0] = {{24, 1, 1, 0}, 1, 0, 2};
  days[1] = {{24, 10, 1, 7}, 0, 1, 9};
  ASSERT_EQ(driver_->SetDayProperty(2, days), 0);
  EXPECT_EQ(LastSent(), (Bytes{2, 24, 1, 1, 0, 0x82, 24, 10, 1, 7, 0x49}));
  std::vector<DayPropertyEntry> day_back(32);
  int32_t count = -1;
  ASSERT_EQ(driver_->ReadDayProperty(&count, day_back.data()), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(+day_back[1].values[1], 10);
  EXPECT_EQ(+day_back[1].flag_b, 1);
  EXPECT_EQ(+day_back[1].value, 9);

  // The table is flat with eight entries per group, so entry e of group g sits at g * 8 + e. The
  // count passed to SetTimeGroup is in groups: 2 covers indexes 0 to 15 and sends 1 + 2 * 8 = 17
  // bytes.
  TimeGroupEntry groups[16 * 8] = {};
  for (int i = 0; i < 16; ++i) groups[i] = {static_cast<uint8_t>(i % 2), i};
  ASSERT_EQ(driver_->SetTimeGroup(2, groups), 0);
  const Bytes sent = LastSent();
  ASSERT_EQ(sent.size(), 17u);
  EXPECT_EQ(sent[0], 2);
  EXPECT_EQ(sent[1], 0x80);  // entry 0: not enabled, period 0
  // The enable bit is inverted on the wire: bit 7 set means not enabled. Entry 1 is enabled with
  // period 1, so it travels as plain 0x01, while the disabled entry 0 travels as 0x80.
  EXPECT_EQ(sent[2], 0x01);
  // The sevens are there for the check on index 16: the read has to clear entries behind the two
  // groups that the device returns, not leave the caller's old contents.
  std::vector<TimeGroupEntry> group_back(16 * 8, TimeGroupEntry{7, 7});
  ASSERT_EQ(driver_->ReadTimeGroup(&count, group_back.data()), 0);
  EXPECT_EQ(count, 2);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(+group_back[i].enabled, i % 2) << i;
    EXPECT_EQ(+group_back[i].period, i) << i;
  }
  EXPECT_EQ(+group_back[16].enabled + group_back[16].period, 0);  // a third group stays cleared

  // An entry byte 0x85 reads as not enabled, period 5.
  ReplyOnce(0x0107, Bytes{1, 0x85, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(driver_->ReadTimeGroup(&count, group_back.data()), 0);
  EXPECT_EQ(+group_back[0].enabled, 0);
  EXPECT_EQ(+group_back[0].period, 5);
  // A zero byte is not an unused entry: with bit 7 clear it reads as enabled with period 0.
  EXPECT_EQ(+group_back[1].enabled, 1);
}

TEST_P(TimeTables, TimePeriodEntryLengthFollowsTheReply) {
  // This entry goes out in the long form of ten bytes: four for the times, flag and kind in one
  // byte (0x80 + 33 = 0xA1), the large value with its high byte first (1000 = 0x000003E8) and the
  // extra byte.
  TimePeriodEntry one{8, 30, 12, 0, 1, 33, 0, 1000, 2};
  ASSERT_EQ(driver_->SetTimePeriods(1, &one), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 8, 30, 12, 0, 0xA1, 0x00, 0x00, 0x03, 0xE8, 0x02}));

  std::vector<TimePeriodEntry> table(32);
  int32_t count = -1;
  ASSERT_EQ(driver_->ReadTimePeriods(&count, table.data()), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(+table[0].flag, 1);
  EXPECT_EQ(+table[0].kind, 33);
  EXPECT_EQ(+table[0].large_value, 1000);
  EXPECT_EQ(+table[0].extra, 2);

  // Kinds 1 and 17-19 send a 7-bit small value; other kinds a 0.
  TimePeriodEntry short_ones[3] = {{7, 0, 8, 0, 0, 1, 0xFF, 0, 0}, {9, 0, 10, 0, 1, 18, 5, 0, 0},
                                   {11, 0, 12, 0, 0, 4, 99, 0, 0}};
  // These entries use the short form of six bytes, ending in the small value: 1 + 3 * 6 = 19
  // bytes. Kind 1 has its 0xFF cut to 0x7F, kind 18 with the flag set becomes 0x80 + 18 = 0x92,
  // and the 99 of kind 4 is replaced by 0.
  ASSERT_EQ(driver_->SetTimePeriods(3, short_ones), 0);
  EXPECT_EQ(LastSent(), (Bytes{3, 7, 0, 8, 0, 0x01, 0x7F, 9, 0, 10, 0, 0x92, 5, 11, 0, 12, 0, 0x04, 0}));
  ASSERT_EQ(driver_->ReadTimePeriods(&count, table.data()), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(+table[1].kind, 18);
  EXPECT_EQ(+table[1].flag, 1);
  EXPECT_EQ(+table[1].small_value, 5);
  EXPECT_EQ(+table[2].begin_hour, 11);

  // One count byte and 20 data bytes for two entries give ten bytes each, so the long form applies
  // although the second kind byte is 14, not 33. That entry starts at value 10; its large value is
  // made of 15 to 18 (0x0F101112) and its extra byte is 19.
  Bytes two_long{2};
  for (int i = 0; i < 20; ++i) two_long.push_back(static_cast<uint8_t>(i));
  ReplyOnce(0x0108, two_long);
  ASSERT_EQ(driver_->ReadTimePeriods(&count, table.data()), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(+table[1].begin_hour, 10);
  EXPECT_EQ(+table[1].large_value, 0x0F101112);
  EXPECT_EQ(+table[1].extra, 19);
  EXPECT_EQ(+table[1].small_value, 0);

  // A count of zero is a valid answer, not a failure, and it must wipe the entries left in the
  // table by the reads before.
  ReplyOnce(0x0108, {0});
  ASSERT_EQ(driver_->ReadTimePeriods(&count, table.data()), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(+table[0].kind, 0);  // cleared
}

TEST_P(TimeTables, PricePeriodsRepeatTheCount) {
  PriceSpanTable spans{};
  // The struct order differs from the wire order. On the wire the begin and end times come first,
  // then the kind, the value in four bytes with the high byte first, and the last byte (9 here).
  // Each entry takes ten bytes, so three make 31 with the count.
  for (int i = 0; i < 3; ++i) spans.entries[i] = {static_cast<uint8_t>(i + 1), {}, 250 * (i + 1), 9, {7, 0}, {9, 30}};
  ASSERT_EQ(driver_->SetSpanTimeofPrice(spans, 3), 0);
  const Bytes sent = LastSent();
  ASSERT_EQ(sent.size(), 31u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 11), (Bytes{3, 7, 0, 9, 30, 1, 0, 0, 0, 250, 9}));

  std::vector<PriceSpanEntry> back(12);
  int32_t count = -1;
  ASSERT_EQ(driver_->ReadSpanTimeofPrice(back.data(), &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(+back[2].kind, 3);
  EXPECT_EQ(+back[2].value, 750);
  EXPECT_EQ(+back[2].end[1], 30);

  // The device confirms a price write by sending the count back. Answering 2 to a write of 3, or
  // answering nothing, must give 9 even though the reply frame itself is well formed.
  ReplyOnce(0x0188, {2});
  EXPECT_EQ(driver_->SetSpanTimeofPrice(spans, 3), 9);
  ReplyOnce(0x0188, {});
  EXPECT_EQ(driver_->CmdSetSpanTimeofPrice(spans.entries, 3), 9);
}

// Week and day values above 15 and time-group periods above 127 would set the entries' flag
// bits: refused, nothing sent. The highest values that fit go out unchanged.
TEST_P(TimeTables, ValuesThatWouldSpillIntoTheFlagBitsAreRefused) {
  WeekPropertyEntry week[7] = {};
  DayPropertyEntry days[32] = {};
  TimeGroupEntry groups[16 * 8] = {};
  for (int32_t value : {16, 20, -1}) {
    // The bad value sits in the last entry that would be sent, so a check that stops early would
    // miss it. The same holds for days[1] with a count of 2 and groups[15] with two groups.
    week[6].value = value;
    EXPECT_EQ(driver_->SetWeekProperty(week), 12) << value;
    days[1].value = value;
    EXPECT_EQ(driver_->SetDayProperty(2, days), 12) << value;
  }
  for (int32_t period : {128, 200, -1}) {
    groups[15].period = period;
    EXPECT_EQ(driver_->SetTimeGroup(2, groups), 12) << period;
  }
  // The zero also shows that binding the transport and setting the clock ID in the fixture cause
  // no requests of their own.
  EXPECT_EQ(RequestCount(), 0u);

  // Past the count the entries are not sent, so they are not looked at.
  EXPECT_EQ(driver_->SetDayProperty(1, days), 0);
  // After the loops groups[15] still holds period -1. One group covers indexes 0 to 7, so the call
  // must succeed; two groups would be refused.
  EXPECT_EQ(driver_->SetTimeGroup(1, groups), 0);
  week[6] = {1, 1, 15};
  ASSERT_EQ(driver_->SetWeekProperty(week), 0);
  // Both flags and the highest value fill the byte as 0x80 + 0x40 + 15 = 0xCF, with bits 4 and 5
  // left clear.
  EXPECT_EQ(LastSent()[6], 0xCF);
  groups[15] = {1, 127};
  ASSERT_EQ(driver_->SetTimeGroup(2, groups), 0);
  // Index 16 is entry 15 behind the count byte. Enabled leaves bit 7 clear, so period 127 appears
  // as 0x7F.
  EXPECT_EQ(LastSent()[16], 0x7F);
}

TEST_P(TimeTables, CountsPastTheTablesAreRefusedWithoutTraffic) {
  // The vectors are one row or group larger than the limits of 32 days, 16 groups and 32 periods,
  // so the refusal comes from the count and not from a short buffer. Negative counts and a null
  // table with a count of 1 get the same result, 12.
  std::vector<DayPropertyEntry> days(33);
  std::vector<TimeGroupEntry> groups(17 * 8);
  std::vector<TimePeriodEntry> periods(33);
  PriceSpanTable spans{};
  const int32_t results[] = {
      driver_->SetDayProperty(33, days.data()),     driver_->SetDayProperty(-1, days.data()),
      driver_->SetTimeGroup(17, groups.data()),     driver_->SetTimePeriods(33, periods.data()),
      driver_->SetSpanTimeofPrice(spans, 13),       driver_->SetTimePeriods(1, nullptr),
  };
  for (int32_t r : results) EXPECT_EQ(r, 12);
  EXPECT_EQ(RequestCount(), 0u);
}

// Replies that announce more entries than a table holds fill the table and no further (the
// tables here are exactly their documented size, so an overrun is an ASan error).
TEST_P(TimeTables, OversizedCountsNeverOverrunTheTables) {
  // The reply announces 255 entries and fills the rest with 0x81, which reads differently per
  // table: a day has flag_a set and value 1, a group entry is disabled with period 1. With 9 bytes
  // of framing the 1000 bytes still fit the 1024-byte datagram limit.
  Bytes full(1000, 0x81);
  full[0] = 0xFF;
  int32_t count = 0;

  ReplyOnce(0x0106, full);
  std::vector<DayPropertyEntry> days(32);
  ASSERT_EQ(driver_->ReadDayProperty(&count, days.data()), 0);
  EXPECT_EQ(count, 32);
  EXPECT_EQ(+days[31].flag_a, 1);

  ReplyOnce(0x0107, full);
  std::vector<TimeGroupEntry> groups(16 * 8);
  ASSERT_EQ(driver_->ReadTimeGroup(&count, groups.data()), 0);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(+groups[127].period, 1);

  ReplyOnce(0x0108, full);
  std::vector<TimePeriodEntry> periods(32);
  ASSERT_EQ(driver_->ReadTimePeriods(&count, periods.data()), 0);
  EXPECT_EQ(count, 32);

  ReplyOnce(0x0108, full);
  std::vector<PriceSpanEntry> spans(12);
  ASSERT_EQ(driver_->ReadSpanTimeofPrice(spans.data(), &count), 0);
  EXPECT_EQ(count, 12);
  // The price kind has its byte to itself, so 0x81 comes back whole instead of being split into a
  // flag and a kind.
  EXPECT_EQ(+spans[11].kind, 0x81);

  // Announced but not sent: the missing entries read as zero.
  ReplyOnce(0x0106, {0xFF, 1, 2, 3, 4, 0x85});
  ASSERT_EQ(driver_->ReadDayProperty(&count, days.data()), 0);
  // The vector still holds 0x81 data from the first read, so the zero in the second day proves
  // that the driver cleared it. The first day is complete in the reply, and its last byte 0x85
  // gives value 5.
  EXPECT_EQ(+days[0].value, 5);
  EXPECT_EQ(+days[1].values[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Links, TimeTables, ::testing::Values(Link::kUdp), LinkName);

}  // namespace
}  // namespace qv::testing
