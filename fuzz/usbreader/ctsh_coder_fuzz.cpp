#include <cstddef>
#include <cstdint>

#include "coders/protol_coder.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView in(data, size);
  ProtolPacket packet;
  if (SharedCTSHProtolCoder().Decode(in, packet) != kCoderOk) return 0;
  const auto& r = std::get<TCTSHReply>(packet);
  // The status word is always the last two of the data, never a header byte.
  if (r.data.size() != r.length_byte || r.data.size() < 2) __builtin_trap();
  const uint16_t sw = static_cast<uint16_t>(static_cast<uint8_t>(r.data[r.data.size() - 2]) << 8 |
                                            static_cast<uint8_t>(r.data.back()));
  if (sw != r.status_word) __builtin_trap();
  return 0;
}
