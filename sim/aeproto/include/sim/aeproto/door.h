// The simulated device's door settings: per-door values stored as written (StoredSettings), the
// device-wide door values, and the door state that door actions change.
#pragma once
#include <cstdint>
#include <vector>

namespace qv::sim::ae {

class Device;

struct DoorState {
  uint32_t state = 0;            // bit d set while door d is open
  std::vector<uint8_t> actions;  // every action received, in order
};

// Actions: 1 opens door 1, 2 closes it; others are only recorded.
void InstallDoorFamily(Device& device);

}  // namespace qv::sim::ae
