#include "platform/raw_link.h"

#include "platform/io_wait.h"
#include "platform/udp.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace qv::platform {
namespace {

// Error counters of a port at the previous ReadLinkErrors call, so each call reports only what
// happened since (a serial driver clears its error state when it is read). The device identity
// tells a reused descriptor number from the port it stood for before.
struct CounterBaseline {
  dev_t dev = 0;
  ino_t ino = 0;
  serial_icounter_struct counters{};
};

std::mutex g_baselines_mutex;
std::map<int, CounterBaseline> g_baselines;

uint32_t ErrorsSinceLastCall(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  serial_icounter_struct now{};
  if (ioctl(fd, TIOCGICOUNT, &now) != 0) return 0;  // the port keeps no counters
  std::lock_guard lock(g_baselines_mutex);
  auto [it, fresh] = g_baselines.try_emplace(fd);
  CounterBaseline& base = it->second;
  if (fresh || base.dev != st.st_dev || base.ino != st.st_ino) {
    base.dev = st.st_dev;
    base.ino = st.st_ino;
    base.counters = now;
    return 0;
  }
  uint32_t bits = 0;
  if (now.buf_overrun != base.counters.buf_overrun) bits |= kLinkRxOverflow;
  if (now.overrun != base.counters.overrun) bits |= kLinkOverrun;
  if (now.parity != base.counters.parity) bits |= kLinkParity;
  if (now.frame != base.counters.frame) bits |= kLinkFrame;
  if (now.brk != base.counters.brk) bits |= kLinkBreak;
  base.counters = now;
  return bits;
}

}  // namespace

LinkKind KindOfLink(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return LinkKind::kClosed;
  if (S_ISSOCK(st.st_mode)) return LinkKind::kSocket;
  if (isatty(fd)) return LinkKind::kTerminal;
  return LinkKind::kOther;
}

bool PurgeLink(int fd, uint32_t flags) {
  switch (KindOfLink(fd)) {
    case LinkKind::kTerminal: {
      const bool rx = flags & (kPurgeRxClear | kPurgeRxAbort);
      const bool tx = flags & (kPurgeTxClear | kPurgeTxAbort);
      if (!rx && !tx) return true;
      return tcflush(fd, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) == 0;
    }
    case LinkKind::kSocket: {
      if (!(flags & (kPurgeRxClear | kPurgeRxAbort))) return true;
      int type = 0;
      socklen_t len = sizeof type;
      getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len);
      uint8_t sink[2048];
      // Bounded, so a peer that keeps sending cannot hold the caller here.
      for (int i = 0; i < 4096; ++i) {
        ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n > 0 || (n == 0 && type == SOCK_DGRAM)) continue;  // an empty datagram is consumed too
        if (n == 0) return true;                               // stream closed by the peer
        return errno == EAGAIN || errno == EWOULDBLOCK;
      }
      return true;
    }
    case LinkKind::kClosed:
      errno = EBADF;
      return false;
    default:
      errno = ENOTTY;
      return false;
  }
}

int64_t OutputWaiting(int fd) {
  int n = 0;
  if (ioctl(fd, TIOCOUTQ, &n) != 0) return -1;  // SIOCOUTQ for sockets has the same number
  return n;
}

bool ReadLinkErrors(int fd, LinkErrorState& out) {
  out = {};
  out.in_queue = BytesWaiting(fd);
  if (out.in_queue < 0) return false;
  out.out_queue = OutputWaiting(fd);
  if (out.out_queue < 0) out.out_queue = 0;  // a datagram socket has no send queue to report
  if (KindOfLink(fd) == LinkKind::kTerminal) out.errors = ErrorsSinceLastCall(fd);
  return true;
}

int32_t LastLinkError() {
  switch (errno) {
    case EBADF: return 6;       // invalid handle
    case EINVAL:
    case ENOTTY: return 87;     // invalid parameter
    case EIO: return 1117;      // I/O device error
    default: return 31;         // device not functioning
  }
}

int64_t ReadWaiting(int fd, uint8_t* buffer, size_t size) {
  if (size == 0) return 0;
  if (KindOfLink(fd) == LinkKind::kSocket) {
    ssize_t n = recv(fd, buffer, size, MSG_DONTWAIT);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return n;
  }
  if (WaitReadable(fd, 0) != WaitResult::kReady) return 0;
  ssize_t n = read(fd, buffer, size);
  if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
  return n;
}

}  // namespace qv::platform
