// Which broadcast replies count: the transport hands them over as lines of hex text, one per
// datagram; a reply counts when it holds a whole frame with a valid CRC-16. Its address, command
// and sequence number are not compared with the request's: a device addressed by its serial
// number may answer from its own device address.
#pragma once
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace qv::protocol {

// The data of each reply that counts, in arrival order. Reads nothing outside `text`.
std::vector<Bytes> AcceptedReplies(std::string_view text);

}  // namespace qv::protocol
