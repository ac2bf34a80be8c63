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

// Non-blocking calls for a thread that serves many sockets (platform/event_poll.h): they never
// wait and never raise SIGPIPE, and say what happened without errno.
enum class IoStatus {
  kDone,        // `bytes` moved (a send may take fewer than offered)
  kWouldBlock,  // nothing can move now
  kClosed,      // receive: the peer closed the stream
  kFailed,      // reset or failed: the connection is over
};
struct IoResult {
  IoStatus status = IoStatus::kFailed;
  size_t bytes = 0;
};
IoResult ReceiveNow(int fd, void* buffer, size_t size);
IoResult SendNow(int fd, const void* data, size_t size);

enum class AcceptStatus {
  kAccepted,          // `fd` is the new connection (adopted, non-blocking)
  kNonePending,       // nothing to take now (or the connection went away before it was taken)
  kShortOfResources,  // out of descriptors or memory: take connections again later
  kFailed,            // the listening socket itself failed
};
struct Accepted {
  AcceptStatus status = AcceptStatus::kFailed;
  int fd = -1;
  Ipv4Endpoint peer;
};
// Makes every call on `fd` return at once instead of waiting (a listening socket served by an
// event thread: a connection that vanished between readiness and accept must not block it).
bool SetNonBlocking(int fd);

// Takes one pending connection; its socket stays non-blocking.
Accepted AcceptTcpNow(int listen_fd);

// Closes a connection with a reset rather than an orderly end (a refused connection): the
// peer learns at once, and no TIME_WAIT state is left behind.
void ResetAndClose(int fd);

// Ends both directions so a thread blocked on the socket wakes; the descriptor stays open.
void ShutdownSocket(int fd);

// Sets the kernel's receive buffer size in bytes (the kernel may round or cap it).
bool SetReceiveBufferSize(int fd, int bytes);

// Sets the kernel's send buffer size in bytes (fixed from then on: no growth by autotuning).
bool SetSendBufferSize(int fd, int bytes);

// Sets SO_LINGER to 0 so closing sends a reset at once (tests of abrupt peers).
bool SetAbortOnClose(int fd);

}  // namespace qv::platform
