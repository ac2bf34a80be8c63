// The records the clocking-period and bell-schedule reads fill.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

// One bell entry as ReadRing hands it out: four 32-bit integers, in this order.
struct TOldBellEntry {
  int32_t hour;         // 0..24
  int32_t minute;       // 0..60
  int32_t third;        // the entry's third value, as the device keeps it (0..99)
  int32_t ring_length;  // 1..99
};
static_assert(sizeof(TOldBellEntry) == 16);

// The bell table holds eight blocks of four entries: ReadRing writes at most this many.
inline constexpr size_t kOldBellEntryCount = 32;

// One clocking period as ReadClockerTime writes it: the start "hhmm" and a NUL in the first six
// bytes, the end "hhmm" and a NUL from the seventh byte on (12 bytes).
struct TOldClockingPeriod {
  char start[6];
  char end[6];
};
static_assert(sizeof(TOldClockingPeriod) == 12);

// A clock keeps four clocking periods: ReadClockerTime writes at most this many.
inline constexpr size_t kOldClockingPeriodCount = 4;
// ReadClockerTimeEx: the start and end digits of each period (8 characters) and a NUL.
inline constexpr size_t kOldClockingTextSize = 8 * kOldClockingPeriodCount + 1;

}  // namespace qv
