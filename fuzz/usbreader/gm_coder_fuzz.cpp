/*
 * Decodes arbitrary bytes as one frame and traps when an accepted frame does not re-encode to the
 * bytes the input starts with.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "coders/protol_coder.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView in(data, size);
  ProtolPacket packet;
  const int32_t r = SharedGMProtolCoder().Decode(in, packet);
  const auto& d = std::get<ByteText>(packet);
  if (r != kCoderOk && r != kGMXorMismatch && !d.empty()) __builtin_trap();
  if (r != kCoderOk) return 0;
  // A good frame is exactly what the encoder makes of its data.
  ByteText frame;
  // The size test keeps the comparison below inside the input.
  if (TGMProtolCoder::EncodePacket(d, frame) != kCoderOk || frame.size() > size) __builtin_trap();
  if (!std::equal(frame.begin(), frame.end(), reinterpret_cast<const char*>(data))) __builtin_trap();
  return 0;
}
