// Changing the address of an old-protocol clock, shared by the exports that do it.
#pragma once
#include <cstdint>

#include "driver_controller.h"

namespace qv::deviceapi {

// Gives the called old-protocol clock on the link of `c` the address `new_id`. When the clock
// takes it, the driver and the controller address it by the new id from then on, and what is
// known of the device (identity, check byte, parity) carries over. False when the clock did not
// take it.
bool SetOldClockId(DriverController& c, int32_t handle, int32_t new_id);

}  // namespace qv::deviceapi
