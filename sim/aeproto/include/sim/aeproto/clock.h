// The simulated device's clock (commands 0x0101 read, 0x0181 set). The clock runs from the
// value it was last set to; on the wire it is 8 bytes: year big-endian, month, day, hour,
// minute, second, weekday (0 = Sunday).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct ClockStore {
  ClockStore();  // starts at the host's local time
  // Device time as seconds since 1970-01-01, counting the calendar fields as if they were UTC.
  int64_t Now() const;
  void Set(int64_t seconds);
  // Tests: time stands still at the value set (or goes on running).
  bool frozen = false;
  Bytes last_set;  // data of the last set request, as received

 private:
  int64_t base_ = 0;
  std::chrono::steady_clock::time_point base_at_;
};

Bytes ClockToWire(int64_t seconds);
// Seconds of a wire clock; nullopt when its fields are not a valid date and time.
std::optional<int64_t> ClockFromWire(ByteView wire);
// Seconds of calendar fields (no validity check beyond what the caller did).
int64_t ClockSeconds(int year, int month, int day, int hour, int minute, int second);

void InstallClockFamily(Device& device);

}  // namespace qv::sim::ae
