// Device bytes through the point-record and clock-state decoders and the number-list mask: any
// text gives a text of bounded length, never a read past the reply.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oldprotocol/access_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  // Every output character comes from at most a few input characters or a fixed text.
  if (qv::old::DecodePointRecord(reply).size() > size + 32) __builtin_trap();
  if (qv::old::DecodeClockState(reply).size() > 8 * size + 32) __builtin_trap();
  volatile bool sink = qv::old::NumberListToMask(reply).has_value();
  (void)sink;
  return 0;
}
