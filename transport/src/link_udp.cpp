// Link kinds 1 and 2: a UDP socket connected to the device. Kind 2 takes the reply as one
// datagram; kind 1 joins datagrams until the reply is complete, and its raw reads and writes
// go datagram by datagram.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/result_codes.h"
#include "common/guard.h"
#include "link.h"
#include "platform/io_wait.h"
#include "platform/socket_errors.h"
#include "platform/udp.h"
#include "reply_rules.h"

namespace qv::transport {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kOpenSocketTimeoutMs = 200;
constexpr auto kFailedOpenSettle = milliseconds(10);

// Held while a UDP socket is made (the library's one lock).
std::mutex g_socket_creation;

// Sets the socket's time-outs to `timeout_ms` (negative: 0) unless they are known to be so.
bool SetSocketTimeout(LinkState& link, int32_t timeout_ms) {
  const int32_t wanted = TimeoutOrZero(timeout_ms);
  // Two system calls per exchange are a measurable share of a loopback round trip: skip them
  // when this very socket already carries the time-out.
  if (wanted == link.socket_timeout_ms && link.handle != 0 && link.handle == link.timeout_applied_handle) return true;
  link.socket_timeout_ms = wanted;
  const bool ok = platform::SetSocketTimeouts(link.handle, link.socket_timeout_ms);
  link.timeout_applied_handle = ok ? link.handle : 0;
  return ok;
}

// The result of a datagram send that did not take all bytes.
int32_t SendFailure(ssize_t sent) { return sent < 0 ? platform::LastSocketError() : kWsaNoBuffers; }

class UdpLink : public LinkBackend {
 public:
  int32_t Open(const TConnectParams& params, LinkState& link) const override {
    const auto address =
        platform::ParseIpv4(std::string(params.address, strnlen(params.address, sizeof params.address)).c_str());
    const int fd = OpenUdpSocketLocked();
    if (fd < 0) return kCannotOpenPort;
    const bool port_ok = params.net_port >= 0 && params.net_port <= 0xFFFF;
    if (!platform::SetSocketTimeouts(fd, kOpenSocketTimeoutMs) || !address || !port_ok ||
        !platform::ConnectUdp(fd, {*address, static_cast<uint16_t>(params.net_port)})) {
      platform::CloseUdpSocket(fd);
      std::this_thread::sleep_for(kFailedOpenSettle);
      return kCannotOpenPort;
    }
    link.socket_timeout_ms = kOpenSocketTimeoutMs;
    link.handle = fd;
    link.timeout_applied_handle = fd;
    return kOk;
  }

  int32_t Close(int fd) const override {
    if (!platform::CloseUdpSocket(fd)) return kCommFailed;
    return kOk;
  }

  int32_t Exchange(LinkState& link, ByteView request, uint8_t* reply, int32_t* reply_length,
                   int32_t timeout_ms) const override {
    if (link.handle == 0) return kCannotOpenPort;
    int32_t result = kOk;
    const ssize_t sent = platform::SendDatagram(link.handle, request.data(), request.size());
    if (sent != static_cast<ssize_t>(request.size())) result = SendFailure(sent);

    return Guarded<int32_t>(kReadError, [&]() -> int32_t {
      SetSocketTimeout(link, timeout_ms);
      uint8_t collected[kExchangeBuffer] = {};
      const size_t n = Collect(link, request, collected, timeout_ms, result);
      std::memcpy(reply, collected, n);
      *reply_length = static_cast<int32_t>(n);
      return n > 0 ? kOk : result;
    });
  }

  int32_t Send(LinkState& link, ByteView data, int32_t) const override {
    if (link.handle == 0) return kCannotOpenPort;
    const ssize_t sent = platform::SendDatagram(link.handle, data.data(), data.size());
    return sent == static_cast<ssize_t>(data.size()) ? kOk : SendFailure(sent);
  }

 protected:
  ~UdpLink() = default;
  // Collects the reply to `request` into `collected` (kExchangeBuffer bytes) and returns its
  // length; a receive failure is left in `result`.
  virtual size_t Collect(LinkState& link, ByteView request, uint8_t* collected, int32_t timeout_ms,
                         int32_t& result) const = 0;
};

class UdpDatagramLink final : public UdpLink {
 protected:
  size_t Collect(LinkState& link, ByteView, uint8_t* collected, int32_t, int32_t& result) const override {
    const ssize_t got = platform::ReceiveDatagram(link.handle, collected, kExchangeBuffer, link.socket_timeout_ms);
    if (got == 0) result = kReceiveInterrupted;
    else if (got < 0) result = platform::LastSocketError();
    else if (static_cast<size_t>(got) > kReadPortion) result = kWsaMessageSize;  // no reply bytes
    else return static_cast<size_t>(got);
    return 0;
  }
};

class UdpLoopLink final : public UdpLink {
 public:
  bool Write(LinkState& link, ByteView data) const override {
    return platform::SendDatagram(link.handle, data.data(), data.size()) >= 0;
  }

  bool ReadByte(LinkState& link, uint8_t* value) const override {
    uint8_t b = 0;
    const ssize_t got = platform::ReceiveDatagram(link.handle, &b, 1, link.socket_timeout_ms);
    if (got != 1) return false;
    *value = b;
    return true;
  }

  bool RawRead(LinkState& link, const RawReadCall& call) const override {
    *call.error_code = 0;
    if (!call.extended) return LinkBackend::RawRead(link, call);
    // One receive straight into the caller's buffer.
    const ssize_t got = platform::ReceiveDatagram(link.handle, call.buffer, static_cast<size_t>(std::max(call.size, 0)),
                                                  link.socket_timeout_ms);
    if (got > 0 && got <= call.size) {
      *call.read_length = static_cast<int32_t>(got);
      return true;
    }
    if (got > call.size) *call.read_length = call.size;
    *call.error_code = got == 0 ? kRawReadEmptyDatagram : kRawReadFailed;
    return false;
  }

  void Purge(LinkState&) const override {}

 protected:
  ssize_t ReadWaiting(LinkState& link, uint8_t* buffer, size_t size) const override {
    const ssize_t got = platform::ReceiveDatagram(link.handle, buffer, size, 0);
    if (got >= 0) return got;
    // No datagram waiting is nothing read; any other failure ends the read.
    return platform::LastSocketError() == kWsaTimedOut ? 0 : -1;
  }

  size_t Collect(LinkState& link, ByteView request, uint8_t* collected, int32_t timeout_ms,
                 int32_t& result) const override {
    // One datagram after another until the reply is complete or the time-out has passed.
    SetSocketTimeout(link, 1);
    size_t n = 0;
    const auto deadline = Clock::now() + milliseconds(TimeoutOrZero(timeout_ms));
    while (n < kExchangeBuffer) {
      const int left = platform::MillisecondsLeft(deadline);
      if (left <= 0) break;
      const size_t room = std::min(kReadPortion, kExchangeBuffer - n);
      const ssize_t got = platform::ReceiveDatagram(link.handle, collected + n, room, left);
      if (got == 0) {
        result = kReceiveInterrupted;
        break;
      }
      if (got < 0) {
        result = platform::LastSocketError();
        // A refused datagram leaves the socket usable; anything else ends the collection.
        if (result == kWsaConnectionReset) continue;
        break;
      }
      n += std::min(static_cast<size_t>(got), room);
      if (ReplyComplete(ByteView(collected, n), request, link.check_byte)) break;
    }
    return n;
  }
};

constexpr UdpLoopLink kUdpLoopLink;
constexpr UdpDatagramLink kUdpDatagramLink;

}  // namespace

int OpenUdpSocketLocked() {
  std::lock_guard lock(g_socket_creation);
  return platform::OpenUdpSocket();
}

const LinkBackend& UdpLoopBackend() { return kUdpLoopLink; }
const LinkBackend& UdpDatagramBackend() { return kUdpDatagramLink; }

}  // namespace qv::transport
