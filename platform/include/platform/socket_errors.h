// errno -> Windows socket error numbers. Callers of the transport test these numbers
// (10060 for a time-out above all), so the mapping lives here, once.
#pragma once
#include <cstdint>

namespace qv::platform {

// Maps an errno value to the Windows socket error number callers expect. A refused
// datagram (ICMP port unreachable, ECONNREFUSED on a UDP socket) is reported as a
// connection reset, as Windows does for datagram sockets.
int32_t SocketErrorFromErrno(int err, bool datagram = true);

// The socket error number of the current errno.
int32_t LastSocketError(bool datagram = true);

}  // namespace qv::platform
