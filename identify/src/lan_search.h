// The LAN search. Devices are found by broadcasting the current protocol's serial-number read
// (service command 0x8001): every device answers with its device number and serial number. Each
// device is then asked, by broadcasts addressed to its serial number, for its network record
// (0x8002) and its type and edition (0x8003). The functions below turn the collected replies
// (the transport's broadcast text: one line of hex pairs per datagram) into TLanDeviceInfo
// records; they read only what the bytes hold and never write past a field.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "identify/iqvidentify.h"

namespace qv::identify {

inline constexpr uint16_t kSearchSerialCommand = 0x8001;
inline constexpr uint16_t kSearchNetworkCommand = 0x8002;
inline constexpr uint16_t kSearchTypeCommand = 0x8003;

// One device that answered the serial-number broadcast.
struct SearchAnswer {
  uint16_t device_number = 0;
  std::array<uint8_t, 8> serial{};  // 16 decimal digits packed two to a byte
};

// The data of every line of `text` that holds one whole 0xAE frame with a valid CRC answering
// `command`.
std::vector<Bytes> RepliesTo(std::string_view text, uint16_t command);

// The devices of serial-number replies (10 data bytes or more), each serial number once, in
// the order they answered.
std::vector<SearchAnswer> DevicesOf(const std::vector<Bytes>& serial_replies);

// One record from a device's answers: the search serial (the 16 digits, filling the field), the
// device number as clock id, the network record's IP, mask, gateway, MAC and first port, the
// model number from the type bytes. False when the network record is shorter than 23 bytes
// (the record is then left zero). `type` may be empty (model code 0).
bool FillLanRecord(const SearchAnswer& device, ByteView network, ByteView type, TLanDeviceInfo& out);

}  // namespace qv::identify
