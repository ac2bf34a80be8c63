// The LAN search buffer comes from the device API, filled from the replies of any device on the
// LAN: any bytes and any count must read without running past the buffer or a field's width.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "lan_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t count = 0;
  std::memcpy(&count, data, sizeof count);
  const std::span<const uint8_t> buffer(data + 4, size - 4);
  const auto devices = qv::setuptool::ReadLanDevices(buffer, count);
  const size_t whole = buffer.size() / qv::setuptool::kLanDeviceInfoSize;
  if (devices.size() > whole || devices.size() > 256) __builtin_trap();
  for (const auto& d : devices)
    if (d.serial.size() > 16 || d.mac.size() > 21 || d.ip.size() > 16 || d.mask.size() > 16 ||
        d.gateway.size() > 16)
      __builtin_trap();
  return 0;
}
