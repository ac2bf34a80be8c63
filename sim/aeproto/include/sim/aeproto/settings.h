// The simulated device's settings families: manager cards, scheduling and groups, consumption
// settings and rules, bell, lamp and outputs. Most settings are a read code and its write code
// (read | 0x80): the write keeps the request data and repeats it, the read answers what was kept.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

// Kept settings by read code.
struct SettingStore {
  std::map<uint16_t, Bytes> values;
};

// A read code with its write code; `initial` answers reads until the first write.
void InstallEchoSetting(Device& device, uint16_t read_code, Bytes initial);

// Manager card entries as written (index, kind, card number, password), by index.
struct ManagerCardStore {
  std::map<uint8_t, std::array<uint8_t, 9>> entries;
};

// One consumption rule as the terminal keeps it.
struct ConsumeRule {
  uint8_t code = 0;
  uint8_t use_range = 0;
  Bytes items;
};
struct ConsumeRuleStore {
  std::vector<ConsumeRule> rules;
};

// What the device did last without keeping it as a setting.
struct OutputStore {
  Bytes last_output_control;  // data of the last 0x08C1
  int32_t last_deduct = -1;   // amount of the last 0x02C1
  uint8_t current_work_model = 0x4B;
  uint8_t value_0841 = 7;
};

void InstallManagerCardFamily(Device& device);
void InstallSchedulingFamily(Device& device);
void InstallConsumptionFamily(Device& device);
void InstallConsumeRuleFamily(Device& device);
void InstallOutputFamily(Device& device);

}  // namespace qv::sim::ae
