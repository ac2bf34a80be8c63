// The reply-complete test reads device bytes: byte 0 picks the check-byte mode, byte 1 the
// request's length, then the request, then the reply.
#include <cstddef>
#include <cstdint>

#include "reply_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool check = data[0] & 1;
  size_t request_len = data[1];
  data += 2;
  size -= 2;
  if (request_len > size) request_len = size;
  const qv::ByteView request(data, request_len);
  const qv::ByteView reply(data + request_len, size - request_len);
  // Every prefix, as the exchange grows its reply.
  for (size_t n = 0; n <= reply.size(); ++n) qv::transport::ReplyComplete(reply.first(n), request, check);
  return 0;
}
