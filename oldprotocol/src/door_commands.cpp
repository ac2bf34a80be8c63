// The door commands: weekly access periods and the period tables of the further door
// functions, the holiday list, the lock's open time, the door-open alarm and opening the door.
#include <algorithm>
#include <span>

#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/door_periods.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

constexpr int32_t kMaxPeriodHour = 24;
constexpr int32_t kMaxPeriodMinute = 60;  // 60 is taken: the end of an hour
constexpr int32_t kMaxFunctionFlags = 15;
// A period is written as ten characters, so 40 Fs fill four periods.
constexpr size_t kClearedTableFs = 40;
constexpr size_t kHolidayTextSize = 80;
constexpr size_t kHolidayHalf = 40;
constexpr uint8_t kLastKind = kDoorSuperUserPwd;
constexpr int32_t kMaxDecimalLockTime = 99;  // "CI8" carries two decimal digits

// The letter behind "CI" of a period table (a weekday's for kind 0).
char PeriodTableLetter(uint8_t kind, uint8_t weekday) {
  switch (kind) {
    // Weekday 1 has the letter J, set apart from the others; weekdays 2 to 7 run from D to I.
    case kDoorInOutRight: return weekday == 1 ? 'J' : static_cast<char>('B' + weekday);
    case kDoorHoliday: return 'Q';
    case kDoorSuperUserPwd: return 'T';
    // Counted on from J, which belongs to weekday 1: kind 1 gives K.
    default: return static_cast<char>('J' + kind);
  }
}

// Each hour and minute is checked by itself. Start and end are not compared, so 22:00 to 06:00
// passes, and so does 24:60.
bool PeriodIsValid(const TOldDoorPeriod& p, uint8_t kind) {
  auto hour = [](int32_t h) { return h >= 0 && h <= kMaxPeriodHour; };
  auto minute = [](int32_t m) { return m >= 0 && m <= kMaxPeriodMinute; };
  if (!hour(p.start_hour) || !hour(p.end_hour) || !minute(p.start_minute) || !minute(p.end_minute)) return false;
  const bool function_table = kind >= kDoorCipher && kind <= kDoorCOAlert;
  // Only the low byte of the flags is tested because only that byte is sent. For the kinds from
  // kDoorCipher to kDoorCOAlert it must fit one hex digit; other kinds take any byte.
  return !function_table || (p.flags & 0xFF) <= kMaxFunctionFlags;
}

std::optional<int64_t> DecimalReply(std::string_view reply) { return old::ParseWholeNumber<int64_t>(reply, 10); }

}  // namespace

bool OldQVProtocol::SetDoorGuardPeriods(OldHandle handle, uint8_t kind, const void* periods, int32_t last_index,
                                        int32_t count, uint8_t weekday) {
  if (kind > kLastKind) return false;
  if (kind == kDoorInOutRight && (weekday < 1 || weekday > 7)) return false;
  // The records sent must lie within the caller's array (its last index given).
  if (count < 0 || last_index < -1 || count > last_index + 1) return false;
  if (count > 0 && periods == nullptr) return false;
  const std::span<const TOldDoorPeriod> records(static_cast<const TOldDoorPeriod*>(periods),
                                                static_cast<size_t>(count));
  // The whole table is checked before the command is built, so one bad period keeps all of them
  // from being sent.
  if (!std::all_of(records.begin(), records.end(), [kind](const auto& p) { return PeriodIsValid(p, kind); }))
    return false;
  OldCommandText command("CI");
  command.Text(std::string(1, PeriodTableLetter(kind, weekday)));
  // A count of 0 is a valid call: it clears the table by filling it with Fs.
  if (records.empty()) command.Text(std::string(kClearedTableFs, 'F'));
  for (const TOldDoorPeriod& p : records) {
    // All periods travel in one command. 08:30 to 17:05 with flags 1 is written as 0830170501.
    command.Dec(p.start_hour, 2).Dec(p.start_minute, 2).Dec(p.end_hour, 2).Dec(p.end_minute, 2);
    command.Hex(static_cast<uint8_t>(p.flags), 2);
  }
  return oldops::Set(*this, handle, command.str());
}

bool OldQVProtocol::SetInOutRight(OldHandle handle, uint8_t weekday, const void* periods, int32_t last_index,
                                  int32_t count) {
  return SetDoorGuardPeriods(handle, kDoorInOutRight, periods, last_index, count, weekday);
}

// The methods made here pass weekday 0, which is allowed because only kDoorInOutRight checks the
// weekday or uses it for its letter.
#define QV_DOOR_SLICE(name, kind)                                                                 \
  bool OldQVProtocol::name(OldHandle handle, const void* periods, int32_t last_index, int32_t count) { \
    return SetDoorGuardPeriods(handle, kind, periods, last_index, count, 0);                      \
  }
QV_DOOR_SLICE(SetCipherSlice, kDoorCipher)
QV_DOOR_SLICE(SetAlertSlice, kDoorAlert)
QV_DOOR_SLICE(SetButtonSlice, kDoorButton)
QV_DOOR_SLICE(SetConstOpenSlice, kDoorConstOpen)
QV_DOOR_SLICE(SetCOAlertSlice, kDoorCOAlert)
QV_DOOR_SLICE(SetHolidaySlice, kDoorHoliday)
QV_DOOR_SLICE(SetSuperUserPwdSlice, kDoorSuperUserPwd)
#undef QV_DOOR_SLICE

bool OldQVProtocol::SetHoliday(OldHandle handle, const char* text) {
  if (text == nullptr) return false;
  // Starts as all Fs, so every place the text does not reach is sent as unused.
  std::string days(kHolidayTextSize, 'F');
  size_t filled = 0;
  // Separators take no place in the field, and characters beyond the 80th are ignored. "0101,0501"
  // becomes 01010501 followed by 72 Fs.
  for (const char* c = text; *c != 0 && filled < kHolidayTextSize; ++c) {
    if (*c == ',' || *c == ';' || *c == '|') continue;
    days[filled++] = *c;
  }
  const std::string_view all(days);
  // The list goes in two halves, and the second is sent even when it holds only Fs, so it replaces
  // what that half held before. A refused first half ends the call; if the second is refused, the
  // first is already set.
  if (!oldops::Set(*this, handle, OldCommandText("CIP0").Text(all.substr(0, kHolidayHalf)).str())) return false;
  return oldops::Set(*this, handle, OldCommandText("CIP1").Text(all.substr(kHolidayHalf)).str());
}

bool OldQVProtocol::ReadCI7Value(OldHandle handle, int32_t* value) {
  if (!IsValidHandle(handle)) return false;
  const auto reply = oldops::Read(*this, handle, "CI7");
  const int64_t number = reply ? DecimalReply(*reply).value_or(0) : 0;
  // Support is judged more strictly than success: a reply of 0, or one that is no number, makes
  // the call return true with value 0 but records the command as unsupported. No reply also
  // records it so.
  SetCommandSupport(handle, old::kCI7Value, reply.has_value() && number > 0);
  if (!reply) return false;
  old::PutValue(value, static_cast<int32_t>(number));
  return true;
}

bool OldQVProtocol::SetLockOpenTimeLen(OldHandle handle, int32_t time) {
  if (!IsValidHandle(handle)) return false;
  const uint8_t seconds = static_cast<uint8_t>(time);
  // The class decides both command and width: 5 goes as "CW005" to class 1 and as "CI805" to
  // classes 2 and 3. Any other class is refused without sending.
  switch (oldops::DeviceClass(*this, handle)) {
    case old::kOldClass1: return oldops::Set(*this, handle, OldCommandText("CW").Dec(seconds, 3).str());
    case old::kOldClass2:
    case old::kOldClass3:
      // A third digit would be read as part of the next field: such times are refused.
      if (seconds > kMaxDecimalLockTime) return false;
      return oldops::Set(*this, handle, OldCommandText("CI8").Dec(seconds, 2).str());
    default: return false;
  }
}

bool OldQVProtocol::ReadLockOpenTimeLen(OldHandle handle, int32_t* time) {
  old::PutValue(time, 0);
  if (!IsValidHandle(handle)) return false;
  const int32_t device_class = oldops::DeviceClass(*this, handle);
  const auto reply = oldops::Read(*this, handle, "CI8");
  if (!reply) return false;
  int64_t value = 0;
  // The same digits mean different times by class: "10" is 10 from class 3, but 16 from class 2,
  // which answers in hex. For other classes a valid reply still succeeds, with the time left at 0.
  if (device_class == old::kOldClass3) value = DecimalReply(*reply).value_or(0);
  if (device_class == old::kOldClass2) value = old::ParseWholeNumber<int64_t>(*reply, 16).value_or(0);
  old::PutValue(time, static_cast<int32_t>(value));
  return true;
}

bool OldQVProtocol::ReadDoorOpenState(OldHandle handle, int32_t* state) {
  old::PutValue(state, 0);
  const auto reply = oldops::Read(*this, handle, "CI9");
  if (!reply) return false;
  // A reply that is no number stores 0 and still succeeds, so only the return value tells a failed
  // read from a state of 0.
  old::PutValue(state, static_cast<int32_t>(DecimalReply(*reply).value_or(0)));
  return true;
}

bool OldQVProtocol::SetDoorOpenTimeoutAlarmState(OldHandle handle, int32_t state) {
  // The digit is what tells this setting from the read in ReadDoorOpenState, which sends "CI9"
  // alone. Any state but 0 goes as 1, keeping the field at one digit.
  return oldops::Set(*this, handle, OldCommandText("CI9").Dec(state == 0 ? 0 : 1, 1).str());
}

bool OldQVProtocol::ControlOpenDoor(OldHandle handle) { return oldops::Set(*this, handle, "CQ"); }

}  // namespace qv
