/*
 * Keeps the device's clock as seconds and converts it to and from the wire form. The seconds stand
 * for wall-clock fields read as if they were UTC, so no time zone shift occurs between a set and a
 * read. The store remembers a base value and the moment it was set, and Now adds the time passed
 * since.
 */
#include <ctime>

#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"

namespace qv::sim::ae {

ClockStore::ClockStore() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The local fields go through the UTC conversion on purpose: 08:30 local time is stored as 08:30
  // UTC, and ClockToWire gives 08:30 back.
  Set(ClockSeconds(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec));
}

int64_t ClockStore::Now() const {
  if (frozen) return base_;
  // The steady clock keeps the device time from jumping when the host's clock is adjusted. The
  // cast below drops fractions, so 2.9 seconds count as 2.
  const auto elapsed = std::chrono::steady_clock::now() - base_at_;
  return base_ + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
}

void ClockStore::Set(int64_t seconds) {
  base_ = seconds;
  base_at_ = std::chrono::steady_clock::now();
}

int64_t ClockSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<int64_t>(timegm(&tm));
}

// Gives eight bytes, the year high byte first (2024 is 07 E8) and the weekday last, with 0 for
// Sunday.
Bytes ClockToWire(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  const int year = tm.tm_year + 1900;
  return Bytes{static_cast<uint8_t>(year >> 8), static_cast<uint8_t>(year), static_cast<uint8_t>(tm.tm_mon + 1),
               static_cast<uint8_t>(tm.tm_mday),  static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min),
               static_cast<uint8_t>(tm.tm_sec),   static_cast<uint8_t>(tm.tm_wday)};
}

std::optional<int64_t> ClockFromWire(ByteView wire) {
  // Six bytes reach up to the minute; the second is read through ByteAt because it may be missing.
  // A weekday byte is not looked at.
  if (wire.size() < 6) return std::nullopt;
  const int year = BE16At(wire, 0), month = wire[2], day = wire[3];
  const int hour = wire[4], minute = wire[5], second = ByteAt(wire, 6);
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  const int64_t seconds = ClockSeconds(year, month, day, hour, minute, second);
  // timegm normalises out-of-range days (30 February): such a date is not valid.
  const Bytes back = ClockToWire(seconds);
  // 30 February 2023 comes back as 2 March, so month 3 differs from 2 and the date is refused.
  if (back[2] != month || back[3] != day) return std::nullopt;
  return seconds;
}

void InstallClockFamily(Device& device) {
  device.Handle(0x0101, [](const Request&, Device& d) -> std::optional<Bytes> {
    return ClockToWire(d.Store<ClockStore>().Now());
  });
  // The reply is the clock as it stands after the request; a request that is not a valid
  // clock leaves it unchanged.
  device.Handle(0x0181, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& clock = d.Store<ClockStore>();
    // Kept before the check, so last_set also shows requests that did not change the clock.
    clock.last_set = r.data;
    if (auto seconds = ClockFromWire(r.data)) clock.Set(*seconds);
    return ClockToWire(clock.Now());
  });
}

}  // namespace qv::sim::ae
