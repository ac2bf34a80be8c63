// The status results of the terminal operations that answer a number instead of a Boolean.
#pragma once
#include <cstdint>

namespace qv {

// PosRateTime.
enum TOldRateTimeStatus : int32_t {
  kRateTimeDone = 0,
  kRateTimeBadArgument = 1,  // value above 65,535 (or below 0), index outside 1..8, kind not 1 or 2
  kRateTimeRefused = 2,      // set: the device did not confirm
  kRateTimeNotANumber = 3,   // read: no reply, or one that is not a number (the value is 0)
};

// SwitchDataPage.
enum TOldDataPageStatus : int32_t {
  kDataPageSwitched = 0,
  kDataPageLowest = 1,     // down: no page below (within 0x30..0x9F)
  kDataPageHighest = 2,    // up: no page above
  kDataPageBadWord = 3,    // a page word without its complements (or too short)
  kDataPageNotSwitched = 4,  // the new page's word says it is not to be used
  kDataPageFailed = 5,     // no device, no call, or no reply
};

}  // namespace qv
