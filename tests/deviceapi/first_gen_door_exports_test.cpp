// The first-generation door, time-period, bell, lamp and consumption exports: every export for an
// unknown handle, an old-protocol clock on a pseudo-terminal and a current-protocol device on UDP
// loopback, then the conversions the current-protocol rows make.
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/handle_hex_text.h"
#include "device_api_fixture.h"
#include "sim/aeproto/device_settings.h"
#include "sim/aeproto/door.h"

namespace qv::testing {
namespace {

// Caller variables and buffers of one export call.
struct Out {
  // Integer outs. Exports that give one number receive the array itself and fill v[0], while
  // RealReadState takes v[0] and v[1] separately.
  int32_t v[4] = {};
  double seconds = 0;
  uint8_t byte = 0;
  // Two text buffers are needed because RealReadState takes both in one call.
  char text[1024] = {};
  char text2[1024] = {};
  // Sized to the full bell list, since ReadRing is given no buffer length.
  QvRingEntry ring[QV_RING_ENTRIES] = {};
  // Input rather than output: 8:00 to 12:00 with a last value of 1, and 13:30 to 18:00 with 2. The
  // slice rows send the first as 0800120001. The two remaining entries stay zero.
  QvDoorPeriod periods[4] = {{8, 0, 12, 0, 1}, {13, 30, 18, 0, 2}};
};

using FirstGenDoorExports = ExportTableTest;

using Row = ExportRow<Out>;

// A row pins down three behaviours of one export at once: what an unknown handle returns, what
// goes over the old serial protocol, and what goes to the current device. An export without a
// current-protocol counterpart is listed with no request and a failure value, which is 0 or -1
// just as for the unknown handle. Whoever changes a failure value has to look at both columns.
TEST_F(FirstGenDoorExports, UnknownHandleOldClockAndCurrentDevice) {
  // A fatal failure inside the helper ends only the helper. The wrapper ends the test too, so that
  // the rows do not run without an old clock.
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  // Columns: name, call, result for an unknown handle, old-protocol commands, old result, current
  // result, current requests. A current setter reads its table before writing, because it replaces
  // the whole table while changing part of it. SetRing 8:30 reads 0801, then writes count 01 and
  // the entry 7f 08 1e 01 05. SetCardTimeInterval 3 writes 0x0bb8 = 3000 ms, and
  // SetRepeatClockerTime 2 writes 0x0078 = 120 s into the other half. On the old line SetHoliday
  // needs two commands of 40 characters each, the first with the day 0101 and 36 F's, the second
  // all F's.
  const Row rows[] = {
      // bells, lamps, lock time, intervals
      {"ReadRing", [](int32_t h, Out& o) { return ReadRing(h, o.ring, 0); }, -1,
       {"C020180", "C020190", "C0201A0", "C0201B0", "C0201C0", "C0201D0", "C0201E0", "C0201F0"}, 0, 0, {"0801"}},
      {"SetRing", [](int32_t h, Out&) { return SetRing(h, 8, 30, 1, 5); }, 0, {"CI208300105"}, 1, 1,
       {"0801", "0881: 01 7f 08 1e 01 05"}},
      {"ClearRing", [](int32_t h, Out&) { return ClearRing(h); }, 0, {"CI1"}, 1, 1, {"0881: 00"}},
      {"ReadStateLampTime", [](int32_t h, Out& o) { return ReadStateLampTime(h, 2, o.v); }, 0, {"CWE"}, 0, 1, {"0802"}},
      {"SetStateLampTime", [](int32_t h, Out&) { return SetStateLampTime(h, 1, 7); }, 0, {"CWG07"}, 1, 1,
       {"0802", "0882: 00 07 00 00"}},
      {"ReadLockOpenTimeLen", [](int32_t h, Out& o) { return ReadLockOpenTimeLen(h, o.v); }, 0, {"CI8"}, 0, 0},
      {"SetLockOpenTimeLen", [](int32_t h, Out&) { return SetLockOpenTimeLen(h, 6); }, 0, {"CI806"}, 1, 1,
       {"0803", "0883: 06 00 00"}},
      {"ReadCardTimeInterval", [](int32_t h, Out& o) { return ReadCardTimeInterval(h, &o.seconds); }, 0, {"CH7"}, 0, 1,
       {"0102"}},
      {"SetCardTimeInterval", [](int32_t h, Out&) { return SetCardTimeInterval(h, 3); }, 0, {"CH712"}, 1, 1,
       {"0102", "0182: 0b b8 00 0a"}},
      {"ReadRepeatClockerTime", [](int32_t h, Out& o) { return ReadRepeatClockerTime(h, o.v); }, 0, {"CI5"}, 0, 1,
       {"0102"}},
      {"SetRepeatClockerTime", [](int32_t h, Out&) { return SetRepeatClockerTime(h, 2); }, 0, {"CI502"}, 1, 1,
       {"0102", "0182: 0b b8 00 78"}},
      // door state and opening
      {"ReadDoorStateDE", [](int32_t h, Out& o) { return ReadDoorStateDE(h, 1, o.text); }, 0, {"EP0101"}, 0, 1,
       {"02C3"}},
      {"SetDoorOpenDE", [](int32_t h, Out&) { return SetDoorOpenDE(h, 2, "1000"); }, 0, {"EQ10202"}, 1, 1,
       {"02C2: 03"}},
      {"SetDoorOpenTimeoutAlarmState", [](int32_t h, Out&) { return SetDoorOpenTimeoutAlarmState(h, 1); }, 0,
       {"CI91"}, 1, 1, {"0103", "0103", "0183: 01 00 02 00 00 00 10 00"}},
      {"ReadDoorState", [](int32_t h, Out& o) { return ReadDoorState(h, &o.byte); }, 0, {"CI9"}, 0, 0},
      {"ReadDoorOpenState", [](int32_t h, Out& o) { return ReadDoorOpenState(h, o.v); }, 0, {"CI9"}, 0, 0},
      {"SetDoorOpen", [](int32_t h, Out&) { return SetDoorOpen(h); }, 0, {"CQ"}, 1, 0},
      {"ControlOpenDoor", [](int32_t h, Out&) { return ControlOpenDoor(h); }, 0, {"CQ"}, 1, 0},
      {"RealReadLockState", [](int32_t h, Out& o) { return RealReadLockState(h, 1, o.v); }, 0, {"ER0101"}, 0, 0},
      // door tables, holidays, super users, notices
      {"SetDoorGuardPeriods", [](int32_t h, Out& o) { return SetDoorGuardPeriods(h, 2, o.periods, 0, 1, 0); }, 0,
       {"CIL0800120001"}, 1, 0},
      {"SetInOutRight", [](int32_t h, Out& o) { return SetInOutRight(h, 1, o.periods, 0, 1); }, 0, {"CIJ0800120001"},
       1, 0},
      {"SetCipherSlice", [](int32_t h, Out& o) { return SetCipherSlice(h, o.periods, 0, 1); }, 0, {"CIK0800120001"}, 1,
       0},
      {"SetAlertSlice", [](int32_t h, Out& o) { return SetAlertSlice(h, o.periods, 0, 1); }, 0, {"CIL0800120001"}, 1,
       0},
      {"SetButtonSlice", [](int32_t h, Out& o) { return SetButtonSlice(h, o.periods, 0, 1); }, 0, {"CIM0800120001"}, 1,
       0},
      {"SetConstOpenSlice", [](int32_t h, Out& o) { return SetConstOpenSlice(h, o.periods, 0, 1); }, 0,
       {"CIN0800120001"}, 1, 0},
      {"SetCOAlertSlice", [](int32_t h, Out& o) { return SetCOAlertSlice(h, o.periods, 0, 1); }, 0, {"CIO0800120001"},
       1, 0},
      {"SetHolidaySlice", [](int32_t h, Out& o) { return SetHolidaySlice(h, o.periods, 0, 1); }, 0, {"CIQ0800120001"},
       1, 0},
      {"SetSuperUserPwdSlice", [](int32_t h, Out& o) { return SetSuperUserPwdSlice(h, o.periods, 0, 1); }, 0,
       {"CIT0800120001"}, 1,
       0},
      {"SetHoliday", [](int32_t h, Out&) { return SetHoliday(h, "0101"); }, 0,
       {"CIP00101" + std::string(36, 'F'), "CIP1" + std::string(40, 'F')}, 1, 0},
      {"SetSuperUserPwd", [](int32_t h, Out&) { return SetSuperUserPwd(h, 1, "123456", 0x102); }, 0, {"CIS012345602"},
       1, 0},
      {"SetNotification", [](int32_t h, Out&) { return SetNotification(h, "hi", 3, 1); }, 0,
       {"CHF01686920202020202020202020202020200003"}, 1, 0},
      // time periods, clocking periods, timers and rights
      {"SetTimePeriod", [](int32_t h, Out&) { return SetTimePeriod(h, "08001200"); }, 0, {"C708001200"}, 1, 0},
      {"ReadTimePeriod", [](int32_t h, Out& o) { return ReadTimePeriod(h, o.text); }, 0, {"C7"}, 1, 0},
      {"SetTimePeriodEnable", [](int32_t h, Out&) { return SetTimePeriodEnable(h, "A"); }, 0, {"C7AA"}, 1, 0},
      {"ReadTimePeriodEnable", [](int32_t h, Out& o) { return ReadTimePeriodEnable(h, o.text); }, 0, {"C7A"}, 1, 0},
      {"SetTimePeriodExt", [](int32_t h, Out&) { return SetTimePeriodExt(h, "1A0800"); }, 0, {"C81A0800"}, 1, 0},
      {"ReadTimePeriodExt", [](int32_t h, Out& o) { return ReadTimePeriodExt(h, "1", o.text); }, 0, {"C81"}, 1, 0},
      {"ClearTimePeriodExt", [](int32_t h, Out&) { return ClearTimePeriodExt(h, "2"); }, 0, {"C820"}, 1, 0},
      {"SetClockerTime", [](int32_t h, Out&) { return SetClockerTime(h, "0800", "1200"); }, 0, {"CI408001200"}, 1, 0},
      {"SetClockerTimeEx", [](int32_t h, Out&) { return SetClockerTimeEx(h, "08001200"); }, 0, {"CI3", "CI408001200"},
       1, 0},
      {"ReadClockerTime", [](int32_t h, Out& o) { return ReadClockerTime(h, o.text, 0); }, -1, {"C03001300"}, 1, -1},
      {"ReadClockerTimeEx", [](int32_t h, Out& o) { return ReadClockerTimeEx(h, o.text); }, -1, {"C03001300"}, 1, -1},
      {"SetTimerAndRight", [](int32_t h, Out&) { return SetTimerAndRight(h, 1, "12"); }, -1, {"CNEAB12"}, 0, -1},
      {"ReadTimerAndRight", [](int32_t h, Out& o) { return ReadTimerAndRight(h, 1, "12", o.text); }, -1, {"CNEBB12"}, 1,
       -1},
      {"DelTimerAndRight", [](int32_t h, Out&) { return DelTimerAndRight(h, 1, "12"); }, -1, {"CNECD12"}, 0, -1},
      {"RealReadClockState", [](int32_t h, Out& o) { return RealReadClockState(h, 1, o.text); }, -1, {"CNGB00FF01FE"},
       1, -1},
      {"RealSetClockState", [](int32_t h, Out&) { return RealSetClockState(h, 1, 2, "12"); }, -1, {"CNGC200FF01FE800"},
       0, -1},
      {"PosRateTime", [](int32_t h, Out& o) { return PosRateTime(h, o.v, 1, 1); }, -1, {"CUO0"}, 0, -1},
      // consumption terminals
      {"ReadClockMoneySum", [](int32_t h, Out& o) { return ReadClockMoneySum(h, o.v); }, 0, {"CM"}, 0, 0},
      {"ClearClockMoneySum", [](int32_t h, Out&) { return ClearClockMoneySum(h); }, 0, {"CU"}, 1, 0},
      {"SetPriceList", [](int32_t h, Out&) { return SetPriceList(h, 1, 250); }, 0, {"CU100250"}, 1, 0},
      {"ReadPriceList", [](int32_t h, Out& o) { return ReadPriceList(h, 1, o.v); }, 0, {"CU1"}, 1, 0},
      {"SetFixPrice", [](int32_t h, Out&) { return SetFixPrice(h, 300); }, 0, {"CUH00300"}, 1, 0},
      {"ReadFixPrice", [](int32_t h, Out& o) { return ReadFixPrice(h, o.v); }, 0, {"CUH"}, 1, 0},
      {"SetDayMaxExpenditure", [](int32_t h, Out&) { return SetDayMaxExpenditure(h, 5000); }, 0, {"CUI05000"}, 1, 0},
      {"ReadDayMaxExpenditure", [](int32_t h, Out& o) { return ReadDayMaxExpenditure(h, o.v); }, 0, {"CUI"}, 1, 0},
      {"SetDayMaxConsumeTimes", [](int32_t h, Out&) { return SetDayMaxConsumeTimes(h, 3); }, 0, {"CUJ003"}, 1, 0},
      {"ReadDayMaxConsumeTimes", [](int32_t h, Out& o) { return ReadDayMaxConsumeTimes(h, o.v); }, 0, {"CUJ"}, 1, 0},
      {"SetCardForegift", [](int32_t h, Out&) { return SetCardForegift(h, 1000); }, 0, {"CUK01000"}, 1, 0},
      {"ReadCardForegift", [](int32_t h, Out& o) { return ReadCardForegift(h, o.v); }, 0, {"CUK"}, 1, 0},
      {"SetAllowCharge", [](int32_t h, Out&) { return SetAllowCharge(h, 0x100, "12345", 100); }, 0,
       {"CHA00100,0500000000012345"}, 1, 0},
      {"SetFixMoneyOfZone", [](int32_t h, Out&) { return SetFixMoneyOfZone(h, "0100"); }, 0, {"CIU0100"}, 1, 0},
      {"ReadFixMoneyOfZone", [](int32_t h, Out& o) { return ReadFixMoneyOfZone(h, o.text); }, 0, {"CIU"}, 1, 0},
      {"RealReadState",
       [](int32_t h, Out& o) { return RealReadState(h, 1, &o.v[0], &o.v[1], o.text, o.text2); }, 0, {"ES0101"}, 0, 0},
      {"RealAddMoney", [](int32_t h, Out&) { return RealAddMoney(h, 1, 100, "12345678", 1, 2); }, 0,
       {"ET0101000064123456780102"}, 1, 0},
      {"RealAnswerLossInfo", [](int32_t h, Out&) { return RealAnswerLossInfo(h, 1, 1); }, 0, {"EU010101"}, 1, 0},
      {"RealBackData", [](int32_t h, Out& o) { return RealBackData(h, 4, o.text); }, 0, {"CNGD"}, 0, 0},
      {"RealFeedback", [](int32_t h, Out&) { return RealFeedback(h, 1, 0, 1, 0); }, 0, {"EM0101err1"}, 1, 0},
  };
  // Guards the table against a row lost or added unnoticed, so the number has to change together
  // with the rows. It is an EXPECT so that the rows still run when the count is off.
  EXPECT_EQ(std::size(rows), 68u) << "every export of the family but the unexported SetAlarm";

  // The rows run in table order over links opened once for the whole table.
  for (const Row& row : rows) ExpectRow(row);
}


using Conversion = ConversionCase<Out>;

// The card interval setting: card milliseconds (bytes 0-1), then repeat-punch seconds.
const Bytes kIntervals{0x00, 0x3C, 0x00, 0x0A};  // 60 ms, 10 s

// The interval cases fix rounding and range, with two 16-bit fields in one setting. Seconds become
// milliseconds by cutting off: 1.9999 s gives 1999 = 0x07cf, and 65.535 s gives 0xffff, the
// largest value. Minutes become seconds: 1092 * 60 = 65520 = 0xfff0 fits, while 1093 * 60 = 65580
// is above 65535 and is refused. Reading goes the other way and drops the rest, so 0x0e0f = 3599 s
// is 59 minutes.
TEST_F(FirstGenDoorExports, CurrentDeviceConversions) {
  // Every ordered comparison with this value is false, so a range check that only looks for too
  // small or too large would let it pass. The lambda has to capture it, which means that the call
  // in a case cannot be a plain function pointer.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A case holds a description, the answers the device is given, the call, its result, the
  // requests expected, and where needed a check of the outs and the commands left to fail. Lamp 3
  // is read from the lock setting 0803, but setting it reads 0802, writes nothing and still
  // returns 1. Door state takes the four bytes as one number with the high byte first: 00 01 00 00
  // has bit 16 and gives "0000". The alarm state changes byte 5 of the mode block: state 1 keeps
  // just bit 0 (0x07 becomes 0x01), and other states set bits 1 to 7 (0x04 becomes 0xfe, 0x05
  // becomes 0xff).
  const Conversion cases[] = {
      // the card interval pair
      {"1.9999 s is 1999 ms; the repeat seconds stay", {{0x0102, kIntervals}},
       [](int32_t h, Out&) { return SetCardTimeInterval(h, 1.9999); }, 1, {"0102", "0182: 07 cf 00 0a"}},
      {"65.535 s is the largest interval", {{0x0102, kIntervals}},
       [](int32_t h, Out&) { return SetCardTimeInterval(h, 65.535); }, 1, {"0102", "0182: ff ff 00 0a"}},
      {"70 s does not fit the field", {}, [](int32_t h, Out&) { return SetCardTimeInterval(h, 70); }, 0, {}},
      {"a negative interval", {}, [](int32_t h, Out&) { return SetCardTimeInterval(h, -0.5); }, 0, {}},
      {"an interval that is not a number", {}, [nan](int32_t h, Out&) { return SetCardTimeInterval(h, nan); }, 0, {}},
      {"a failed read writes nothing", {}, [](int32_t h, Out&) { return SetCardTimeInterval(h, 2); }, 0, {"0102"},
       [](const Out&) {}, {0x0102}},
      {"1092 minutes are the most seconds the field holds", {{0x0102, kIntervals}},
       [](int32_t h, Out&) { return SetRepeatClockerTime(h, 1092); }, 1, {"0102", "0182: 00 3c ff f0"}},
      {"1093 minutes do not fit", {}, [](int32_t h, Out&) { return SetRepeatClockerTime(h, 1093); }, 0, {}},
      {"negative minutes", {}, [](int32_t h, Out&) { return SetRepeatClockerTime(h, -1); }, 0, {}},
      {"the card interval read in seconds", {{0x0102, Bytes{0x07, 0xCF, 0x0E, 0x0F}}},
       [](int32_t h, Out& o) { return ReadCardTimeInterval(h, &o.seconds); }, 1, {"0102"},
       [](const Out& o) { EXPECT_DOUBLE_EQ(o.seconds, 1.999); }},
      {"the repeat interval read in whole minutes", {{0x0102, Bytes{0x07, 0xCF, 0x0E, 0x0F}}},
       [](int32_t h, Out& o) { return ReadRepeatClockerTime(h, o.v); }, 1, {"0102"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 59) << "3599 s"; }},
      // lamps: types 1 and 2 are the state lamps, type 3 the lock time
      {"lamp 1 read", {{0x0802, Bytes{0x00, 0x1E, 0x00, 0x28}}},
       [](int32_t h, Out& o) { return ReadStateLampTime(h, 1, o.v); }, 1, {"0802"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 30); }},
      {"lamp 2 read", {{0x0802, Bytes{0x00, 0x1E, 0x00, 0x28}}},
       [](int32_t h, Out& o) { return ReadStateLampTime(h, 2, o.v); }, 1, {"0802"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 40); }},
      {"lamp 3 reads the lock time", {{0x0803, Bytes{0x09, 0x01, 0x2C}}},
       [](int32_t h, Out& o) { return ReadStateLampTime(h, 3, o.v); }, 1, {"0803"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 9); }},
      {"lamp 4 is no lamp", {}, [](int32_t h, Out& o) { return ReadStateLampTime(h, 4, o.v); }, 0, {}},
      {"lamp 1 set keeps lamp 2", {{0x0802, Bytes{0x00, 0x1E, 0x00, 0x28}}},
       [](int32_t h, Out&) { return SetStateLampTime(h, 1, 300); }, 1, {"0802", "0882: 01 2c 00 28"}},
      {"lamp 2 set keeps lamp 1", {{0x0802, Bytes{0x00, 0x1E, 0x00, 0x28}}},
       [](int32_t h, Out&) { return SetStateLampTime(h, 2, 5); }, 1, {"0802", "0882: 00 1e 00 05"}},
      {"lamp 3 set writes nothing", {{0x0802, Bytes{0x00, 0x1E, 0x00, 0x28}}},
       [](int32_t h, Out&) { return SetStateLampTime(h, 3, 5); }, 1, {"0802"}},
      {"a lamp time that does not fit", {}, [](int32_t h, Out&) { return SetStateLampTime(h, 1, 70000); }, 0, {}},
      // lock time
      {"the lock time is not read", {}, [](int32_t h, Out& o) { o.v[0] = 99; return ReadLockOpenTimeLen(h, o.v); }, 0,
       {}, [](const Out& o) { EXPECT_EQ(o.v[0], 0); }},
      {"the lock time set keeps the second lock value", {{0x0803, Bytes{0x05, 0x01, 0x2C}}},
       [](int32_t h, Out&) { return SetLockOpenTimeLen(h, 9); }, 1, {"0803", "0883: 09 01 2c"}},
      {"a lock time beyond one byte", {}, [](int32_t h, Out&) { return SetLockOpenTimeLen(h, 256); }, 0, {}},
      // door
      {"door open: control 3 whatever the arguments", {},
       [](int32_t h, Out&) { return SetDoorOpenDE(h, 7, nullptr); }, 1, {"02C2: 03"}},
      {"door state with bit 16", {{0x02C3, Bytes{0x00, 0x01, 0x00, 0x00}}},
       [](int32_t h, Out& o) { return ReadDoorStateDE(h, 1, o.text); }, 1, {"02C3"},
       [](const Out& o) { EXPECT_STREQ(o.text, "0000"); }},
      {"door state without bit 16", {{0x02C3, Bytes{0xFF, 0xFE, 0xFF, 0xFF}}},
       [](int32_t h, Out& o) { return ReadDoorStateDE(h, 1, o.text); }, 1, {"02C3"},
       [](const Out& o) { EXPECT_STREQ(o.text, "1111"); }},
      {"alarm state 1 keeps bit 0 of the door mode", {{0x0103, Bytes{1, 2, 3, 4, 5, 0x07, 7, 8}}},
       [](int32_t h, Out&) { return SetDoorOpenTimeoutAlarmState(h, 1); }, 1,
       {"0103", "0103", "0183: 01 02 03 04 05 01 07 08"}},
      {"alarm state 0 sets the other bits", {{0x0103, Bytes{1, 2, 3, 4, 5, 0x04, 7, 8}}},
       [](int32_t h, Out&) { return SetDoorOpenTimeoutAlarmState(h, 0); }, 1,
       {"0103", "0103", "0183: 01 02 03 04 05 fe 07 08"}},
      {"alarm state 2 as 0, bit 0 as it was", {{0x0103, Bytes{1, 2, 3, 4, 5, 0x05, 7, 8}}},
       [](int32_t h, Out&) { return SetDoorOpenTimeoutAlarmState(h, 2); }, 1,
       {"0103", "0103", "0183: 01 02 03 04 05 ff 07 08"}},
  };
  // An empty request list is an expectation too: values out of range have to be refused before
  // anything is sent, even the read. ReadLockOpenTimeLen also sends nothing on a current device,
  // yet it must overwrite the caller's 99 with 0, so that a host ignoring the result does not use
  // a stale number.
  for (const Conversion& k : cases) ExpectConversion(k);
}

// The device keeps 32 bells: each SetRing reads the list and writes it back one entry longer;
// the 33rd is refused without a write. ReadRing hands out the four values of each entry.
TEST_F(FirstGenDoorExports, ABellListHoldsThirtyTwoEntries) {
  // Minutes 0 to 31 make the entries distinct while the hour wraps at 24, so entry 25 is 1:25.
  // ASSERT stops at the first failure, because the refusal below means something only with a full
  // list.
  for (int32_t i = 0; i < QV_RING_ENTRIES; ++i) ASSERT_EQ(SetRing(current_, i % 24, i, 1, 5), 1) << i;
  // Takes away the requests of the 32 calls above, so the next look shows those of the 33rd alone.
  HeardRequests();
  // The values are valid by themselves, so the full list is the reason for the 0.
  EXPECT_EQ(SetRing(current_, 23, 59, 1, 5), 0);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"0801"}) << "read, nothing written";

  Out out;
  // On success the result is the number of entries, which makes it the bound for the loop below.
  ASSERT_EQ(ReadRing(current_, out.ring, 0), QV_RING_ENTRIES);
  for (int32_t i = 0; i < QV_RING_ENTRIES; ++i) {
    const QvRingEntry& e = out.ring[i];
    // Comparing the four values as one vector prints the whole entry on a mismatch, not a single
    // field.
    EXPECT_EQ((std::vector<int32_t>{e.hour, e.minute, e.third, e.ringLength}),
              (std::vector<int32_t>{i % 24, i, 1, 5})) << i;
  }
  ASSERT_EQ(ClearRing(current_), 1);
  // An empty list gives 0, which a host can tell from the -1 for an unknown handle.
  EXPECT_EQ(ReadRing(current_, out.ring, 0), 0);
}

// An old-protocol clock's bells reach the host's records as the clock's driver read them; entries
// it did not write stay as they were.
TEST_F(FirstGenDoorExports, OldClockBellsReachTheHostRecords) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  // Starts from an empty list, so the two bells set below are the first two entries and the count
  // is exactly 2.
  ASSERT_EQ(ClearRing(old_), 1);
  ASSERT_EQ(SetRing(old_, 8, 30, 2, 5), 1);
  // The hour 0x10C is above 255. Its low byte 0x0C is 12, which is the hour expected in the second
  // entry below.
  ASSERT_EQ(SetRing(old_, 0x10C, 45, 1, 9), 1) << "byte values pass their low 8 bits";
  Out out;
  // A marker in the first entry past the two bells. Were the buffer cleared or filled to the end,
  // the -7 would be gone.
  out.ring[2].hour = -7;
  ASSERT_EQ(ReadRing(old_, out.ring, 0), 2);
  EXPECT_EQ((std::vector<int32_t>{out.ring[0].hour, out.ring[0].minute, out.ring[0].third, out.ring[0].ringLength}),
            (std::vector<int32_t>{8, 30, 2, 5}));
  // The second bell comes back with hour 12 and not 268, in the order in which the bells were set.
  EXPECT_EQ((std::vector<int32_t>{out.ring[1].hour, out.ring[1].minute, out.ring[1].third, out.ring[1].ringLength}),
            (std::vector<int32_t>{12, 45, 1, 9}));
  EXPECT_EQ(out.ring[2].hour, -7);
}

// A device that reports more bells than a host's buffer holds fills the buffer and no more.
TEST_F(FirstGenDoorExports, AReadOfThirtyThreeBellsFillsThirtyTwo) {
  // The table begins with the number of entries, here one more than the host's buffer has room
  // for.
  Bytes table{33};
  // Five bytes an entry: 127, then hour 8, minute i, 1 and 5, the layout SetRing writes. With the
  // count in front the answer is 1 + 33 * 5 = 166 bytes.
  for (int i = 0; i < 33; ++i) table.insert(table.end(), {127, 8, static_cast<uint8_t>(i), 1, 5});
  // The table is given as a ready answer because SetRing refuses the 33rd bell, so the list could
  // not be built through the exports.
  Answer(0x0801, table);
  // The guard has the same type as the ring entries and directly follows them, so a 33rd entry
  // written past the array would land on it.
  struct {
    QvRingEntry ring[QV_RING_ENTRIES];
    QvRingEntry guard;
  } buffer{};
  // The surplus entry carries hour 8, so the -7 would not survive it.
  buffer.guard.hour = -7;
  // The result is the number of entries handed out, 32, and not the 33 the device reported.
  EXPECT_EQ(ReadRing(current_, buffer.ring, 0), QV_RING_ENTRIES);
  // The last slot holds minute 31, so the list is cut at its end: the first 32 entries arrive and
  // the one with minute 32 is dropped.
  EXPECT_EQ(buffer.ring[31].minute, 31);
  EXPECT_EQ(buffer.guard.hour, -7);
}
}  // namespace
}  // namespace qv::testing
