// TCP sockets on BSD sockets. Every socket, accepted ones too, is adopted (>= 16,
// close-on-exec); failures leave errno set for LastSocketError(false).
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "platform/udp.h"

namespace qv::platform {

// A new TCP socket (blocking), or -1.
int OpenTcpSocket();

// Binds to `local` and listens with `backlog`. The address may be reused while old
// connections of the port linger in TIME_WAIT; a port another socket listens on still fails.
bool ListenTcp(int fd, Ipv4Endpoint local, int backlog);

// Takes one pending connection without blocking. Returns the adopted descriptor, or -1 with
// errno (EAGAIN when none is pending). `peer` receives the remote end.
int AcceptTcp(int listen_fd, Ipv4Endpoint* peer);

// Connects within `timeout_ms`; false with errno (ETIMEDOUT when the time ran out).
bool ConnectTcp(int fd, Ipv4Endpoint peer, int timeout_ms);

// Binds a socket that is about to connect to a local address (port 0: any).
bool BindLocal(int fd, Ipv4Endpoint local);

// Sends every byte (looping over partial sends, never raising SIGPIPE). Returns 0, or the
// Windows socket error number of the failure (a send time-out is 10060).
int32_t SendAll(int fd, const void* data, size_t size);

// Reads what is waiting, without blocking: bytes read, 0 when the peer closed the stream,
// -1 with errno (EAGAIN when nothing is waiting).
ssize_t ReceiveSome(int fd, void* buffer, size_t size);

// Ends both directions so a thread blocked on the socket wakes; the descriptor stays open.
void ShutdownSocket(int fd);

// Sets the kernel's receive buffer size in bytes (the kernel may round or cap it).
bool SetReceiveBufferSize(int fd, int bytes);

// Sets SO_LINGER to 0 so closing sends a reset at once (tests of abrupt peers).
bool SetAbortOnClose(int fd);

}  // namespace qv::platform
