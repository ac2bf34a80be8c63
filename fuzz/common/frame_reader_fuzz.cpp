#include <cstddef>
#include <cstdint>

#include "common/qvframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::ByteView in(data, size);
  size_t at = qv::FindFrameStart(in);
  qv::QVFrame f;
  if (qv::ReadFrame(in.subspan(at), f) == qv::FrameStatus::kOk) {
    // Touch every byte the views claim, so a view past the input shows under ASan.
    uint8_t sink = 0;
    for (uint8_t b : f.address) sink ^= b;
    for (uint8_t b : f.data) sink ^= b;
    volatile uint8_t keep = sink;
    (void)keep;
  }
  return 0;
}
