// Request/reply exchanges on each link kind, the send-only operation and the raw reads and
// writes the old-protocol driver drives its byte-wise exchanges with.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "comm_class.h"
#include "common/result_codes.h"
#include "common/bytes.h"
#include "common/guard.h"
#include "platform/io_wait.h"
#include "platform/serial.h"
#include "platform/socket_errors.h"
#include "platform/udp.h"
#include "transport/reply_rules.h"
#include "usb_link_adapter.h"

namespace qv::transport {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr size_t kReadPortion = 1024;          // one read of an exchange
constexpr size_t kExchangeBuffer = 2048;       // requests and collected replies
constexpr int kSerialWriteLimitMs = 15000;     // a request write that cannot finish by then fails
constexpr auto kSerialSettle = milliseconds(50);  // line settle time after every serial exchange
constexpr int kUsbSendDataTimeoutMs = 200;

// Raw reads of these sizes take exactly one read.
bool IsSingleReadSize(int32_t size) { return size == 32 || size == 64 || size == 128 || size == 256; }

int TimeoutOrZero(int32_t ms) { return ms < 0 ? 0 : ms; }

}  // namespace

bool TCommClass::SetSocketTimeout(int32_t timeout_ms) {
  const int32_t wanted = TimeoutOrZero(timeout_ms);
  // Two system calls per exchange are a measurable share of a loopback round trip: skip them
  // when this very socket already carries the time-out.
  if (wanted == socket_timeout_ms_ && handle_ != 0 && handle_ == timeout_applied_handle_) return true;
  socket_timeout_ms_ = wanted;
  const bool ok = platform::SetSocketTimeouts(handle_, socket_timeout_ms_);
  timeout_applied_handle_ = ok ? handle_ : 0;
  return ok;
}

int32_t TCommClass::SendAndReceive(const uint8_t* request, int32_t request_length, uint8_t* reply,
                                   int32_t* reply_length, int32_t timeout_ms, uint8_t) {
  if (reply_length) *reply_length = 0;
  if (request == nullptr || reply == nullptr || reply_length == nullptr) return kBadParameter;
  const size_t length = static_cast<size_t>(std::clamp<int32_t>(request_length, 0, kCommRequestSize));
  switch (Kind()) {
    case kLinkSerial: return SerialExchange(request, length, reply, reply_length, timeout_ms);
    case kLinkUdpLoop:
    case kLinkUdpDatagram: return UdpExchange(request, length, reply, reply_length, timeout_ms);
    case kLinkUsb: return UsbExchange(request, length, reply, reply_length, timeout_ms);
    default: return 1;
  }
}

int32_t TCommClass::SerialExchange(const uint8_t* request, size_t request_length, uint8_t* reply,
                                   int32_t* reply_length, int32_t timeout_ms) {
  if (handle_ == 0) return 5;
  const int fd = handle_;
  // A request that cannot be written shows as silence, as on the original line.
  platform::WriteWithin(fd, request, request_length, kSerialWriteLimitMs);

  const int32_t result = Guarded<int32_t>(2, [&]() -> int32_t {
    uint8_t collected[kExchangeBuffer] = {};
    size_t n = 0;
    const ByteView sent(request, request_length);
    const auto deadline = Clock::now() + milliseconds(TimeoutOrZero(timeout_ms));
    while (n < sizeof collected) {
      const int left = platform::MillisecondsLeft(deadline);
      if (left <= 0) break;
      if (platform::WaitReadable(fd, left) != platform::WaitResult::kReady) break;
      const ssize_t got = platform::ReadAvailable(fd, collected + n, std::min(kReadPortion, sizeof collected - n));
      if (got < 0) break;
      n += static_cast<size_t>(got);
      if (n >= 1 && n <= kReadPortion && ReplyComplete(ByteView(collected, n), sent, check_byte_)) break;
    }
    std::memcpy(reply, collected, n);
    *reply_length = static_cast<int32_t>(n);
    return n == 0 ? 7 : 0;
  });

  // Whatever happened: drop what is still queued and let the line settle.
  platform::PurgeSerial(fd);
  std::this_thread::sleep_for(kSerialSettle);
  return result;
}

int32_t TCommClass::UdpExchange(const uint8_t* request, size_t request_length, uint8_t* reply,
                                int32_t* reply_length, int32_t timeout_ms) {
  if (handle_ == 0) return 5;
  const int fd = handle_;
  int32_t result = 0;
  const ssize_t sent = platform::SendDatagram(fd, request, request_length);
  if (sent != static_cast<ssize_t>(request_length)) result = sent < 0 ? platform::LastSocketError() : kWsaNoBuffers;

  return Guarded<int32_t>(2, [&]() -> int32_t {
    SetSocketTimeout(timeout_ms);
    uint8_t collected[kExchangeBuffer] = {};
    size_t n = 0;
    if (Kind() == kLinkUdpDatagram) {
      const ssize_t got = platform::ReceiveDatagram(fd, collected, sizeof collected, socket_timeout_ms_);
      if (got == 0) result = 4;
      else if (got < 0) result = platform::LastSocketError();
      else if (static_cast<size_t>(got) > kReadPortion) result = kWsaMessageSize;  // no reply bytes
      else n = static_cast<size_t>(got);
    } else {
      // One datagram after another until the reply is complete or the time-out has passed.
      SetSocketTimeout(1);
      const ByteView sent_view(request, request_length);
      const auto deadline = Clock::now() + milliseconds(TimeoutOrZero(timeout_ms));
      while (n < sizeof collected) {
        const int left = platform::MillisecondsLeft(deadline);
        if (left <= 0) break;
        const size_t room = std::min(kReadPortion, sizeof collected - n);
        const ssize_t got = platform::ReceiveDatagram(fd, collected + n, room, left);
        if (got == 0) {
          result = 4;
          break;
        }
        if (got < 0) {
          result = platform::LastSocketError();
          // A refused datagram leaves the socket usable; anything else ends the collection.
          if (result == kWsaConnectionReset) continue;
          break;
        }
        n += std::min(static_cast<size_t>(got), room);
        if (ReplyComplete(ByteView(collected, n), sent_view, check_byte_)) break;
      }
    }
    std::memcpy(reply, collected, n);
    *reply_length = static_cast<int32_t>(n);
    return n > 0 ? 0 : result;
  });
}

int32_t TCommClass::UsbExchange(const uint8_t* request, size_t request_length, uint8_t* reply,
                                int32_t* reply_length, int32_t timeout_ms) {
  return Guarded<int32_t>(3, [&] {
    return usb::Transfer(request, static_cast<int32_t>(request_length), timeout_ms, reply, reply_length);
  });
}

int32_t TCommClass::SendData(const uint8_t* buffer, int32_t length, int32_t timeout_ms) {
  if (buffer == nullptr) return kBadParameter;
  const size_t n = static_cast<size_t>(std::clamp<int32_t>(length, 0, kCommRequestSize));
  return Guarded<int32_t>(3, [&]() -> int32_t {
    switch (Kind()) {
      case kLinkSerial: {
        if (handle_ == 0) return 5;
        const ssize_t written = platform::WriteWithin(handle_, buffer, n, TimeoutOrZero(timeout_ms));
        if (written < 0) return -1;
        return static_cast<size_t>(written) == n ? 0 : 258;
      }
      case kLinkUdpLoop:
      case kLinkUdpDatagram: {
        if (handle_ == 0) return 5;
        const ssize_t sent = platform::SendDatagram(handle_, buffer, n);
        if (sent == static_cast<ssize_t>(n)) return 0;
        return sent < 0 ? platform::LastSocketError() : kWsaNoBuffers;
      }
      case kLinkUsb: {
        uint8_t reply[kExchangeBuffer];
        int32_t reply_length = 0;
        usb::Transfer(buffer, static_cast<int32_t>(n), kUsbSendDataTimeoutMs, reply, &reply_length);
        return 0;
      }
      default: return 1;
    }
  });
}

bool TCommClass::WriteData(const uint8_t* buffer, int32_t length, int32_t) {
  if (buffer == nullptr || length < 0) return false;
  return Guarded(false, [&] {
    const size_t n = static_cast<size_t>(length);
    if (Kind() == kLinkUdpLoop) return platform::SendDatagram(handle_, buffer, n) >= 0;
    platform::ClearSerialBreak(handle_);
    platform::PurgeSerial(handle_);
    // A write that fails at once is reported as the failure it is.
    return platform::WriteWithin(handle_, buffer, n, kSerialWriteLimitMs) > 0 || n == 0;
  });
}

bool TCommClass::ReadByte(uint8_t* value, int32_t, int32_t) {
  if (value == nullptr) return false;
  return Guarded(false, [&] {
    if (Kind() == kLinkUdpLoop) {
      uint8_t b = 0;
      const ssize_t got = platform::ReceiveDatagram(handle_, &b, 1, socket_timeout_ms_);
      if (got != 1) return false;
      *value = b;
      return true;
    }
    // True only when a byte was there: a read that finds nothing is no byte.
    return platform::ReadAvailable(handle_, value, 1) == 1;
  });
}

bool TCommClass::ReadData(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                          int32_t timeout_ms) {
  return RawRead(buffer, size, read_length, error_code, timeout_ms, false);
}

bool TCommClass::ReadDataEx(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                            int32_t timeout_ms) {
  return RawRead(buffer, size, read_length, error_code, timeout_ms, true);
}

bool TCommClass::RawRead(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                         int32_t timeout_ms, bool extended) {
  if (buffer == nullptr || read_length == nullptr || error_code == nullptr) return false;
  *read_length = 0;
  const bool socket = Kind() == kLinkUdpLoop;
  const int fd = handle_;
  if (socket) *error_code = 0;

  if (socket && extended) {
    // One receive straight into the caller's buffer.
    const ssize_t got = platform::ReceiveDatagram(fd, buffer, static_cast<size_t>(std::max(size, 0)), socket_timeout_ms_);
    if (got > 0 && got <= size) {
      *read_length = static_cast<int32_t>(got);
      return true;
    }
    if (got > size) *read_length = size;
    *error_code = got == 0 ? 1 : 2;
    return false;
  }

  const int32_t status = Guarded<int32_t>(2, [&]() -> int32_t {
    uint8_t collected[kCommRawReadSize] = {};
    size_t n = 0;
    int empty_reads = 0;
    const auto start = Clock::now();
    const auto pause = milliseconds(extended ? 15 : 1);
    const size_t want = static_cast<size_t>(std::max(size, 0));
    for (;;) {
      const size_t room = std::min(want, sizeof collected - n);
      ssize_t got = 0;
      if (room > 0) {
        got = socket ? platform::ReceiveDatagram(fd, collected + n, room, 0) : platform::ReadAvailable(fd, collected + n, room);
        if (got < 0 && !(socket && errno == ETIMEDOUT)) break;  // the link failed: keep what came
        if (got < 0) got = 0;
        got = std::min<ssize_t>(got, static_cast<ssize_t>(room));
      }
      if (got == 0 && n > 0) ++empty_reads;
      n += static_cast<size_t>(got);
      if (n >= 2) {
        const size_t from = n >= 3 ? n - 3 : 0;
        if (std::memchr(collected + from, '!', n - from) != nullptr) break;
      }
      if (empty_reads > 3 || n == sizeof collected) break;
      if (IsSingleReadSize(size)) break;
      if (!extended && n >= want) break;
      // Pause before the next read; input that arrives ends the pause early.
      platform::WaitReadable(fd, static_cast<int>(pause.count()));
      if (Clock::now() - start > milliseconds(TimeoutOrZero(timeout_ms))) break;
    }
    std::memcpy(buffer, collected, n);
    *read_length = static_cast<int32_t>(n);
    return n == 0 ? 7 : 0;
  });
  if (status == 0) return true;
  *error_code = 2;
  return false;
}

}  // namespace qv::transport
