// The first-generation door, time-period, bell, lamp and consumption exports: one routed row
// each. Old-protocol devices get the driver operation of the same name with the export's
// arguments; current-protocol devices are served only by the bell, lamp, lock-time,
// card-interval and door-opening rows, whose conversions are written out below the rows' helpers.
// The single-output SetAlarm of this family is not exported: its name is the current-device
// family's.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/result_codes.h"
#include "export_rows.h"
#include "oldprotocol/clocking_records.h"

namespace qv::deviceapi {
namespace {

// Door control code that opens the door.
constexpr int32_t kOpenDoorControl = 3;
// First value of every bell entry the family appends.
constexpr int32_t kAppendedBellMark = 127;
// Bell entries a device keeps and a host's ring buffer holds.
constexpr int32_t kRingEntriesKept = QV_RING_ENTRIES;
// Both bell helpers index a kBellEntries table by a number capped at kRingEntriesKept, so this
// bound is what keeps ReadBells' copy and AppendBell's new slot inside that table. Raising the
// host's entry count past the driver's breaks the build here instead of overrunning the array at
// run time.
static_assert(kRingEntriesKept < kBellEntries, "an appended entry fits the driver's table");
// ReadOldBells hands the old driver a TOldBellEntry array and copies it out to QvRingEntry with
// one shared loop limit. Equal counts make that single limit valid for the source and the
// destination alike.
static_assert(sizeof(QvRingEntry) == sizeof(TOldBellEntry) && kOldBellEntryCount == QV_RING_ENTRIES);
// Widths of the device fields the setters write (unsigned).
constexpr int64_t kWordField = 0xFFFF;
// Limits the lock time in SetLockTime; the lamp times and both intervals are held to the 16-bit
// limit above.
constexpr int64_t kByteField = 0xFF;
// The door machine mode kept whole except bit 0 (any alarm state but 1).
constexpr int32_t kAllButBitZero = static_cast<int32_t>(0xFFFFFFFEu);

// Both ends are inclusive, so 0 and the maximum itself pass and a negative value is refused. The
// parameters are 64-bit so that a caller can multiply an int32_t first and still have the true
// product tested.
constexpr bool Fits(int64_t value, int64_t maximum) { return value >= 0 && value <= maximum; }

// The card interval setting of a current-protocol device: the repeat-punch interval in seconds
// and the card interval in milliseconds, written together.
struct IntervalPair {
  // Exposed to hosts in whole minutes: ReadRepeatMinutes divides by 60 and SetRepeatMinutes
  // multiplies by 60.
  int32_t repeat_seconds = 0;
  // Exposed to hosts as fractional seconds: 1500 here is 1.5 in ReadCardSeconds and
  // SetCardSeconds.
  int32_t card_ms = 0;
};

// Fills both halves from one device read. On false the callers drop the pair and return 0, so a
// setter never writes back values it did not get from the device.
bool ReadIntervals(DriverController& c, IntervalPair& pair) {
  return c.protocol().ReadCardTimeInterval(&pair.repeat_seconds, &pair.card_ms) == kOk;
}

// Sends both halves every time, so the pair must come from ReadIntervals with one field changed.
// Passing a freshly constructed pair would overwrite the other setting with 0.
QvBool WriteIntervals(DriverController& c, const IntervalPair& pair) {
  return Succeeded(c.protocol().SetCardTimeInterval(pair.repeat_seconds, pair.card_ms));
}

// A null pointer is accepted: the device is still read, and the result then only says whether that
// read succeeded. On a failed read the host's variable is left untouched.
QvBool ReadCardSeconds(DriverController& c, double* seconds) {
  IntervalPair pair;
  if (!ReadIntervals(c, pair)) return 0;
  // The double divisor keeps the fraction, so 250 ms is reported as 0.25; an integer divisor would
  // give 0.
  if (seconds != nullptr) *seconds = pair.card_ms / 1000.0;
  return 1;
}

// Seconds truncated to whole milliseconds; a value the 16-bit field cannot hold sends nothing.
QvBool SetCardSeconds(DriverController& c, double seconds) {
  // Truncation comes before the range test, so a fraction above the top value is dropped rather
  // than refused: 65.5359 s becomes 65535 ms and is accepted, while 65.6 s becomes 65600 ms and is
  // not. An input below one millisecond ends up as 0.
  const double ms = std::trunc(seconds * 1000.0);
  // Written as a negated "in range" test because each comparison with NaN is false; the form "ms <
  // 0 || ms > max" would let NaN through. It also has to precede the cast below, since converting
  // a double outside the int32_t range is undefined.
  if (!(ms >= 0 && ms <= static_cast<double>(kWordField))) return 0;  // also not a number
  IntervalPair pair;
  // The repeat-punch interval shares the device write, so it is fetched here to be sent back
  // unchanged. If it cannot be read, nothing is written.
  if (!ReadIntervals(c, pair)) return 0;
  pair.card_ms = static_cast<int32_t>(ms);
  return WriteIntervals(c, pair);
}

// Integer division drops the odd seconds: 90 s reads as 1 minute, and anything under a minute
// reads as 0. Writing such a reading back through SetRepeatMinutes therefore shortens the stored
// interval. A null pointer is accepted, as in ReadCardSeconds.
QvBool ReadRepeatMinutes(DriverController& c, int32_t* minutes) {
  IntervalPair pair;
  if (!ReadIntervals(c, pair)) return 0;
  if (minutes != nullptr) *minutes = pair.repeat_seconds / 60;
  return 1;
}

QvBool SetRepeatMinutes(DriverController& c, int32_t minutes) {
  // Widened before the multiplication, because a large minute count would overflow int32_t:
  // 40,000,000 minutes is 2,400,000,000 seconds.
  const int64_t seconds = int64_t{minutes} * 60;
  // The limit applies to the seconds, not the minutes. 1092 minutes is 65520 s and passes; 1093
  // minutes is 65580 s and is refused before the device is contacted.
  if (!Fits(seconds, kWordField)) return 0;
  IntervalPair pair;
  // Fetches the card interval so that WriteIntervals can send it back as it was.
  if (!ReadIntervals(c, pair)) return 0;
  pair.repeat_seconds = static_cast<int32_t>(seconds);
  return WriteIntervals(c, pair);
}

// The bell list: entries after the first value of each, at most the host buffer's count.
int32_t ReadBells(DriverController& c, QvRingEntry* ring) {
  int32_t count = 0;
  // Zero-filled, so an entry the protocol call leaves unwritten is copied out as zeros rather than
  // as stack contents.
  BellEntry table[kBellEntries] = {};
  // A failed read yields 0, the same result as an empty list, so the caller cannot tell the two
  // apart from the return value.
  if (c.protocol().ReadRing(&count, table) != kOk) return 0;
  // The device's count is not used as a loop limit directly: a negative one becomes 0, and one
  // above the host buffer's size is cut to that size. This bounds the reads from table as well as
  // the writes to ring.
  const int32_t n = std::clamp(count, 0, kRingEntriesKept);
  // With a null buffer the copy is skipped but the count is still returned, so a host can ask just
  // for the number of bells.
  if (ring != nullptr)
    for (int32_t i = 0; i < n; ++i) {
      // values[0] is the mark and has no place in QvRingEntry. The next four follow the order
      // AppendBell stores them in: hour, minute, third value, ring length.
      const int32_t* v = table[i].values;
      ring[i] = QvRingEntry{v[1], v[2], v[3], v[4]};
    }
  // This is the clamped number, so it equals the entries written to ring when a buffer was given.
  return n;
}

// Adds one bell by reading the whole list, filling the slot after its last entry and sending the
// list back. The read must succeed first, because the existing entries are rewritten from what it
// returned.
QvBool AppendBell(DriverController& c, int32_t hour, int32_t minute, int32_t third, int32_t ring_length) {
  int32_t count = 0;
  BellEntry table[kBellEntries] = {};
  if (c.protocol().ReadRing(&count, table) != kOk) return 0;
  // A full list is refused rather than having an entry replaced, and a negative count is refused
  // because it would index before the table. What remains is 0 to kRingEntriesKept - 1, so the
  // list never grows past the number ReadBells can return.
  if (count < 0 || count >= kRingEntriesKept) return 0;
  // count is the index of the first free slot: with 3 bells at indexes 0 to 2, the new one goes to
  // index 3 and the call below sends 4.
  table[count] = BellEntry{{kAppendedBellMark, hour, minute, third, ring_length}};
  return Succeeded(c.SetRingTime(count + 1, table));
}

// The old driver writes at most kOldBellEntryCount entries; the host's buffer gets the ones it
// wrote.
int32_t ReadOldBells(IOldQVProtocol& old, int32_t handle, QvRingEntry* ring, int32_t unused) {
  // Without a host buffer there is nothing to convert, so the null goes straight to the driver and
  // its result is returned as it is.
  if (ring == nullptr) return old.ReadRing(handle, nullptr, unused);
  // The driver fills its own entry type here, and the fields are then copied by name, so the
  // host's structure does not depend on the order of the driver's fields.
  TOldBellEntry entries[kOldBellEntryCount] = {};
  const int32_t n = old.ReadRing(handle, entries, unused);
  // The smaller of the two limits keeps the loop inside both arrays if the driver reports more
  // than they hold. A negative result makes the loop run zero times and leaves ring untouched.
  for (int32_t i = 0; i < std::min<int32_t>(n, kRingEntriesKept); ++i)
    ring[i] = QvRingEntry{entries[i].hour, entries[i].minute, entries[i].third, entries[i].ring_length};
  // Returned exactly as the driver gave it, not clamped as in ReadBells, so a negative result
  // reaches the host.
  return n;
}

// Lamp types 1 and 2 are the two state-lamp times; type 3 is the lock time.
QvBool ReadLampTime(DriverController& c, int32_t lamp_type, int32_t* time) {
  // Unlike the interval readers, a null pointer fails here, and does so before any device traffic.
  if (time == nullptr) return 0;
  int32_t first = 0;
  int32_t second = 0;
  switch (lamp_type) {
    case 1:
    case 2:
      // One request returns both lamp times; the type then only picks which of them is handed out.
      if (c.protocol().ReadStateLampTime(&first, &second) != kOk) return 0;
      *time = lamp_type == 1 ? first : second;
      return 1;
    case 3:
      // The lock time is the first of the two door parameters, the same position SetLockTime
      // writes. The second is read because the call returns both, and is ignored.
      if (c.protocol().ReadDoorParam(&first, &second) != kOk) return 0;
      *time = first;
      return 1;
    default:
      // An unknown type fails without contacting the device and leaves *time as it was.
      return 0;
  }
}

// Lamp 1 or 2 changes its own time and keeps the other; other types write nothing once the
// times have been read.
QvBool SetLampTime(DriverController& c, int32_t lamp_type, int32_t time) {
  // Decided up front so that the range test applies only to a time that will be sent. For another
  // type, such as 3, the time is ignored and even an out-of-range one does not cause a failure.
  const bool writes = lamp_type == 1 || lamp_type == 2;
  if (writes && !Fits(time, kWordField)) return 0;
  int32_t first = 0;
  int32_t second = 0;
  // The device takes both lamp times in one write, so the one not being changed has to be read
  // first. A failure here returns 0 for each lamp type, including those that write nothing.
  if (c.protocol().ReadStateLampTime(&first, &second) != kOk) return 0;
  // The arguments are positional, lamp 1 then lamp 2. With stored times 5 and 8, setting lamp 1 to
  // 10 sends (10, 8), and setting lamp 2 to 10 sends (5, 10).
  if (lamp_type == 1) return Succeeded(c.protocol().SetStateLampTime(time, second));
  if (lamp_type == 2) return Succeeded(c.protocol().SetStateLampTime(first, time));
  return 1;
}

QvBool SetLockTime(DriverController& c, int32_t time) {
  // Checked before any device traffic: 255 is accepted, 256 and negative values are refused.
  if (!Fits(time, kByteField)) return 0;
  int32_t lock_time = 0;
  int32_t second = 0;
  // Only second is needed from this read, to go back unchanged next to the new lock time; the old
  // lock time is discarded.
  if (c.protocol().ReadDoorParam(&lock_time, &second) != kOk) return 0;
  return Succeeded(c.protocol().SetDoorParam(time, second));
}

// Serves the lock-time read export for current-protocol devices: it makes no device call, sets the
// host's variable to 0 and reports failure. On those devices the lock time is obtained through
// ReadLampTime with type 3.
QvBool NoLockTimeRead(int32_t* time) {
  if (time != nullptr) *time = 0;
  return 0;
}

// Four equal characters: "0" while bit 16 of the door state is set, else "1".
QvBool ReadDoorStateText(DriverController& c, char* text) {
  int32_t state = 0;
  // A failed read leaves the host's text unchanged, without even a terminator, so the buffer is
  // meaningful only when the result is 1.
  if (c.protocol().RealReadDoorState(&state) != kOk) return 0;
  if (text != nullptr) {
    // The shift and mask bind before the conditional, so only bit 16 decides: 0x10000 gives
    // "0000", while 0 or 0xFFFF gives "1111". The host's buffer must hold QV_DOOR_STATE_TEXT_SIZE
    // bytes, terminator included.
    std::memset(text, (state >> 16) & 1 ? '0' : '1', QV_DOOR_STATE_TEXT_SIZE - 1);
    text[QV_DOOR_STATE_TEXT_SIZE - 1] = '\0';
  }
  // Reached with a null text as well, so success then means only that the door state could be
  // read.
  return 1;
}

QvBool SetOpenTimeoutAlarm(DriverController& c, int32_t state) {
  int32_t mode = 0;
  // The new mode is derived from the current one, so a failed read stops here and nothing is
  // written.
  if (c.ReadDoorMachineMode(&mode) != kOk) return 0;
  mode = state == 1 ? (mode & 1) : (mode | kAllButBitZero);
  return Succeeded(c.SetDoorMachineMode(mode));
}

}  // namespace
}  // namespace qv::deviceapi

namespace dapi = ::qv::deviceapi;

// ---- bells, lamps, lock time and intervals -----------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadRing, (int32_t handle, QvRingEntry* ring, int32_t unused), handle, -1,
              dapi::ReadBells(c, ring), dapi::ReadOldBells(old, handle, ring, unused))
QV_EXPORT_ROW(QvBool, SetRing, (int32_t handle, int32_t hour, int32_t minute, int32_t third, int32_t ringLength),
              handle, 0, dapi::AppendBell(c, hour, minute, third, ringLength),
              dapi::AsBool(old.SetRing(handle, dapi::LowByte(hour), dapi::LowByte(minute), dapi::LowByte(third),
                                       ringLength)))
QV_EXPORT_ROW(QvBool, ClearRing, (int32_t handle), handle, 0, dapi::Succeeded(c.ClearRing()),
              dapi::AsBool(old.ClearRing(handle)))
QV_EXPORT_ROW(QvBool, ReadStateLampTime, (int32_t handle, int32_t lampType, int32_t* time), handle, 0,
              dapi::ReadLampTime(c, lampType, time), dapi::AsBool(old.ReadStateLampTime(handle, lampType, time)))
QV_EXPORT_ROW(QvBool, SetStateLampTime, (int32_t handle, int32_t lampType, int32_t time), handle, 0,
              dapi::SetLampTime(c, lampType, time), dapi::AsBool(old.SetStateLampTime(handle, lampType, time)))
QV_EXPORT_ROW(QvBool, ReadLockOpenTimeLen, (int32_t handle, int32_t* time), handle, 0, dapi::NoLockTimeRead(time),
              dapi::AsBool(old.ReadLockOpenTimeLen(handle, time)))
QV_EXPORT_ROW(QvBool, SetLockOpenTimeLen, (int32_t handle, int32_t time), handle, 0, dapi::SetLockTime(c, time),
              dapi::AsBool(old.SetLockOpenTimeLen(handle, time)))
QV_EXPORT_ROW(QvBool, ReadCardTimeInterval, (int32_t handle, double* seconds), handle, 0,
              dapi::ReadCardSeconds(c, seconds), dapi::AsBool(old.ReadCardTimeInterval(handle, seconds)))
QV_EXPORT_ROW(QvBool, SetCardTimeInterval, (int32_t handle, double seconds), handle, 0,
              dapi::SetCardSeconds(c, seconds), dapi::AsBool(old.SetCardTimeInterval(handle, seconds)))
QV_EXPORT_ROW(QvBool, ReadRepeatClockerTime, (int32_t handle, int32_t* minutes), handle, 0,
              dapi::ReadRepeatMinutes(c, minutes), dapi::AsBool(old.ReadRepeatClockerTime(handle, minutes)))
QV_EXPORT_ROW(QvBool, SetRepeatClockerTime, (int32_t handle, int32_t minutes), handle, 0,
              dapi::SetRepeatMinutes(c, minutes), dapi::AsBool(old.SetRepeatClockerTime(handle, minutes)))

// ---- door state and opening --------------------------------------------------------------------
QV_EXPORT_ROW(QvBool, ReadDoorStateDE, (int32_t handle, int32_t address, char* text), handle, 0,
              dapi::ReadDoorStateText(c, text), dapi::AsBool(old.ReadDoorStateDE(handle, address, text)))
QV_EXPORT_ROW(QvBool, SetDoorOpenDE, (int32_t handle, int32_t address, const char* text), handle, 0,
              dapi::Succeeded(c.protocol().RealControlDoor(dapi::kOpenDoorControl)),
              dapi::AsBool(old.SetDoorOpenDE(handle, address, text)))
QV_EXPORT_ROW(QvBool, SetDoorOpenTimeoutAlarmState, (int32_t handle, int32_t state), handle, 0,
              dapi::SetOpenTimeoutAlarm(c, state), dapi::AsBool(old.SetDoorOpenTimeoutAlarmState(handle, state)))
QV_EXPORT_ROW(QvBool, ReadDoorState, (int32_t handle, uint8_t* state), handle, 0, 0,
              dapi::AsBool(old.ReadDoorState(handle, state)))
QV_EXPORT_ROW(QvBool, ReadDoorOpenState, (int32_t handle, int32_t* state), handle, 0, 0,
              dapi::AsBool(old.ReadDoorOpenState(handle, state)))
QV_EXPORT_ROW(QvBool, SetDoorOpen, (int32_t handle), handle, 0, 0, dapi::AsBool(old.SetDoorOpen(handle)))
QV_EXPORT_ROW(QvBool, ControlOpenDoor, (int32_t handle), handle, 0, 0, dapi::AsBool(old.ControlOpenDoor(handle)))
QV_EXPORT_ROW(QvBool, RealReadLockState, (int32_t handle, int32_t address, int32_t* state), handle, 0, 0,
              dapi::AsBool(old.RealReadLockState(handle, address, state)))

// ---- door tables, holidays, super users, notices -----------------------------------------------
QV_EXPORT_ROW(QvBool, SetDoorGuardPeriods,
              (int32_t handle, int32_t kind, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count,
               int32_t weekday),
              handle, 0, 0,
              dapi::AsBool(old.SetDoorGuardPeriods(handle, dapi::LowByte(kind), periods, lastIndex, count,
                                                   dapi::LowByte(weekday))))
QV_EXPORT_ROW(QvBool, SetInOutRight,
              (int32_t handle, int32_t weekday, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count), handle,
              0, 0, dapi::AsBool(old.SetInOutRight(handle, dapi::LowByte(weekday), periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetCipherSlice, (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count),
              handle, 0, 0, dapi::AsBool(old.SetCipherSlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetAlertSlice, (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count),
              handle, 0, 0, dapi::AsBool(old.SetAlertSlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetButtonSlice, (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count),
              handle, 0, 0, dapi::AsBool(old.SetButtonSlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetConstOpenSlice,
              (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count), handle, 0, 0,
              dapi::AsBool(old.SetConstOpenSlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetCOAlertSlice, (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count),
              handle, 0, 0, dapi::AsBool(old.SetCOAlertSlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetHolidaySlice, (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count),
              handle, 0, 0, dapi::AsBool(old.SetHolidaySlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetSuperUserPwdSlice,
              (int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count), handle, 0, 0,
              dapi::AsBool(old.SetSuperUserPwdSlice(handle, periods, lastIndex, count)))
QV_EXPORT_ROW(QvBool, SetHoliday, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetHoliday(handle, text)))
QV_EXPORT_ROW(QvBool, SetSuperUserPwd, (int32_t handle, int32_t number, const char* password, int32_t value), handle, 0,
              0, dapi::AsBool(old.SetSuperUserPwd(handle, number, password, dapi::LowByte(value))))
QV_EXPORT_ROW(QvBool, SetNotification, (int32_t handle, const char* text, int32_t value, int32_t wrap), handle, 0, 0,
              dapi::AsBool(old.SetNotification(handle, text, value, dapi::LowByteSet(wrap))))

// ---- time periods, clocking periods, timers and rights -----------------------------------------
QV_EXPORT_ROW(QvBool, SetTimePeriod, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetTimePeriod(handle, text)))
QV_EXPORT_ROW(QvBool, ReadTimePeriod, (int32_t handle, char* text), handle, 0, 0,
              dapi::AsBool(old.ReadTimePeriod(handle, text)))
QV_EXPORT_ROW(QvBool, SetTimePeriodEnable, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetTimePeriodEnable(handle, text)))
QV_EXPORT_ROW(QvBool, ReadTimePeriodEnable, (int32_t handle, char* text), handle, 0, 0,
              dapi::AsBool(old.ReadTimePeriodEnable(handle, text)))
QV_EXPORT_ROW(QvBool, SetTimePeriodExt, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetTimePeriodExt(handle, text)))
QV_EXPORT_ROW(QvBool, ReadTimePeriodExt, (int32_t handle, const char* text, char* out), handle, 0, 0,
              dapi::AsBool(old.ReadTimePeriodExt(handle, text, out)))
QV_EXPORT_ROW(QvBool, ClearTimePeriodExt, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.ClearTimePeriodExt(handle, text)))
QV_EXPORT_ROW(QvBool, SetClockerTime, (int32_t handle, const char* start, const char* end), handle, 0, 0,
              dapi::AsBool(old.SetClockerTime(handle, start, end)))
QV_EXPORT_ROW(QvBool, SetClockerTimeEx, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetClockerTimeEx(handle, text)))
QV_EXPORT_ROW(int32_t, ReadClockerTime, (int32_t handle, char* periods, int32_t unused), handle, -1, -1,
              old.ReadClockerTime(handle, periods, unused))
QV_EXPORT_ROW(int32_t, ReadClockerTimeEx, (int32_t handle, char* text), handle, -1, -1,
              old.ReadClockerTimeEx(handle, text))
QV_EXPORT_ROW(int32_t, SetTimerAndRight, (int32_t handle, int32_t kind, const char* text), handle, -1, -1,
              old.SetTimerAndRight(handle, kind, text))
QV_EXPORT_ROW(int32_t, ReadTimerAndRight, (int32_t handle, int32_t kind, const char* text, char* out), handle, -1, -1,
              old.ReadTimerAndRight(handle, kind, text, out))
QV_EXPORT_ROW(int32_t, DelTimerAndRight, (int32_t handle, int32_t kind, const char* text), handle, -1, -1,
              old.DelTimerAndRight(handle, kind, text))
QV_EXPORT_ROW(int32_t, RealReadClockState, (int32_t handle, int32_t index, char* out), handle, -1, -1,
              old.RealReadClockState(handle, index, out))
QV_EXPORT_ROW(int32_t, RealSetClockState, (int32_t handle, int32_t index, int32_t mode, const char* numbers), handle,
              -1, -1, old.RealSetClockState(handle, index, mode, numbers))
QV_EXPORT_ROW(int32_t, PosRateTime, (int32_t handle, int32_t* value, int32_t index, int32_t kind), handle, -1, -1,
              old.PosRateTime(handle, value, index, kind))

// ---- consumption terminals ---------------------------------------------------------------------
QV_EXPORT_ROW(QvBool, ReadClockMoneySum, (int32_t handle, int32_t* sum), handle, 0, 0,
              dapi::AsBool(old.ReadClockMoneySum(handle, sum)))
QV_EXPORT_ROW(QvBool, ClearClockMoneySum, (int32_t handle), handle, 0, 0, dapi::AsBool(old.ClearClockMoneySum(handle)))
QV_EXPORT_ROW(QvBool, SetPriceList, (int32_t handle, int32_t index, int32_t price), handle, 0, 0,
              dapi::AsBool(old.SetPriceList(handle, index, price)))
QV_EXPORT_ROW(QvBool, ReadPriceList, (int32_t handle, int32_t index, int32_t* price), handle, 0, 0,
              dapi::AsBool(old.ReadPriceList(handle, index, price)))
QV_EXPORT_ROW(QvBool, SetFixPrice, (int32_t handle, int32_t price), handle, 0, 0,
              dapi::AsBool(old.SetFixPrice(handle, price)))
QV_EXPORT_ROW(QvBool, ReadFixPrice, (int32_t handle, int32_t* price), handle, 0, 0,
              dapi::AsBool(old.ReadFixPrice(handle, price)))
QV_EXPORT_ROW(QvBool, SetDayMaxExpenditure, (int32_t handle, int32_t amount), handle, 0, 0,
              dapi::AsBool(old.SetDayMaxExpenditure(handle, amount)))
QV_EXPORT_ROW(QvBool, ReadDayMaxExpenditure, (int32_t handle, int32_t* amount), handle, 0, 0,
              dapi::AsBool(old.ReadDayMaxExpenditure(handle, amount)))
QV_EXPORT_ROW(QvBool, SetDayMaxConsumeTimes, (int32_t handle, int32_t times), handle, 0, 0,
              dapi::AsBool(old.SetDayMaxConsumeTimes(handle, times)))
QV_EXPORT_ROW(QvBool, ReadDayMaxConsumeTimes, (int32_t handle, int32_t* times), handle, 0, 0,
              dapi::AsBool(old.ReadDayMaxConsumeTimes(handle, times)))
QV_EXPORT_ROW(QvBool, SetCardForegift, (int32_t handle, int32_t deposit), handle, 0, 0,
              dapi::AsBool(old.SetCardForegift(handle, deposit)))
QV_EXPORT_ROW(QvBool, ReadCardForegift, (int32_t handle, int32_t* deposit), handle, 0, 0,
              dapi::AsBool(old.ReadCardForegift(handle, deposit)))
QV_EXPORT_ROW(QvBool, SetAllowCharge, (int32_t handle, int32_t format, const char* entry, int32_t amount), handle, 0, 0,
              dapi::AsBool(old.SetAllowCharge(handle, dapi::LowByte(format), entry, amount)))
QV_EXPORT_ROW(QvBool, SetFixMoneyOfZone, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetFixMoneyOfZone(handle, text)))
QV_EXPORT_ROW(QvBool, ReadFixMoneyOfZone, (int32_t handle, char* text), handle, 0, 0,
              dapi::AsBool(old.ReadFixMoneyOfZone(handle, text)))
QV_EXPORT_ROW(QvBool, RealReadState,
              (int32_t handle, int32_t address, int32_t* valueA, int32_t* valueB, char* text1, char* text2), handle, 0,
              0, dapi::AsBool(old.RealReadState(handle, address, valueA, valueB, text1, text2)))
QV_EXPORT_ROW(QvBool, RealAddMoney,
              (int32_t handle, int32_t address, int32_t amount, const char* text, int32_t kind, int32_t value), handle,
              0, 0, dapi::AsBool(old.RealAddMoney(handle, address, amount, text, kind, value)))
QV_EXPORT_ROW(QvBool, RealAnswerLossInfo, (int32_t handle, int32_t address, int32_t answer), handle, 0, 0,
              dapi::AsBool(old.RealAnswerLossInfo(handle, address, answer)))
QV_EXPORT_ROW(QvBool, RealBackData, (int32_t handle, int32_t kind, char* text), handle, 0, 0,
              dapi::AsBool(old.RealBackData(handle, kind, text)))
QV_EXPORT_ROW(QvBool, RealFeedback, (int32_t handle, int32_t address, int32_t value, int32_t error, int32_t unused),
              handle, 0, 0, dapi::AsBool(old.RealFeedback(handle, address, value, error, unused)))
