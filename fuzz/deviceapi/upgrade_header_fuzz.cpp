// Firmware files are whatever the host names: the header check stays inside the file and
// accepts only a body that lies inside it.
#include <cstddef>
#include <cstdint>

#include "firmware_upgrade.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::deviceapi::UpgradeFileHeader header;
  const int32_t result = qv::deviceapi::CheckUpgradeFile(qv::ByteView(data, size), &header);
  if (result == 0 && (size < 64 || header.body_length > size - 64 || header.version.size() != 8)) __builtin_trap();
  if (result != 0 && result != 15) __builtin_trap();
  return 0;
}
