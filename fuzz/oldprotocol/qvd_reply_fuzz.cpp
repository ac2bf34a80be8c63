// Device bytes through the consumption-server reply scanner, fed whole and in two pieces; the
// scan of a prefix must never claim a complete reply that the whole input contradicts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oldprotocol/qvd_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::ByteView all(data, size);
  const auto whole = qv::qvd::ScanReply(all);
  if (whole.result == qv::qvd::kOk && whole.data_hex.size() / 2 + 7 > size) __builtin_trap();
  if (whole.result != qv::qvd::kOk && !whole.data_hex.empty()) __builtin_trap();
  for (size_t cut = 0; cut <= size && cut < 16; ++cut) {
    const auto part = qv::qvd::ScanReply(qv::ByteView(data, cut));
    if (part.result != qv::qvd::kIncomplete && part.result != whole.result) __builtin_trap();
  }
  volatile bool ok = qv::qvd::VerifyRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ok;
  return 0;
}
