// Broadcast replies as the driver sorts them: hex text lines back to bytes, the frame found in
// each and checked, its address compared with the request's; and the LAN settings block read
// from what is left.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "broadcast_replies.h"
#include "network_blocks.h"

using namespace qv::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Byte 0: how many of the following bytes form the request's address (1..8).
  const size_t address_length = 1 + data[0] % 8;
  if (size < 1 + address_length) return 0;
  const qv::ByteView address(data + 1, address_length);
  const std::string_view text(reinterpret_cast<const char*>(data + 1 + address_length), size - 1 - address_length);

  uint32_t sink = 0;
  for (const qv::Bytes& reply : AcceptedReplies(text, address)) {
    const LanSettings s = LanSettings::From(ReplyView(reply));
    sink += s.ip[0] + s.mac[5] + s.port2 + s.setting;
  }
  volatile uint32_t keep = sink;
  (void)keep;
  return 0;
}
