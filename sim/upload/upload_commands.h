// The commands a pushing device and the upload server exchange, as the simulated devices send
// and answer them.
#pragma once
#include <cstdint>

namespace qv::sim::upload::command {

inline constexpr uint16_t kLogin = 0x0A41;
inline constexpr uint16_t kUnknownDevice = 0x0A40;
inline constexpr uint16_t kClock = 0x0181;
inline constexpr uint16_t kHeartbeat = 0x0A02;  // the device's date and time
inline constexpr uint16_t kRecordFormat = 0x0402;
inline constexpr uint16_t kListFormat = 0x0501;
inline constexpr uint16_t kRecordUpload = 0x0A03;
inline constexpr uint16_t kListDownload = 0x05C4;

}  // namespace qv::sim::upload::command
