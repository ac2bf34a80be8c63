// Device list memory through the chain walk and the entry decoder: the first 512 bytes are the
// index, the rest the flash (page p at p x 256, missing bytes read as 0). Any memory gives a
// bounded walk (each page read at most once) and records inside the caller's array; card texts
// and the period mask take any text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "oldprotocol/list_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::old;
  const qv::ByteView all(data, size);
  const qv::ByteView index = all.first(std::min(size, kListIndexBytes));
  const qv::ByteView flash = size > kListIndexBytes ? all.subspan(kListIndexBytes) : qv::ByteView();
  size_t reads = 0;
  auto read = [&](uint16_t page, qv::MutableByteView out) {
    ++reads;
    std::memset(out.data(), 0, out.size());
    const size_t at = size_t{page} * kListPageBytes;
    if (at >= flash.size()) return page % 3 != 0;  // some pages are missing
    std::memcpy(out.data(), flash.data() + at, std::min(out.size(), flash.size() - at));
    return true;
  };
  std::vector<qv::Bytes> pages;
  WalkListChains(ReadListChainHeads(index), read, {}, pages);
  if (reads > kLastListPage) __builtin_trap();
  const size_t capacity = size % 64;
  std::vector<uint8_t> records(capacity * kListRecordSize + 1, 0xA5);
  const size_t written = UnpackListPages(pages, {}, (size & 1) != 0, records.data(), capacity);
  if (written > capacity || records.back() != 0xA5) __builtin_trap();

  const std::string_view text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
  volatile bool sink = CardBucket(text).has_value() || DoorPeriodMask(text).has_value();
  (void)sink;
  return 0;
}
