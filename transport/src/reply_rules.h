// When a collected reply is complete: a 0xAE frame once its announced length has arrived,
// a text once its '!' terminator (and, in check-byte mode, the XOR check byte) has.
#pragma once
#include "common/bytes.h"

namespace qv::transport {

// `reply` holds the bytes collected so far, `request` the request that was sent (read as text
// up to its first NUL). Reads nothing outside either view.
bool ReplyComplete(ByteView reply, ByteView request, bool check_byte);

}  // namespace qv::transport
