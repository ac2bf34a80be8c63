// The simulated device's identity: device id and serial number (0x0001, service 0x8001/0x8081),
// baud rates (0x0002/0x0082), device id (0x0081), version (0x0004) and type and edition
// (service 0x8003/0x8083), and the custom text (0x0041/0x00C1).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct IdentityStore {
  uint16_t device_id = 1;
  // 16 decimal digits packed two to a byte.
  std::array<uint8_t, 8> serial{0x20, 0x24, 0x05, 0x17, 0x00, 0x00, 0x12, 0x34};
  // Baud rate per port selector.
  std::map<uint8_t, uint32_t> baud_rates{{0, 115200}, {1, 9600}};
  // Type code: 4 BCD digits of model number x 10 + variant (K63, variant 3).
  std::array<uint8_t, 2> type{0x06, 0x33};
  // Firmware version 2.100517.
  std::array<uint8_t, 4> edition{0x02, 0x10, 0x05, 0x17};
  // The device text with its NUL, and what follows it (a 4-byte device type code on some models).
  Bytes block{'Q', 'V', '-', 'T', 'A', 0};
  std::string custom_text = "Reception";
};

void InstallIdentityFamily(Device& device);

// The type code of a model text "K<number>" or "K<number>:<variant>" (number 1-999, variant
// 0-9, 0 when left out): "K95" gives 09 50, "K63:3" gives 06 33. nullopt for any other text.
std::optional<std::array<uint8_t, 2>> ModelTypeCode(std::string_view text);
// The version bytes of "<major>.<fraction>" (major 0-99, one to six fraction digits, padded
// with zeros): "2.10" gives 02 10 00 00, "2.100517" gives 02 10 05 17. nullopt otherwise.
std::optional<std::array<uint8_t, 4>> VersionBytes(std::string_view text);

}  // namespace qv::sim::ae
