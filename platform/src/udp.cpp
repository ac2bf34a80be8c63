#include "platform/udp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/settings.h"
#include "sockaddr.h"

namespace qv::platform {

std::optional<uint32_t> ParseIpv4(const char* text) {
  if (text == nullptr) return std::nullopt;
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) return std::nullopt;
  return a.s_addr;
}

std::string FormatIpv4(uint32_t address) {
  const auto* b = reinterpret_cast<const uint8_t*>(&address);
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i) out += '.';
    out += std::to_string(b[i]);
  }
  return out;
}

int OpenUdpSocket() { return AdoptFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

bool CloseUdpSocket(int fd) {
  if (fd < 0) return false;
  ::shutdown(fd, SHUT_RDWR);
  return ::close(fd) == 0;
}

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
  if (timeout_ms < 0) timeout_ms = 0;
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

ssize_t ReceiveQueuedDatagram(int fd, void* buffer, size_t size, Ipv4Endpoint* from) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t n;
  do n = ::recvfrom(fd, buffer, size, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
  while (n < 0 && errno == EINTR);
  if (n >= 0 && from) *from = Ipv4Endpoint{a.sin_addr.s_addr, ntohs(a.sin_port)};
  return n;
}

int BytesWaiting(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

std::optional<uint32_t> BroadcastHostAddress() {
  const std::string wanted = SettingText("Transport", "BroadcastInterface", "");
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<uint32_t> found;
  for (ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if (wanted.empty()) {
      if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    } else if (wanted != i->ifa_name) {
      continue;
    }
    found = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace qv::platform
