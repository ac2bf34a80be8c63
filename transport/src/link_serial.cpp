// Link kind 0: a serial port. An exchange writes the request and collects the reply until it
// is complete or the time-out has passed; the line is purged and left to settle after each.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/result_codes.h"
#include "common/guard.h"
#include "link.h"
#include "platform/io_wait.h"
#include "platform/serial.h"
#include "reply_rules.h"

namespace qv::transport {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kSerialSettle = milliseconds(50);  // line settle time after every exchange
// Parity the port is set to when it opens: mark, so the first byte of a multi-drop address
// stands out.
constexpr uint8_t kOpenParity = 3;

class SerialLink final : public LinkBackend {
 public:
  int32_t Open(const TConnectParams& params, LinkState& link) const override {
    const int fd = platform::OpenSerialPort(params.com_port);
    if (fd < 0) {
      link.handle = 0;
      return kCannotOpenPort;
    }
    link.handle = fd;
    ApplyLineSettings(fd, params.baud_rate, 8, kOpenParity, 0);
    std::this_thread::sleep_for(milliseconds(1));
    Purge(link);
    return kOk;
  }

  int32_t Close(int fd) const override { return platform::CloseSerialPort(fd) ? kOk : kNoHandle; }

  int32_t Exchange(LinkState& link, ByteView request, uint8_t* reply, int32_t* reply_length,
                   int32_t timeout_ms) const override {
    if (link.handle == 0) return kCannotOpenPort;
    const int fd = link.handle;
    // Nothing received before the request is written can be its reply: a late answer to an
    // earlier request that timed out, or the answer to a command written without waiting, would
    // otherwise be taken for this one's and every later reply would lag one request behind.
    platform::PurgeSerialInput(fd);
    // A request that cannot be written shows as silence, as on the original line. The reply
    // time-out starts once the request has left the port, so a short one cannot cut it off.
    platform::WriteWithin(fd, request.data(), request.size(), kSerialWriteLimitMs);
    platform::WaitSerialSent(fd, kSerialWriteLimitMs);

    const int32_t result = Guarded<int32_t>(kReadError, [&]() -> int32_t {
      uint8_t collected[kExchangeBuffer] = {};
      size_t n = 0;
      const auto deadline = Clock::now() + milliseconds(TimeoutOrZero(timeout_ms));
      while (n < sizeof collected) {
        const int left = platform::MillisecondsLeft(deadline);
        if (left <= 0) break;
        if (platform::WaitReadable(fd, left) != platform::WaitResult::kReady) break;
        const ssize_t got = platform::ReadAvailable(fd, collected + n, std::min(kReadPortion, sizeof collected - n));
        if (got < 0) break;
        n += static_cast<size_t>(got);
        if (n >= 1 && n <= kReadPortion && ReplyComplete(ByteView(collected, n), request, link.check_byte)) break;
      }
      std::memcpy(reply, collected, n);
      *reply_length = static_cast<int32_t>(n);
      return n == 0 ? kTimeout : kOk;
    });

    // Whatever happened: drop what is still received and let the line settle. The request has
    // left the port already, so nothing outgoing is dropped.
    platform::PurgeSerialInput(fd);
    std::this_thread::sleep_for(kSerialSettle);
    return result;
  }

  int32_t Send(LinkState& link, ByteView data, int32_t timeout_ms) const override {
    if (link.handle == 0) return kCannotOpenPort;
    const ssize_t written = platform::WriteWithin(link.handle, data.data(), data.size(), TimeoutOrZero(timeout_ms));
    if (written < 0) return kCommFailed;
    if (static_cast<size_t>(written) != data.size()) return kCommWriteIncomplete;
    return kOk;
  }
};

constexpr SerialLink kSerialLink;

}  // namespace

const LinkBackend& SerialBackend() { return kSerialLink; }

void ApplyLineSettings(int fd, int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) {
  platform::LineSettings s;
  if (!platform::GetLineSettings(fd, s)) return;
  if (baud_rate > 0) s.baud_rate = baud_rate;
  if (byte_size >= 4 && byte_size <= 8) s.byte_size = byte_size;
  if (parity <= 4) s.parity = parity;
  if (stop_bits <= 3) s.stop_bits = stop_bits;
  s.dtr = true;
  s.rts = true;
  // Reads on this layer always return at once with what has arrived, so there are no port
  // time-outs to replace; errors of the line settings are not reported.
  platform::SetLineSettings(fd, s);
}

}  // namespace qv::transport
