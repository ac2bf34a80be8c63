// Broadcast replies as the driver sorts them: hex text lines back to bytes, the frame found in
// each and checked; and the LAN settings block read from what is left.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "broadcast_replies.h"
#include "network_blocks.h"

using namespace qv::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  uint32_t sink = 0;
  for (const qv::Bytes& reply : AcceptedReplies(text)) {
    const LanSettings s = LanSettings::From(ReplyView(reply));
    sink += s.ip[0] + s.mac[5] + s.port2 + s.setting;
  }
  volatile uint32_t keep = sink;
  (void)keep;
  return 0;
}
