/*
 * Sends and receives IPv4 datagrams, singly or in batches, and handles the addresses and socket
 * options they need. A socket is opened, then optionally bound or connected; SendDatagram needs a
 * connected peer, while the functions ending in To name the target each time. ReceiveDatagram
 * waits up to a time limit, whereas the Queued variants take only what has already arrived.
 * Addresses are held in network byte order and ports in host order.
 */
#include "platform/udp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/settings.h"
#include "sockaddr.h"

namespace qv::platform {

// The result is in network byte order. Only full dotted quads pass: "10.1" is refused.
std::optional<uint32_t> ParseIpv4(const char* text) {
  if (text == nullptr) return std::nullopt;
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) return std::nullopt;
  return a.s_addr;
}

std::string FormatIpv4(uint32_t address) {
  // Network order puts the first octet lowest in memory, so reading bytes in sequence prints
  // correctly on any host.
  const auto* b = reinterpret_cast<const uint8_t*>(&address);
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i) out += '.';
    out += std::to_string(b[i]);
  }
  return out;
}

int OpenUdpSocket() { return AdoptFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

// Shutting down first wakes a thread blocked in a receive, which close alone would not do. Its
// result is ignored because an unconnected socket reports ENOTCONN.
bool CloseUdpSocket(int fd) {
  if (fd < 0) return false;
  ::shutdown(fd, SHUT_RDWR);
  return ::close(fd) == 0;
}

// Sends nothing: it records the default target and makes the kernel drop datagrams from other
// senders.
bool ConnectUdp(int fd, Ipv4Endpoint peer) {
  const sockaddr_in a = ToSockaddr(peer);
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

bool BindUdp(int fd, Ipv4Endpoint local, bool reuse_address) {
  if (reuse_address) {
    int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
  }
  const sockaddr_in a = ToSockaddr(local);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// After binding to port 0 this tells which port the system chose.
std::optional<Ipv4Endpoint> LocalEndpoint(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return std::nullopt;
  return Ipv4Endpoint{a.sin_addr.s_addr, ntohs(a.sin_port)};
}

bool SetBroadcast(int fd, bool on) {
  int v = on ? 1 : 0;
  return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) == 0;
}

bool SetSocketTimeouts(int fd, int timeout_ms) {
  // A zero time-out means waiting without limit to the kernel, so a negative value ends up the
  // same way.
  if (timeout_ms < 0) timeout_ms = 0;
  // Splits into seconds and microseconds: 1500 ms becomes 1 and 500000.
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
         ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

ssize_t SendDatagram(int fd, const void* data, size_t size) {
  ssize_t n;
  do n = ::send(fd, data, size, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t SendDatagramTo(int fd, const void* data, size_t size, Ipv4Endpoint to) {
  const sockaddr_in a = ToSockaddr(to);
  ssize_t n;
  do n = ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  while (n < 0 && errno == EINTR);
  return n;
}

// Returns the datagram's full length, which MSG_TRUNC reports even when the buffer is smaller:
// 1500 bytes arriving in a 512-byte buffer return 1500 with 512 stored. Callers compare the result
// with size before using it. A time-out gives -1 with ETIMEDOUT.
ssize_t ReceiveDatagram(int fd, void* buffer, size_t size, int timeout_ms, Ipv4Endpoint* from) {
  switch (WaitReadable(fd, timeout_ms)) {
    case WaitResult::kReady: break;
    case WaitResult::kTimeout: errno = ETIMEDOUT; return -1;
    case WaitResult::kError: if (errno == 0) errno = EBADF; return -1;
  }
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t n;
  do n = ::recvfrom(fd, buffer, size, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
  while (n < 0 && errno == EINTR);
  // Another reader may have taken the datagram between the wait and the read.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) errno = ETIMEDOUT;
  if (n >= 0 && from) *from = Ipv4Endpoint{a.sin_addr.s_addr, ntohs(a.sin_port)};
  return n;
}

// An empty queue gives -1 with EAGAIN, not the ETIMEDOUT of ReceiveDatagram; a length above size
// again means truncation.
ssize_t ReceiveQueuedDatagram(int fd, void* buffer, size_t size, Ipv4Endpoint* from) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t n;
  do n = ::recvfrom(fd, buffer, size, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
  while (n < 0 && errno == EINTR);
  if (n >= 0 && from) *from = Ipv4Endpoint{a.sin_addr.s_addr, ntohs(a.sin_port)};
  return n;
}

// Fills slots from the front, up to kDatagramBatch per system call, and returns how many were
// filled. An empty queue gives 0. An error gives -1 only if nothing was taken before, so datagrams
// already stored are not lost to the caller.
int ReceiveQueuedDatagrams(int fd, DatagramSlot* slots, size_t count) {
  size_t taken = 0;
  while (taken < count) {
    const size_t n = std::min(count - taken, kDatagramBatch);
    mmsghdr messages[kDatagramBatch];
    iovec vectors[kDatagramBatch];
    sockaddr_in from[kDatagramBatch];
    // Only the first n headers reach the kernel, so only those are cleared. Each one points into
    // the arrays beside it, which live until the batch is done.
    std::memset(messages, 0, sizeof(mmsghdr) * n);
    for (size_t i = 0; i < n; ++i) {
      vectors[i] = {slots[taken + i].data, slots[taken + i].size};
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
      messages[i].msg_hdr.msg_name = &from[i];
      messages[i].msg_hdr.msg_namelen = sizeof from[i];
    }
    int got;
    do got = ::recvmmsg(fd, messages, static_cast<unsigned>(n), MSG_DONTWAIT | MSG_TRUNC, nullptr);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      if (taken > 0 || errno == EAGAIN || errno == EWOULDBLOCK) return static_cast<int>(taken);
      return -1;
    }
    for (int i = 0; i < got; ++i) {
      DatagramSlot& slot = slots[taken + static_cast<size_t>(i)];
      // May exceed the slot's size, which marks a truncated datagram.
      slot.length = messages[i].msg_len;
      slot.peer = Ipv4Endpoint{from[i].sin_addr.s_addr, ntohs(from[i].sin_port)};
    }
    taken += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < n) break;  // the queue is empty
  }
  return static_cast<int>(taken);
}

// Returns the number of leading slots sent, so a caller can resume from that index. Unlike the
// receiving side, a full send buffer at the very start gives -1 with EAGAIN, not 0.
int SendDatagramsTo(int fd, const DatagramSlot* slots, size_t count) {
  size_t sent = 0;
  while (sent < count) {
    const size_t n = std::min(count - sent, kDatagramBatch);
    mmsghdr messages[kDatagramBatch];
    iovec vectors[kDatagramBatch];
    sockaddr_in to[kDatagramBatch];
    std::memset(messages, 0, sizeof(mmsghdr) * n);
    for (size_t i = 0; i < n; ++i) {
      vectors[i] = {slots[sent + i].data, slots[sent + i].size};
      to[i] = ToSockaddr(slots[sent + i].peer);
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
      messages[i].msg_hdr.msg_name = &to[i];
      messages[i].msg_hdr.msg_namelen = sizeof to[i];
    }
    int done;
    do done = ::sendmmsg(fd, messages, static_cast<unsigned>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (done < 0 && errno == EINTR);
    if (done < 0) return sent > 0 ? static_cast<int>(sent) : -1;
    sent += static_cast<size_t>(done);
    // The kernel stopped at a datagram it could not send; a new call beginning with that slot can
    // show the error.
    if (static_cast<size_t>(done) < n) break;
  }
  return static_cast<int>(sent);
}

// For a UDP socket on Linux this is the size of the next datagram, not the total queued, so 0 can
// also mean an empty datagram.
int BytesWaiting(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Takes the first IPv4 address that qualifies. With no interface configured it must be up and not
// loopback; a configured name is matched as it is, without those checks.
std::optional<uint32_t> BroadcastHostAddress() {
  const std::string wanted = SettingText("Transport", "BroadcastInterface", "");
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<uint32_t> found;
  for (ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
    // Interfaces without an address are listed with a null pointer.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if (wanted.empty()) {
      if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    } else if (wanted != i->ifa_name) {
      continue;
    }
    // The address is copied out because the list is freed before returning.
    found = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace qv::platform
