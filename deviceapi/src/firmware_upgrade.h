// Firmware upgrade files: the 64-byte header and its checks. The procedure that sends a file to
// a device is DriverController::UpgradeFromFile (firmware_upgrade.cpp).
//
// Header (integers little-endian): bytes 4-7 version bytes, 8-11 version characters, 20 body
// length (used when the one at 36 is 0 or less), 26 CRC-16 of the body, 36 body length, 62
// CRC-16 of bytes 0-61; the body follows at 64. Both CRCs are the system CRC-16.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/bytes.h"

namespace qv::deviceapi {

constexpr size_t kUpgradeHeaderSize = 64;
constexpr size_t kUpgradeBlockSize = 256;
// Larger files are no firmware of these devices; they are refused before they are read whole.
constexpr uint64_t kUpgradeFileLimit = 64u << 20;

struct UpgradeFileHeader {
  std::string version;       // bytes 7, 6, 5, 4 as 8 lower-case hex digits
  std::string version_text;  // bytes 11 down to 8 as characters, blanks trimmed
  uint32_t body_length = 0;
};

// Checks an upgrade file held whole in `file`: 0 with `header` filled, or 15 when it is shorter
// than the header, its body length is negative or runs past the file, or a CRC differs.
int32_t CheckUpgradeFile(ByteView file, UpgradeFileHeader* header);

// The progress callback: (total bytes to send, bytes sent so far); false stops the upgrade.
using UpgradeProgress = std::function<bool(int32_t total, int32_t sent)>;

}  // namespace qv::deviceapi
