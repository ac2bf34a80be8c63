// One-byte settings of the simulated device: read with the read code (the value in data byte 0),
// written with the read code + 0x80 (the reply repeats the value).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>

namespace qv::sim::ae {

class Device;

struct ByteSettingStore {
  std::map<uint16_t, uint8_t> values;  // by read code
};

void InstallByteSettings(Device& device, std::initializer_list<uint16_t> read_codes);

}  // namespace qv::sim::ae
