// A device's list format (bytes a device sends) and the host's name-list entries through the
// list-record builder. Byte 0: list record size; byte 1: entry count; then a format of up to
// 32 bytes ending at a NUL; the rest fills the entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "uploadserver/server_manager.h"

using namespace qv;
using namespace qv::upload;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t record_size = data[0];
  const int32_t count = data[1] % 20;
  size_t at = 2;
  const size_t format_start = at;
  while (at < size && at - format_start < 32 && data[at] != 0) ++at;
  const ByteView format(data + format_start, at - format_start);
  std::vector<TNameListEntry> entries(QV_NAME_LIST_ENTRIES_PER_BLOCK);
  const size_t rest = size - at;
  std::memcpy(entries.data(), data + at, std::min(rest, entries.size() * sizeof(TNameListEntry)));
  Bytes records;
  if (BuildListRecords(format, record_size, entries.data(), count, records)) {
    if (records.size() != static_cast<size_t>(record_size) * static_cast<size_t>(count)) __builtin_trap();
  }
  UploadBuffer one;
  (void)BuildListRecord(format, entries[0], one);
  return 0;
}
