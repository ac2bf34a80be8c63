// errno -> Windows socket error numbers. Callers of the transport test these numbers
// (10060 for a time-out above all), so the mapping lives here, once.
#pragma once
#include <cstdint>

namespace qv::platform {

// Windows socket error numbers that callers test.
enum SocketError : int32_t {
  kWsaInterrupted = 10004,
  kWsaBadFile = 10009,
  kWsaAccess = 10013,
  kWsaFault = 10014,
  kWsaInvalid = 10022,
  kWsaTooManyOpen = 10024,
  kWsaWouldBlock = 10035,
  kWsaInProgress = 10036,
  kWsaNotSocket = 10038,
  kWsaMessageSize = 10040,
  kWsaAddressInUse = 10048,
  kWsaAddressNotAvailable = 10049,
  kWsaNetworkDown = 10050,
  kWsaNetworkUnreachable = 10051,
  kWsaConnectionAborted = 10053,
  kWsaConnectionReset = 10054,
  kWsaNoBuffers = 10055,
  kWsaNotConnected = 10057,
  kWsaTimedOut = 10060,
  kWsaConnectionRefused = 10061,
  kWsaHostUnreachable = 10065,
};

// Maps an errno value to the Windows socket error number callers expect. A refused
// datagram (ICMP port unreachable, ECONNREFUSED on a UDP socket) is reported as a
// connection reset, as Windows does for datagram sockets.
int32_t SocketErrorFromErrno(int err, bool datagram = true);

// The socket error number of the current errno.
int32_t LastSocketError(bool datagram = true);

}  // namespace qv::platform
