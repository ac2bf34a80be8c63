#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/qvframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::ByteView in(data, size);
  size_t at = qv::FindFrameStart(in);
  qv::QVFrame f;
  if (qv::ReadFrame(in.subspan(at), f) == qv::FrameStatus::kOk) {
    // A frame that reads back must be exactly what the writer makes of its fields; building it
    // also touches every byte the views claim, so a view past the input shows under ASan.
    qv::Bytes again = qv::BuildFrame(f.sequence, f.address, f.command, f.data);
    if (again.size() != f.length || !std::equal(again.begin(), again.end(), in.begin() + at)) __builtin_trap();
  }
  return 0;
}
