// A batch read hands over a record width, a count and raw bytes, all from the device: the
// decoding must stay inside the bytes received and the 16-record block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "record_reads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::deviceapi;
  if (size < 2) return 0;
  const int32_t width = data[0];
  const int32_t count = data[1];
  const std::vector<uint8_t> raw(data + 2, data + size);
  TDeviceRecordBlock block{};
  int32_t decoded = -1;
  const int32_t result = DecodeRawRecords({}, width, block, raw, count, 1, decoded);
  if (decoded < 0 || decoded > QV_DEVICE_RECORDS_PER_BLOCK) __builtin_trap();
  if (result == 0 && count > 0 && static_cast<size_t>(decoded) * static_cast<size_t>(width) > raw.size()) __builtin_trap();
  return 0;
}
