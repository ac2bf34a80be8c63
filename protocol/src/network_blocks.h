// The data blocks the network commands share with their broadcast twins: the 23-byte LAN
// settings block (also the service network record) and the upload-server block.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "reply.h"
#include "request.h"

namespace qv::protocol {

// LAN settings block: IP, mask, gateway (4 bytes each), two big-endian ports, a setting byte,
// the MAC address.
struct LanSettings {
  static constexpr size_t kSize = 23;

  std::array<uint8_t, 4> ip{};
  std::array<uint8_t, 4> mask{};
  std::array<uint8_t, 4> gateway{};
  uint16_t port1 = 0;
  uint16_t port2 = 0;
  uint8_t setting = 0;
  std::array<uint8_t, 6> mac{};

  static LanSettings From(const ReplyView& data);
  void AppendTo(Request& q) const;
  // Hands the fields to the caller's outputs: 4 bytes into each address buffer, 6 into the
  // MAC buffer; outputs not given are skipped.
  void CopyOut(uint8_t* ip_out, uint8_t* mask_out, uint8_t* gateway_out, int32_t* port1_out, int32_t* port2_out,
               uint8_t* setting_out, uint8_t* mac_out) const;
  // Clears the same outputs.
  static void ClearOut(uint8_t* ip_out, uint8_t* mask_out, uint8_t* gateway_out, int32_t* port1_out,
                       int32_t* port2_out, uint8_t* setting_out, uint8_t* mac_out);
};

// The upload-server block of command 0x0085: where a device pushes its records.
struct UploadServer {
  enum class Form { kSwitchOff, kAddress, kName };
  static constexpr uint8_t kUploadOn = 3;       // mode bits 0-4
  static constexpr uint8_t kNameForm = 0x20;    // bit 5
  static constexpr uint8_t kOptionBit6 = 0x40;  // bit 6
  static constexpr uint8_t kNotUsed = 0x80;     // bit 7: set when the use flag is 0
  static constexpr uint8_t kNameOnly = 2;       // byte 7 of the name form
  static constexpr uint8_t kTwoAddresses = 3;

  Form form = Form::kSwitchOff;
  std::string_view address = {};  // address form
  int32_t port = 0;
  int32_t option_bit6 = 0;
  int32_t use = 1;
  std::string_view name = {};  // name form
  bool name_only = false;
  std::string_view address1 = {}, address2 = {};  // name form with two addresses

  // Packs the block into `q`: kOk, or kBadParameter for an address text that is not four
  // numbers below 256.
  int32_t Build(Request& q) const;
};

// The flags byte of an upload-server block from its parts.
uint8_t UploadFlags(int32_t mode, int32_t option_bit6, int32_t use);

}  // namespace qv::protocol
