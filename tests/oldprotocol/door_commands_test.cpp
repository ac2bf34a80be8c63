// The door commands against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include <vector>

#include "clock_link.h"
#include "oldprotocol/door_periods.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;
using P = TOldDoorPeriod;

// Hours, minutes and flags go out as two digits each, so this period reads 0830174503 on the wire.
const std::vector<P> kMorning = {{8, 30, 17, 45, 3}};
// Hour 24 and minute 60 are accepted, while 25 and 61 below are refused. Of flags 0x1F3 just the
// low byte reaches the wire, as F3.
const std::vector<P> kTwo = {{0, 0, 24, 60, 0x1F3}, {7, 5, 9, 0, 0xAB}};
// Flags 16 need a second hex digit: the cipher and CO alarm calls refuse them, while the holiday
// periods send them as 10.
const std::vector<P> kFlags16 = {{8, 30, 17, 45, 16}};
const std::vector<P> kMinute61 = {{8, 61, 17, 45, 0}};
const std::vector<P> kHour25 = {{25, 0, 17, 45, 0}};
const std::string k40F(40, 'F');

// The calls take the highest valid index, not the length: one period gives 0, and an empty vector
// would give -1, as in the cleared alert.
int32_t Last(const std::vector<P>& v) { return static_cast<int32_t>(v.size()) - 1; }

// Each row holds a name, the device class, the call, the command texts expected in order and the
// expected result; a refused call expects no command at all. Holiday text loses its separators, is
// filled with F to 80 characters and goes out in halves of 40: the 12 digits of 0101,0501;1001
// leave 28 F in CIP0 and 40 in CIP1. For class 1 the lock time is cut to its low byte, so 0x105
// goes as 005.
TEST(DoorCommands, PeriodTablesOnTheWire) {
  RunCommandCases({
      {"weekday 1 is J", 3, [](D& d, OldHandle h) { return d.SetInOutRight(h, 1, kMorning.data(), 0, 1); },
       {"CIJ0830174503"}, true},
      {"weekday 2 is D, flags above 15 as two hex digits", 3,
       [](D& d, OldHandle h) { return d.SetInOutRight(h, 2, kTwo.data(), Last(kTwo), 2); },
       {"CID00002460F307050900AB"}, true},
      {"weekday 7 is I", 3, [](D& d, OldHandle h) { return d.SetInOutRight(h, 7, kMorning.data(), 0, 1); },
       {"CII0830174503"}, true},
      {"weekday 8", 3, [](D& d, OldHandle h) { return d.SetInOutRight(h, 8, kMorning.data(), 0, 1); }, {}, false},
      {"weekday 0", 3, [](D& d, OldHandle h) { return d.SetInOutRight(h, 0, kMorning.data(), 0, 1); }, {}, false},
      {"cipher", 3, [](D& d, OldHandle h) { return d.SetCipherSlice(h, kMorning.data(), 0, 1); },
       {"CIK0830174503"}, true},
      {"cipher flags 16", 3, [](D& d, OldHandle h) { return d.SetCipherSlice(h, kFlags16.data(), 0, 1); }, {},
       false},
      {"alert cleared", 3, [](D& d, OldHandle h) { return d.SetAlertSlice(h, nullptr, -1, 0); }, {"CIL" + k40F},
       true},
      {"button", 3, [](D& d, OldHandle h) { return d.SetButtonSlice(h, kMorning.data(), 0, 1); }, {"CIM0830174503"},
       true},
      {"constant open", 3, [](D& d, OldHandle h) { return d.SetConstOpenSlice(h, kMorning.data(), 0, 1); },
       {"CIN0830174503"}, true},
      {"CO alarm flags 16", 3, [](D& d, OldHandle h) { return d.SetCOAlertSlice(h, kFlags16.data(), 0, 1); }, {},
       false},
      {"holiday periods take flags above 15", 3,
       [](D& d, OldHandle h) { return d.SetHolidaySlice(h, kFlags16.data(), 0, 1); }, {"CIQ0830174510"}, true},
      {"super-user password periods", 3,
       [](D& d, OldHandle h) { return d.SetSuperUserPwdSlice(h, kMorning.data(), 0, 1); }, {"CIT0830174503"}, true},
      {"minute 61", 3, [](D& d, OldHandle h) { return d.SetButtonSlice(h, kMinute61.data(), 0, 1); }, {}, false},
      {"hour 25", 3, [](D& d, OldHandle h) { return d.SetButtonSlice(h, kHour25.data(), 0, 1); }, {}, false},
      {"kind 8", 3, [](D& d, OldHandle h) { return d.SetDoorGuardPeriods(h, 8, kMorning.data(), 0, 1, 0); }, {},
       false},
      {"count beyond the array", 3, [](D& d, OldHandle h) { return d.SetButtonSlice(h, kMorning.data(), 0, 2); }, {},
       false},
      {"negative count", 3, [](D& d, OldHandle h) { return d.SetButtonSlice(h, kMorning.data(), 0, -1); }, {},
       false},
      {"periods missing", 3, [](D& d, OldHandle h) { return d.SetButtonSlice(h, nullptr, 0, 1); }, {}, false},
      {"holidays in two halves", 3, [](D& d, OldHandle h) { return d.SetHoliday(h, "0101,0501;1001"); },
       {"CIP0010105011001" + std::string(28, 'F'), "CIP1" + k40F}, true},
      {"holiday characters past 80 ignored", 3,
       [](D& d, OldHandle h) { return d.SetHoliday(h, std::string(90, '1').c_str()); },
       {"CIP0" + std::string(40, '1'), "CIP1" + std::string(40, '1')}, true},
      {"lock time, class 1", 1, [](D& d, OldHandle h) { return d.SetLockOpenTimeLen(h, 0x105); }, {"CW005"}, true},
      {"lock time, class 2", 2, [](D& d, OldHandle h) { return d.SetLockOpenTimeLen(h, 7); }, {"CI807"}, true},
      {"lock time of three digits, class 3", 3, [](D& d, OldHandle h) { return d.SetLockOpenTimeLen(h, 100); }, {},
       false},
      {"door-open alarm 5 goes as 1", 3, [](D& d, OldHandle h) { return d.SetDoorOpenTimeoutAlarmState(h, 5); },
       {"CI91"}, true},
      {"door-open alarm off", 3, [](D& d, OldHandle h) { return d.SetDoorOpenTimeoutAlarmState(h, 0); }, {"CI90"},
       true},
      {"open the door", 3, [](D& d, OldHandle h) { return d.ControlOpenDoor(h); }, {"CQ"}, true},
  });
}

// The halves are separate commands, so a refused CIP0 has to end the call before CIP1 goes out.
// The four digits of 0101 take 36 F to fill the 40 characters, and the NSPT answer stays readable
// as the slot's error code.
TEST(DoorCommands, HolidayStopsWhenTheFirstHalfIsRefused) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  link.Answer("CIP0", "NSPT");
  EXPECT_FALSE(link.driver->SetHoliday(link.handle, "0101"));
  EXPECT_EQ(Texts(link.device), std::vector<std::string>{"CIP00101" + std::string(36, 'F')});
  EXPECT_EQ(link.driver->GetSlotErrCode(link.slot()), kOldNotSupported);
}

// The class decides how the reply to CI8 is read: 1E is hex for 30 in class 2, 30 is decimal in
// class 3, and class 1 reports 0 although the device holds 30. A reply that is no number still
// returns true, with 0.
TEST(DoorCommands, ReadsByClass) {
  struct Case {
    const char* name;
    int32_t device_class;
    const char* reply;
    bool ok;
    int32_t time;
  };
  const Case cases[] = {
      {"class 2 reads hex", 2, "1E", true, 30},   {"class 3 reads decimal", 3, "30", true, 30},
      {"class 1 reads 0", 1, "30", true, 0},      {"not a number", 3, "3X", true, 0},
      {"refused", 3, "NSPT", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    Identify(link, c.device_class);
    link.device.SetValue("CI8", c.reply);
    // Starts at -1 so that a 0 written by the driver can be told from a variable left alone; the
    // refused read must write 0 too.
    int32_t time = -1;
    EXPECT_EQ(link.driver->ReadLockOpenTimeLen(link.handle, &time), c.ok);
    EXPECT_EQ(time, c.time);
  }
}

// A CI7 read also settles what IsCommandSupported returns for feature 2: 0 after the failed read,
// 1 after the successful one. On failure ReadCI7Value leaves the caller's variable alone, but
// ReadDoorOpenState sets it to 0.
TEST(DoorCommands, CI7RecordsItsFeatureAndDoorStateReads) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 3);
  D& d = *link.driver.get();
  int32_t value = -1;
  EXPECT_FALSE(d.ReadCI7Value(link.handle, &value));
  EXPECT_EQ(value, -1) << "left as it was";
  EXPECT_EQ(d.IsCommandSupported(link.handle, 2), 0);

  // A second link with its own driver, so the 0 recorded for feature 2 above cannot influence this
  // read.
  ClockLink fresh(Wire::kUdp);
  ASSERT_TRUE(fresh.ready());
  fresh.device.SetValue("CI7", "12");
  EXPECT_TRUE(fresh.driver->ReadCI7Value(fresh.handle, &value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(fresh.driver->IsCommandSupported(fresh.handle, 2), 1);

  int32_t state = -1;
  link.device.SetValue("CI9", "1");
  EXPECT_TRUE(d.ReadDoorOpenState(link.handle, &state));
  EXPECT_EQ(state, 1);
  link.device.SetValue("CI9", "NSPT");
  EXPECT_FALSE(d.ReadDoorOpenState(link.handle, &state));
  EXPECT_EQ(state, 0);
}

}  // namespace
}  // namespace qv::testing
