// The period record of the door operations (SetDoorGuardPeriods and the slice operations):
// five 32-bit integers, in this order.
#pragma once
#include <cstdint>

namespace qv {

struct TOldDoorPeriod {
  int32_t start_hour;    // 0..24
  int32_t start_minute;  // 0..60
  int32_t end_hour;      // 0..24
  int32_t end_minute;    // 0..60
  int32_t flags;         // its low byte is sent; at most 15 for the cipher, alarm, button,
                         // constant-open and CO-alarm tables
};

// Period kinds of SetDoorGuardPeriods.
enum TOldDoorPeriodKind : uint8_t {
  kDoorInOutRight = 0,  // one weekday's in/out right (weekday 1..7)
  kDoorCipher = 1,
  kDoorAlert = 2,
  kDoorButton = 3,
  kDoorConstOpen = 4,
  kDoorCOAlert = 5,
  kDoorHoliday = 6,
  kDoorSuperUserPwd = 7,
};

}  // namespace qv
