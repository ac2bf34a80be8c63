// Sizes of the caller buffers that the door, consumption, registered-card, parameter-area,
// terminal and K09 operations write texts into (the NUL included). A reply that does not fit
// is never cut: the operation fails and the buffer gets the empty text.
#pragma once
#include <cstddef>

namespace qv {

// ReadSystemCardRange: each of the two numbers (ten digits).
inline constexpr size_t kOldRangeTextSize = 11;
// ReadClockTimePeriodsK09, ReadClockTimePeriodsK09Ex, ReadAllowChargePeriodsK09: each out text.
inline constexpr size_t kOldK09TextSize = 1024;
// RealReadState: text 1 (a decimal number) and text 2 (six characters).
inline constexpr size_t kOldPurseTextSize = 16;
// ReadCardParseStyle (four hex digits).
inline constexpr size_t kOldParseStyleTextSize = 5;
// ReadOEMMachineModel (16 characters).
inline constexpr size_t kOldOEMModelTextSize = 17;
// The other text reads of these families (ReadFixMoneyOfZone, ReadRegisiterCardList,
// ReadTimerAndRight, RealReadRecordEx, RealReadClockState, ClockConfig, CheckCardExists,
// ReadICSectorParameter, ReadTimePeriodExt, ReadDinStartEntTimeAndPrice,
// ReadCardManyGroupChecksK31) use kOldReadTextSize (256) of old_session.h.
// Readholidaytabale hands out a text the driver object keeps: valid until the object's next
// Readholidaytabale or its release.
// SendComCmd writes at most the caller's size; a reply that does not fit fails (size -1).

}  // namespace qv
