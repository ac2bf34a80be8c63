// The device API's hex texts with lower-case digits ("0a ff ") and its test of a link handle.
// The drivers write their hex texts in upper case (OString::BytesToHex); hosts of the device
// API read lower case, so the two stay separate helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytes.h"

namespace qv::PublicFunc {

// Two lower-case hex digits and a blank per byte ("%.2x "). An absent buffer gives "00 "
// `count` times.
std::string BytesToHexText(const void* bytes, size_t count);
inline std::string BytesToHexText(ByteView bytes) { return BytesToHexText(bytes.data(), bytes.size()); }

// A link handle can be valid unless it is 0 or -1.
constexpr bool IsValidHandleValue(int32_t value) { return value != 0 && value != -1; }

}  // namespace qv::PublicFunc
