// Which broadcast replies count: the transport hands them over as lines of hex text, one per
// datagram; a reply counts only when it holds a whole frame with a valid CRC-16 whose address
// field is the one the request was framed for.
#pragma once
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace qv::protocol {

// The data of each reply that counts, in arrival order. Reads nothing outside `text`.
std::vector<Bytes> AcceptedReplies(std::string_view text, ByteView framed_address);

}  // namespace qv::protocol
