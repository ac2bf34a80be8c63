// The simulated device's small settings of group 0x01: card time interval (0x0102/0x0182),
// the 8-byte work-mode block (0x0103/0x0183), automatic time correction (0x0109/0x0189),
// sound settings (0x010A/0x018A), application mode (0x010C/0x018C), settings reset (0x01C1)
// and the fixed user parameter (0x01C2). Each setting is kept as it travels on the wire.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct DeviceSettingStore {
  std::array<uint8_t, 4> card_interval{0x00, 0x3C, 0x00, 0x0A};  // second, then first
  std::array<uint8_t, 8> work_mode{0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x10, 0x00};
  std::array<uint8_t, 3> auto_correct{1, 3, 30};
  std::array<uint8_t, 3> sound{1, 5, 0};
  uint8_t application_mode = 0;
  uint8_t fixed_user_param = 0;
  // Tests: the status byte the settings reset answers, the kinds it was asked for, and whether
  // the device keeps its work-mode block and answers a write with the old one.
  uint8_t init_status = 0;
  std::vector<uint8_t> init_kinds;
  bool refuse_work_mode = false;
};

void InstallDeviceSettingFamily(Device& device);

}  // namespace qv::sim::ae
