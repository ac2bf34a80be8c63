// Device bytes through the old protocol's readers: the whole-reply text, the streamed text
// reply (looked at after every arriving piece, as the driver does) and the data block
// assembled piece by piece into a reply buffer of the slot's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "oldprotocol/old_replies.h"
#include "oldprotocol/old_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const uint8_t piece = static_cast<uint8_t>(data[1] % 64 + 1);
  const qv::ByteView bytes(data + 2, size - 2);

  volatile size_t sink = qv::ExtractCommandReply(bytes, qv::kOldTerminator).size();

  const bool after_call = flags & 1;
  const bool verify = flags & 2;
  // Often owed exactly what the reply begins with, so the leading-byte rules are reached.
  const int owed = (flags & 0x10) && !bytes.empty() ? bytes[0] : -1;
  for (size_t n = 0; n <= bytes.size(); n += piece) {
    const auto scan = qv::ScanTextReply(bytes.first(n), qv::kOldTerminator, after_call, verify);
    if (scan.text_length > n) __builtin_trap();
    size_t lead = 0;
    const auto after_owed = qv::ScanTextReplyAfterOwed(bytes.first(n), owed, qv::kOldTerminator, after_call, verify, &lead);
    if (lead > 1 || after_owed.text_length + lead > n) __builtin_trap();
  }
  if (qv::OwedCheckLead(bytes, owed, qv::kOldTerminator) > 1) __builtin_trap();

  static constexpr int kFormats[] = {32, 42, 64, 128, 256};
  std::vector<uint8_t> buffer(qv::kOldSlotBufferSize);
  qv::BlockAssembler block(buffer, qv::BlockRecordSize(kFormats[(flags >> 2) % 5]), verify);
  if (!bytes.empty() && block.TakeCount(bytes[0]) == qv::BlockAssembler::State::kCollecting) {
    for (size_t at = 1; at < bytes.size() && block.state() == qv::BlockAssembler::State::kCollecting;) {
      const size_t n = std::min<size_t>(piece, bytes.size() - at);
      if (block.Append(bytes.subspan(at, n)) > n) __builtin_trap();
      at += n;
    }
  }
  if (block.state() == qv::BlockAssembler::State::kComplete) sink = sink + static_cast<size_t>(block.CheckComplete());
  (void)sink;
  return 0;
}
