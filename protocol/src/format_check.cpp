// The pure reply checks of the format and batch reads (no exchange: fuzz targets use them).
#include <cstring>

#include "format_text.h"

namespace qv::protocol {

bool ReplyIncludesRequest(ByteView sent, const ReplyView& reply) {
  const size_t n = reply.size();
  if (n < 2) return false;
  const ByteView among = reply.Bytes(1, n - 1);
  for (size_t i = 1; i < n; ++i) {
    const uint8_t wanted = ByteAt(sent, i);
    if (std::memchr(among.data(), wanted, among.size()) == nullptr) return false;
  }
  return true;
}

int32_t RecordsHeld(uint8_t announced, uint8_t record_length, size_t copied) {
  if (record_length == 0) return announced;
  const size_t fit = copied / record_length;
  return static_cast<int32_t>(announced < fit ? announced : fit);
}

}  // namespace qv::protocol
