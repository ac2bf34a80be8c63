// Settings the simulated device keeps as the host wrote them: a write (read code + 0x80) stores
// its request data and answers with it; the read answers with what was stored. Per-door
// settings are keyed by the first request byte (the door), which the stored data starts with.
#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct StoredSettings {
  // (read code, door) -> data as written; door 0 for device-wide settings.
  std::map<std::pair<uint16_t, uint8_t>, Bytes> values;
  Bytes Get(uint16_t read_code, uint8_t door = 0) const;
};

// Device-wide: read answers the stored data (or `initial`).
void InstallStoredSetting(Device& device, uint16_t read_code, Bytes initial);
// Per door: read answers the door byte and `initial_values` until the door was written.
void InstallPerDoorSetting(Device& device, uint16_t read_code, Bytes initial_values);

}  // namespace qv::sim::ae
