/*
 * Wraps IPv4 stream sockets, from creation through listening, connecting and data transfer to
 * closing. Two styles stand side by side: AcceptTcp and SendAll suit blocking sockets bounded by
 * time-outs, while the functions ending in Now never wait and report would-block apart from
 * failure. Endpoint addresses stay in network byte order and ports in host order, converted at the
 * system calls. Functions that return a plain false or -1 leave the reason in errno.
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/socket_errors.h"
#include "sockaddr.h"

namespace qv::platform {

int OpenTcpSocket() { return AdoptFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)); }

bool ListenTcp(int fd, Ipv4Endpoint local, int backlog) {
  int on = 1;
  // Has to precede bind: it lets a restarted server take its port again while old connections
  // linger in TIME_WAIT.
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
  const sockaddr_in a = ToSockaddr(local);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return false;
  return ::listen(fd, backlog) == 0;
}

int AcceptTcp(int listen_fd, Ipv4Endpoint* peer) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int fd;
  do fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // The accepted socket blocks like the listener's (its time-outs bound each call).
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const int adopted = AdoptFd(fd);
  if (adopted >= 0 && peer) *peer = Ipv4Endpoint{a.sin_addr.s_addr, ntohs(a.sin_port)};
  return adopted;
}

// Bounds the connect by making the socket non-blocking for its duration; the previous flags are
// put back on success and failure alike.
bool ConnectTcp(int fd, Ipv4Endpoint peer, int timeout_ms) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  const sockaddr_in a = ToSockaddr(peer);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  if (!ok && errno == EINPROGRESS) {
    switch (WaitWritable(fd, timeout_ms)) {
      case WaitResult::kReady: {
        // A socket becomes writable when the attempt ends, even if it failed, so SO_ERROR gives
        // the verdict. For a refused connection it holds ECONNREFUSED, which is passed on through
        // errno.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) break;
        ok = err == 0;
        if (!ok) errno = err;
        break;
      }
      case WaitResult::kTimeout: errno = ETIMEDOUT; break;
      case WaitResult::kError: break;
    }
  }
  // Restoring the flags may change errno, and callers need the connect's own error.
  const int saved = errno;
  ::fcntl(fd, F_SETFL, flags);
  errno = saved;
  return ok;
}

bool BindLocal(int fd, Ipv4Endpoint local) {
  const sockaddr_in a = ToSockaddr(local);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// Returns 0 or a kWsa code, not a byte count. After a failure part of the data may already have
// gone out, and the caller cannot tell how much.
int32_t SendAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a send to a closed connection into EPIPE; otherwise SIGPIPE could end the
    // process.
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A blocking send that ran out of its SO_SNDTIMEO reports EAGAIN: a time-out to callers.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return kWsaTimedOut;
      return LastSocketError(false);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Does not wait even on a blocking socket: 0 means the peer closed the stream, and -1 with EAGAIN
// means nothing has arrived yet.
ssize_t ReceiveSome(int fd, void* buffer, size_t size) {
  ssize_t n;
  do n = ::recv(fd, buffer, size, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  return n;
}

IoResult ReceiveNow(int fd, void* buffer, size_t size) {
  ssize_t n;
  do n = ::recv(fd, buffer, size, MSG_DONTWAIT);
  while (n < 0 && errno == EINTR);
  if (n > 0) return {IoStatus::kDone, static_cast<size_t>(n)};
  // A zero-length request also returns 0, which must not be mistaken for a closed stream.
  if (n == 0) return {size == 0 ? IoStatus::kDone : IoStatus::kClosed, 0};
  return {errno == EAGAIN || errno == EWOULDBLOCK ? IoStatus::kWouldBlock : IoStatus::kFailed, 0};
}

// May accept only part of the data; the result carries the count, and the caller sends the rest
// later.
IoResult SendNow(int fd, const void* data, size_t size) {
  ssize_t n;
  do n = ::send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n >= 0) return {IoStatus::kDone, static_cast<size_t>(n)};
  return {errno == EAGAIN || errno == EWOULDBLOCK ? IoStatus::kWouldBlock : IoStatus::kFailed, 0};
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

namespace {
Accepted NotAccepted(AcceptStatus status) { return {status, -1, Ipv4Endpoint{}}; }
}  // namespace

Accepted AcceptTcpNow(int listen_fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int fd;
  do fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    switch (errno) {
      case EAGAIN:
#if EWOULDBLOCK != EAGAIN
      // Compiled only where the two values differ, as equal case labels would not build.
      case EWOULDBLOCK:
#endif
      // These concern a single connection that was lost or refused before it was accepted. The
      // listener itself still works, so they count as nothing pending.
      case ECONNABORTED:
      case EPROTO:
      case EPERM:
        return NotAccepted(AcceptStatus::kNonePending);
      // The connection stays queued and the listener stays readable, so retrying at once would
      // meet the same shortage. A separate status lets the caller pause.
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        return NotAccepted(AcceptStatus::kShortOfResources);
      default:
        return NotAccepted(AcceptStatus::kFailed);
    }
  }
  const int adopted = AdoptFd(fd);  // the duplicate keeps the non-blocking mode
  if (adopted < 0) {
    return NotAccepted(errno == EMFILE || errno == ENFILE ? AcceptStatus::kShortOfResources : AcceptStatus::kNonePending);
  }
  return {AcceptStatus::kAccepted, adopted, Ipv4Endpoint{a.sin_addr.s_addr, ntohs(a.sin_port)}};
}

void ResetAndClose(int fd) {
  if (fd < 0) return;
  SetAbortOnClose(fd);
  ::close(fd);
}

// Wakes threads blocked on the socket but keeps the descriptor open, so its number cannot be
// reused while they still hold it.
void ShutdownSocket(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool SetReceiveBufferSize(int fd, int bytes) {
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool SetSendBufferSize(int fd, int bytes) {
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

bool SetAbortOnClose(int fd) {
  // Lingering for zero seconds makes close drop unsent data and send a reset instead of the normal
  // shutdown.
  linger l{1, 0};
  return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0;
}

}  // namespace qv::platform
