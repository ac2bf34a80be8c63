// Device bytes through the real-time reply decoder ("EO" forms by length) and the letter-card
// decoders, with the record framed by guard bytes that no field may reach.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "oldprotocol/real_record.h"

namespace {

struct Guarded {
  uint8_t before[16];
  qv::TOldRealRecord record;
  uint8_t after[16];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);

  // The input's first byte picks the slot identity, so one corpus covers several readers and
  // models. For example 0x0B gives reader -1 (both low bits set), no suffix, model 68 and version
  // 1.0.
  qv::old::CardSlotIdentity slot;
  slot.reader = (flags & 3) == 3 ? -1 : flags & 3;
  slot.reader_suffix = flags & 4;
  slot.model = flags & 8 ? 68 : 20;
  slot.version = flags & 16 ? 1.27 : 1.0;

  Guarded g;
  // The whole frame is filled first and the record cleared afterwards. In the other order the
  // record would start as 0xA5 bytes instead of zeros. Size is set last because the clearing would
  // wipe it.
  std::memset(&g, 0xA5, sizeof g);
  std::memset(&g.record, 0, sizeof g.record);
  g.record.Size = sizeof g.record;
  const auto decoded = qv::old::DecodeRealReply(reply, slot, 45000.25, g.record);
  for (uint8_t b : g.before)
    if (b != 0xA5) __builtin_trap();
  for (uint8_t b : g.after)
    if (b != 0xA5) __builtin_trap();
  // The decoder may leave Size as given or change it to 9 or 15; no other value is accepted.
  if (g.record.Size != static_cast<int32_t>(sizeof g.record) && g.record.Size != 9 && g.record.Size != 15)
    __builtin_trap();
  if (decoded.ok && decoded.device && decoded.device->model == 0) __builtin_trap();
  if (std::strlen(g.record.RawReply) > 512) __builtin_trap();

  volatile size_t sink = qv::old::DecodeLetterCardField(reply).size();
  sink = sink + qv::old::DecodeLastCardLetters(reply).size();
  (void)sink;
  return 0;
}
