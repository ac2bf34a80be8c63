// A TCP connection's bytes in arbitrary chunks through the frame reassembler. Byte 0 seeds the
// chunk sizes; every frame that comes out must be a whole frame with a right CRC.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "uploadserver/frame_stream.h"

using namespace qv;
using namespace qv::upload;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t seed = data[0] | 1u;
  const ByteView bytes(data + 1, size - 1);
  RejectCounters rejects;
  FrameReassembler stream(rejects);
  size_t at = 0;
  while (at < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = 1 + (seed >> 16) % 97;
    const size_t n = piece < bytes.size() - at ? piece : bytes.size() - at;
    stream.Append(bytes.subspan(at, n));
    at += n;
    while (const auto frame = stream.Next()) {
      if (CheckDatagram(*frame)) std::abort();
    }
    if (stream.pending() > FrameReassembler::kCapacity) std::abort();
  }
  return 0;
}
