// Device type names and their wire forms: the model table of the version read, the suffix codes
// of the 4-byte device type code, and the 16 suffixes the type-and-edition bytes index.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv::protocol {

// The model name for a device type code (model number x 10 + variant, read from 4 BCD digits),
// or the model number as decimal text for codes without a name of their own.
std::string ModelNameOfTypeCode(uint32_t type_code);

// The suffix behind a 4-bit index of the type-and-edition bytes (index 0 and 15: none).
std::string_view ModelSuffixAt(uint8_t index);
// The index of a suffix (exact match); 0 when it is not one of them.
uint8_t ModelSuffixIndex(std::string_view suffix);

// A 4-byte device type code: 2 BCD bytes of the model number x 10 (+ variant digit), then a
// 16-bit suffix code, most significant byte first.
struct DeviceTypeName {
  std::string name;          // model number in decimal followed by the suffix ("123CT")
  int32_t model_number = 0;  // 123
};
// Bytes to name; nothing when the first two bytes are not BCD digits. A suffix code that is
// not known gives no suffix.
std::optional<DeviceTypeName> DeviceTypeCodeToName(ByteView four);
// Name to bytes: the first two characters read as one hex byte, the third followed by "0" as the
// next, the rest a suffix looked up without regard to case. Nothing when a character is not hex
// or the suffix is not known.
std::optional<std::array<uint8_t, 4>> NameToDeviceTypeCode(std::string_view name);

}  // namespace qv::protocol
