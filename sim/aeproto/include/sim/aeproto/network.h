// The simulated device's network settings (group 0x00 and the service network record): LAN
// settings, upload server, online address, WIFI. Frames addressed by a serial number (8
// address bytes) are answered only when it is this device's; by broadcast the device then
// answers from its own address.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;
struct Request;

struct NetworkStore {
  // IP, mask, gateway, two ports, a setting byte, the MAC (23 bytes).
  Bytes lan{192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1, 0x13, 0x88, 0x07, 0xD0, 0,
            0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  Bytes upload_server = Bytes(7, 0);  // the last upload-server block set
  Bytes online;                       // the last online address set
  struct Wifi {
    uint8_t security = 0;
    std::string network;
    std::string key;
  };
  std::map<uint8_t, Wifi> wifi;
  uint8_t wifi_id = 0;
};

// False for a frame addressed to another device's serial number.
bool AddressedHere(const Request& request, Device& device);

void InstallNetworkFamily(Device& device);
// The service network record by device address (0x8002 read, 0x8082 set) that the
// broadcasts read and write.
void InstallBroadcastFamily(Device& device);

}  // namespace qv::sim::ae
