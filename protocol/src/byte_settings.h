// One-byte device settings. The rule: read with the group's read code, which answers the value
// in data byte 0 (an empty reply is 9); write with the read code + 0x80 and the value's low byte,
// accepted when the reply repeats it (an empty reply is 9). Each row of the table below names
// where a setting departs from the rule.
#pragma once
#include <cstdint>

#include "common/result_codes.h"

namespace qv::protocol {

class QVProtocol;

struct ByteSetting {
  // How a write's reply is judged.
  enum class WriteCheck : uint8_t {
    kEcho,           // data byte 0 must repeat the value; an empty reply is 9
    kEchoWhenGiven,  // as kEcho, but an empty reply is accepted
    kAnyData,        // any reply with data is accepted (the value is not compared)
  };

  uint16_t read_code = 0;
  bool writes_on_read_code = false;  // the write goes out with the read code, not + 0x80
  int32_t preset = kUnknownError;  // result when the operation fails unexpectedly
  bool empty_read_ok = false;      // an empty read reply succeeds with the value 0
  WriteCheck write_check = WriteCheck::kEcho;
  int32_t out_of_range = kOk;      // result for a value outside 0..255 (kOk: its low byte is sent)

  constexpr uint16_t write_code() const {
    return writes_on_read_code ? read_code : static_cast<uint16_t>(read_code | 0x80);
  }
};

namespace byte_setting {
// Display contrast: written with the read code itself (the device takes the value byte as
// the write); an empty read reply leaves 0; a write outside 0..255 is 12, an empty write reply
// is accepted, and every failure inside is 12.
inline constexpr ByteSetting kDisplayContrast{.read_code = 0x0308,
                                              .writes_on_read_code = true,
                                              .preset = kBadParameter,
                                              .empty_read_ok = true,
                                              .write_check = ByteSetting::WriteCheck::kEchoWhenGiven,
                                              .out_of_range = kBadParameter};
// Back-light display type: the write's reply only has to carry data.
inline constexpr ByteSetting kBackLightDisplayType{.read_code = 0x030C,
                                                   .write_check = ByteSetting::WriteCheck::kAnyData};
// MF card password select: a write outside 0..255 is 9; an empty write reply is accepted.
inline constexpr ByteSetting kMFCardPasswordSelect{.read_code = 0x0603,
                                                   .write_check = ByteSetting::WriteCheck::kEchoWhenGiven,
                                                   .out_of_range = kFunctionFailed};
inline constexpr ByteSetting kClockKeyAuth{.read_code = 0x0604};
// Also read and written as the consumption card-number mode.
inline constexpr ByteSetting kRealTimeCardType{.read_code = 0x060A};
// CPU card authentication mode: every failure inside is 9.
inline constexpr ByteSetting kAuthorMode{.read_code = 0x060C, .preset = kFunctionFailed};
}  // namespace byte_setting

// Reads the setting into *value (set to 0 first; a missing pointer is 12).
int32_t ReadByteSetting(QVProtocol& driver, const ByteSetting& setting, int32_t* value);
int32_t WriteByteSetting(QVProtocol& driver, const ByteSetting& setting, int32_t value);

}  // namespace qv::protocol
