/*
 * Translates errno values into Winsock-style codes through one switch, with unlisted values
 * becoming kWsaInvalid.
 */
#include "platform/socket_errors.h"

#include <cerrno>

namespace qv::platform {

int32_t SocketErrorFromErrno(int err, bool datagram) {
  switch (err) {
    case 0: return 0;
    case EINTR: return kWsaInterrupted;
    case EBADF: return kWsaBadFile;
    case EACCES:
    case EPERM: return kWsaAccess;
    case EFAULT: return kWsaFault;
    case EINVAL: return kWsaInvalid;
    case EMFILE:
    case ENFILE: return kWsaTooManyOpen;
    // On Linux EWOULDBLOCK has the same value, so it needs no case of its own.
    case EAGAIN: return kWsaWouldBlock;
    case EINPROGRESS:
    case EALREADY: return kWsaInProgress;
    case ENOTSOCK: return kWsaNotSocket;
    case EMSGSIZE: return kWsaMessageSize;
    case EADDRINUSE: return kWsaAddressInUse;
    case EADDRNOTAVAIL: return kWsaAddressNotAvailable;
    case ENETDOWN: return kWsaNetworkDown;
    case ENETUNREACH: return kWsaNetworkUnreachable;
    case ECONNABORTED: return kWsaConnectionAborted;
    case ECONNRESET:
    case EPIPE: return kWsaConnectionReset;
    case ENOBUFS:
    case ENOMEM: return kWsaNoBuffers;
    case ENOTCONN:
    case EDESTADDRREQ: return kWsaNotConnected;
    case ETIMEDOUT: return kWsaTimedOut;
    // Winsock reports an unreachable UDP port as a connection reset, whereas a refused TCP
    // connection has its own code.
    case ECONNREFUSED: return datagram ? kWsaConnectionReset : kWsaConnectionRefused;
    case EHOSTUNREACH:
    case EHOSTDOWN: return kWsaHostUnreachable;
    default: return kWsaInvalid;
  }
}

// Call it straight after the failing call, before anything else can change errno.
int32_t LastSocketError(bool datagram) { return SocketErrorFromErrno(errno, datagram); }

}  // namespace qv::platform
