// The records a LAN search hands back: up to 256 TLanDeviceInfo of 259 bytes each, packed in
// one buffer. Only the fields below are read; every text is read within its width and ends at
// its first NUL or at the width, whichever comes first.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::setuptool {

inline constexpr size_t kLanDeviceInfoSize = 259;
inline constexpr int kLanSearchRecords = 256;
inline constexpr size_t kLanSearchBufferSize = kLanDeviceInfoSize * kLanSearchRecords;  // 66,304

struct TLanDeviceInfo {
  QString serial;   // offset 16, 16 bytes
  int32_t model_code = 0;  // offset 32
  QString mac;      // offset 65, 21 bytes
  QString mask;     // offset 86, 16 bytes
  QString gateway;  // offset 102, 16 bytes
  int32_t clock_id = 0;    // offset 123
  QString ip;       // offset 135, 16 bytes
  int32_t port = 0;        // offset 151
};

// The first `count` records of the buffer; a count below 0 reads none, and no record is read
// past 256 or past the buffer's end.
std::vector<TLanDeviceInfo> ReadLanDevices(std::span<const uint8_t> buffer, int count);

}  // namespace qv::setuptool
