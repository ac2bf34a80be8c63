// Record totals, the card interval, the clocking periods and the bell schedule of the old
// clocks. Periods are read from device memory (four BCD periods at 0x1300), bell entries from
// the EEPROM table at 0x180.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/service_replies.h"

namespace qv {
namespace {

using enum old::OldFeature;

constexpr double kIntervalStep = 0.25;  // the card interval travels in quarter seconds
constexpr double kMaxIntervalSteps = 255;
constexpr size_t kPeriodGroup = 8;       // "hhmm" start and end
constexpr int32_t kMaxTwoDigits = 99;
constexpr uint32_t kBellTable = 0x180;
constexpr size_t kBellBlocks = 8;

bool IsNewerClass(int32_t device_class) {
  return device_class == old::kOldClass2 || device_class == old::kOldClass3;
}

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

std::string PeriodCommand(std::string_view start, std::string_view end) {
  return OldCommandText("CI4").Text(old::FixedWidthText(start, 4)).Text(old::FixedWidthText(end, 4)).str();
}

// The periods in device memory; nullopt when the read failed or its reply is no period unit.
std::optional<std::vector<old::ClockingPeriod>> ReadPeriods(OldQVProtocol& d, OldHandle handle) {
  const auto reply = oldops::Read(d, handle, "C03001300");
  if (!reply) return std::nullopt;
  return old::ParseClockingPeriods(*reply);
}

}  // namespace

// --- Record totals ---

bool OldQVProtocol::ReadClockRecordTotal(OldHandle handle, int32_t* total) {
  const auto reply = old::ReadFeature(*this, handle, kClockRecordTotal);
  if (!reply) return false;
  old::PutValue(total, old::ParseWholeNumber<int32_t>(*reply, 10).value_or(0));
  return true;
}

bool OldQVProtocol::ReadMaxClockRecordTotal(OldHandle handle, int32_t* total) {
  // The read succeeds with any valid reply; the feature counts as supported only with a total.
  static constexpr const old::FeatureProbe& kRow = *old::FindFeatureProbe(kMaxClockRecordTotal);
  const auto reply = ReadForFeature(handle, kRow.command, kRow.feature, kRow.gate, FeatureRecord::kKeep);
  if (IsValidHandle(handle)) SetCommandSupport(handle, kRow.feature, reply && kRow.accept(*reply));
  if (!reply) return false;
  old::PutValue(total, old::ParseWholeNumber<int32_t>(*reply, 10).value_or(0));
  return true;
}

// --- Card interval ---

bool OldQVProtocol::SetCardTimeInterval(OldHandle handle, double interval) {
  // The interval goes as a count of quarter seconds in one byte: what does not fit is refused,
  // never wrapped into another interval.
  const double steps = std::trunc(interval / kIntervalStep);
  if (!(steps >= 0 && steps <= kMaxIntervalSteps)) return false;
  if (!IsValidHandle(handle) || !IsNewerClass(oldops::DeviceClass(*this, handle))) return false;
  return oldops::Set(*this, handle, OldCommandText("CH7").Dec(static_cast<int64_t>(steps)).str());
}

bool OldQVProtocol::ReadCardTimeInterval(OldHandle handle, double* interval) {
  const auto reply = old::ReadFeature(*this, handle, old::kCardTimeInterval);
  if (!reply) return false;
  // Quarter seconds, as many digits as the setting wrote (an interval of 2.5 s or more has two
  // or three): the leading digits of the reply, 0 when it begins with none.
  const std::string_view text(*reply);
  const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  const int32_t steps = old::ParseWholeNumber<int32_t>(text.substr(0, std::min<size_t>(digits, 3)), 10).value_or(0);
  old::PutValue(interval, steps * kIntervalStep);
  return true;
}

// --- Clocking periods ---

bool OldQVProtocol::SetWholeTimeClock(OldHandle handle) { return oldops::Set(*this, handle, "CI3"); }

int32_t OldQVProtocol::ReadClockerTime(OldHandle handle, char* periods, int32_t) {
  if (periods == nullptr) return 0;
  const auto found = ReadPeriods(*this, handle);
  if (!found) return 0;
  for (size_t i = 0; i < found->size(); ++i) {
    TOldClockingPeriod entry{};
    std::memcpy(entry.start, (*found)[i].start.data(), 4);
    std::memcpy(entry.end, (*found)[i].end.data(), 4);
    std::memcpy(periods + i * sizeof entry, &entry, sizeof entry);
  }
  return static_cast<int32_t>(found->size());
}

int32_t OldQVProtocol::ReadClockerTimeEx(OldHandle handle, char* out) {
  if (out == nullptr) return 0;
  const auto found = ReadPeriods(*this, handle);
  if (!found) return 0;
  std::string text;
  for (const old::ClockingPeriod& p : *found) text += p.start + p.end;
  if (!old::PutText(out, kOldClockingTextSize, text)) return 0;
  return static_cast<int32_t>(found->size());
}

bool OldQVProtocol::SetClockerTime(OldHandle handle, const char* start, const char* end) {
  if (start == nullptr || end == nullptr) return false;
  return oldops::Set(*this, handle, PeriodCommand(start, end));
}

bool OldQVProtocol::SetClockerTimeFor2(OldHandle handle, const char* start, const char* end, const char* third) {
  if (start == nullptr || end == nullptr || third == nullptr) return false;
  return oldops::Set(*this, handle, PeriodCommand(start, end) + old::FixedWidthText(third, 2));
}

bool OldQVProtocol::ReadClockerTimeFor2(OldHandle handle, const char** out) {
  if (out == nullptr) return false;
  const auto reply = oldops::Read(*this, handle, "CI466666666");
  if (!reply) return false;
  // The text stays with the object, readable until its next call of this operation.
  clocking_periods_text_ = old::ReorderClockerTimeFor2(*reply);
  *out = clocking_periods_text_.c_str();
  return true;
}

bool OldQVProtocol::SetClockerTimeEx(OldHandle handle, const char* text) {
  const std::string_view groups = TextOf(text);
  if (text == nullptr || groups.size() % kPeriodGroup != 0) return false;
  if (!SetWholeTimeClock(handle)) return false;
  // A period the clock refuses ends the setting: the result never hides a refused period.
  for (size_t at = 0; at < groups.size(); at += kPeriodGroup) {
    if (!oldops::Set(*this, handle, PeriodCommand(groups.substr(at, 4), groups.substr(at + 4, 4)))) return false;
  }
  return true;
}

bool OldQVProtocol::SetRepeatClockerTime(OldHandle handle, int32_t minutes) {
  if (minutes < 0) return false;  // a sign is no digit the clock could read
  if (!IsValidHandle(handle) || !IsNewerClass(oldops::DeviceClass(*this, handle))) return false;
  return oldops::Set(*this, handle, OldCommandText("CI5").Dec(minutes, 2).str());
}

bool OldQVProtocol::ReadRepeatClockerTime(OldHandle handle, int32_t* minutes) {
  const auto reply = old::ReadFeature(*this, handle, old::kRepeatClockerTime);
  if (!reply) return false;
  old::PutValue(minutes, old::ParseWholeNumber<int32_t>(*reply, 16).value_or(0));
  return true;
}

// --- Bell ---

bool OldQVProtocol::ClearRing(OldHandle handle) {
  if (!IsValidHandle(handle)) return false;
  const bool ok = oldops::Set(*this, handle, "CI1");
  SetCommandSupport(handle, old::kClearRing, ok);
  return ok;
}

bool OldQVProtocol::SetRing(OldHandle handle, uint8_t value1, uint8_t value2, uint8_t value3, int32_t value4) {
  // Two digits each: a third digit would shift every field after it.
  if (value1 > kMaxTwoDigits || value2 > kMaxTwoDigits || value3 > kMaxTwoDigits || value4 < 0 ||
      value4 > kMaxTwoDigits)
    return false;
  return oldops::Set(*this, handle,
                     OldCommandText("CI2").Dec(value1, 2).Dec(value2, 2).Dec(value3, 2).Dec(value4, 2).str());
}

int32_t OldQVProtocol::ReadRing(OldHandle handle, TOldBellEntry* entries, int32_t) {
  if (entries == nullptr) return -1;
  const std::span<TOldBellEntry> out(entries, kOldBellEntryCount);
  size_t n = 0;
  for (size_t block = 0; block < kBellBlocks; ++block) {
    uint8_t unit[old::kMemoryUnitSize];
    if (!ReadEEPROMData(handle, static_cast<int32_t>(kBellTable + old::kMemoryUnitSize * block), unit)) {
      if (n == 0) return -1;
      break;
    }
    old::MemoryUnit bytes;
    std::memcpy(bytes.data(), unit, bytes.size());
    n += old::ParseBellEntries(bytes, out.subspan(n));
  }
  return static_cast<int32_t>(n);
}

}  // namespace qv
