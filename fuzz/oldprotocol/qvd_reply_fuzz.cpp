// Device bytes through the consumption-server reply scanners, fed whole and in pieces: the
// binary reply scan of a prefix must never claim a complete reply that the whole input
// contradicts, and the real-time reply scan must keep every byte of a growing reply and parse
// into records and lines that fit their fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oldprotocol/qvd_frames.h"

namespace {

void CheckRealReply(const uint8_t* data, size_t size) {
  using namespace qv::qvd;
  const RealScan whole = ScanRealReply(qv::ByteView(data, size));
  if (whole.used > size || whole.text.size() > 2 * size) __builtin_trap();
  for (size_t cut = 0; cut <= size && cut < 32; ++cut) {
    const RealScan part = ScanRealReply(qv::ByteView(data, cut));
    // A reply complete in a prefix stays complete; a record is the same record in the whole
    // input (a no-record reply takes whatever came along with it).
    if (part.complete && !whole.complete) __builtin_trap();
    if (part.complete && IsRealRecordKind(static_cast<char>(data[0])) &&
        (part.text != whole.text || part.used != whole.used))
      __builtin_trap();
    if (!part.complete && whole.text.compare(0, part.text.size(), part.text) != 0) __builtin_trap();
  }
  for (const std::string_view text :
       {std::string_view(whole.text), std::string_view(reinterpret_cast<const char*>(data), size)}) {
    const RealReply reply = ParseRealReply(text);
    if (reply.form == RealForm::kRecord &&
        (reply.card.size() != 10 || reply.text.size() > 6 || reply.value > 0xFFFFFF || reply.kind > 3))
      __builtin_trap();
    const auto line = RealRecordLine(reply);
    if (line.has_value() == (reply.form == RealForm::kFaulty) || (line && line->size() >= kRealLineSize))
      __builtin_trap();
  }
}

}  // namespace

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
  CheckRealReply(data, size);
  return 0;
}
