// The simulated device's display settings (group 0x03). Texts are kept as they travel: GBK
// bytes with NUL line breaks and their end NUL.
#pragma once
#include <cstdint>
#include <map>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct DisplayStore {
  uint8_t scheduling_flags = 0;     // bit 7 set: disabled; bit 3: option
  Bytes scheduling_text;
  std::map<uint8_t, Bytes> logos;   // by selector
  std::map<uint8_t, Bytes> setups;  // by selector, as sent (the end NUL included)
  Bytes back_light;                 // count, then 5 bytes a period
  std::map<uint8_t, Bytes> time_names;
  uint8_t clock_in_kind = 0;
  Bytes clock_in_text;
  uint8_t clock_mark = 0;
  Bytes clock_mark_block;
  uint8_t card_result_type[2] = {0, 0};
  Bytes power_on;                   // lines, each with its NUL, then one more NUL
  Bytes login;                      // two texts, each with its NUL
  Bytes last_screen;                // data of the last 0x03C1 / 0x03C2
  uint16_t last_screen_command = 0;
};

void InstallDisplayFamily(Device& device);

}  // namespace qv::sim::ae
