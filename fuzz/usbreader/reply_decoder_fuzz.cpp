// Feeds arbitrary report trains (the input cut into 64-byte reports) through the receive side's
// part store and reply decoder, and a decoded reply through the command block checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "hid/command_block.h"
#include "hid/report_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::usb;
  PartStore store;
  // Reads shorter than a report happen too: the first byte of the input chooses the cut.
  const size_t step = size > 0 ? 1 + data[0] % kReportSize : kReportSize;
  for (size_t at = size > 0 ? 1 : 0; at < size; at += step)
    store.Store(qv::ByteView(data + at, std::min(step, size - at)));

  uint16_t length = 0;
  qv::Bytes reply;
  const ReplyStatus status = JoinReply(std::span(store.parts).first(store.count), length, reply);
  if (status == ReplyStatus::kOk || status == ReplyStatus::kBadSum) {
    if (status == ReplyStatus::kOk && reply.size() != length) __builtin_trap();
    USBCommandBlock block;
    const size_t n = qv::CopyBounded(reply, block.bytes.data(), block.bytes.size());
    if (CheckReplyBlock(block, n) == BlockCheck::kOk) {
      const qv::ByteView d = BlockData(block);
      if (d.size() + kBlockHeaderSize > n) __builtin_trap();
      uint8_t sink = 0;
      for (uint8_t b : d) sink ^= b;
      volatile uint8_t keep = sink;
      (void)keep;
    }
  }
  return 0;
}
