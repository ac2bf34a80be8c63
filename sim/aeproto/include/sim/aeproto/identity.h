// The simulated device's identity (command 0x0001: device id and serial number).
#pragma once
#include <array>
#include <cstdint>

namespace qv::sim::ae {

class Device;

struct IdentityStore {
  uint16_t device_id = 1;
  // 16 decimal digits packed two to a byte.
  std::array<uint8_t, 8> serial{0x20, 0x24, 0x05, 0x17, 0x00, 0x00, 0x12, 0x34};
};

void InstallIdentityFamily(Device& device);

}  // namespace qv::sim::ae
