// The simulated device's service commands of group 0x80 (serial number and type and edition
// live with the identity): network record (0x8002/0x8082), memory (0x8004/0x8084), system
// information (0x8041), device function (0x80C2), flush card (0x80C1), LCD type and mode
// (0x8005/0x8085), COM settings and outer modules (0x8006/0x8086, 0x8007/0x8087) and the EMAP
// key block (0x80D0/0x80D1).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct ServiceStore {
  static constexpr size_t kAreaSize = 0x10000;  // bytes per memory area

  // IP, mask, gateway, first port, second port, further byte, MAC: 23 bytes as on the wire.
  std::array<uint8_t, 23> network{127, 0, 0, 1,   255, 255, 255, 0, 127,  0,    0,    254,
                                  0x13, 0x8D, 0x07, 0xD0, 0x00, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::map<uint8_t, Bytes> memory;  // area -> kAreaSize bytes, made on first use
  uint8_t system_info = 0x21;
  uint8_t type_and_mode = 2;
  uint8_t com_info = 3;
  uint8_t com_info1 = 4;
  std::map<uint8_t, uint8_t> outer_modules{{1, 7}};
  Bytes emap_key{0x45, 0x4D, 0x41, 0x50, 0x01, 0x02};
  std::vector<Bytes> flushed;  // data of each flush-card request

  Bytes& Area(uint8_t area) {
    Bytes& a = memory[area];
    if (a.empty()) a.assign(kAreaSize, 0);
    return a;
  }
};

void InstallServiceFamily(Device& device);

}  // namespace qv::sim::ae
