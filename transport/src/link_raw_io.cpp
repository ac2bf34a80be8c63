// Raw byte I/O on a link descriptor used as a byte stream, the default of every backend: the
// writes and reads the old-protocol driver drives its byte-wise exchanges with.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/result_codes.h"
#include "common/guard.h"
#include "link.h"
#include "platform/io_wait.h"
#include "platform/serial.h"

namespace qv::transport {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Raw reads of these sizes take exactly one read.
bool IsSingleReadSize(int32_t size) { return size == 32 || size == 64 || size == 128 || size == 256; }

}  // namespace

void LinkBackend::Purge(LinkState& link) const { platform::PurgeSerial(link.handle); }

bool LinkBackend::Write(LinkState& link, ByteView data) const {
  platform::ClearSerialBreak(link.handle);
  // Stale received bytes go; the previous write is never cut off, since each waits until it
  // has left the port.
  platform::PurgeSerialInput(link.handle);
  // A write that fails at once is reported as the failure it is.
  const bool written = platform::WriteWithin(link.handle, data.data(), data.size(), kSerialWriteLimitMs) > 0;
  platform::WaitSerialSent(link.handle, kSerialWriteLimitMs);
  return written || data.empty();
}

bool LinkBackend::ReadByte(LinkState& link, uint8_t* value) const {
  // True only when a byte was there: a read that finds nothing is no byte.
  return platform::ReadAvailable(link.handle, value, 1) == 1;
}

ssize_t LinkBackend::ReadWaiting(LinkState& link, uint8_t* buffer, size_t size) const {
  return platform::ReadAvailable(link.handle, buffer, size);
}

bool LinkBackend::RawRead(LinkState& link, const RawReadCall& call) const {
  const int32_t status = Guarded<int32_t>(kReadError, [&]() -> int32_t {
    uint8_t collected[kCommRawReadSize] = {};
    size_t n = 0;
    int empty_reads = 0;
    const auto start = Clock::now();
    const auto pause = milliseconds(call.extended ? 15 : 1);
    const size_t want = static_cast<size_t>(std::max(call.size, 0));
    for (;;) {
      const size_t room = std::min(want, sizeof collected - n);
      ssize_t got = 0;
      if (room > 0) {
        got = ReadWaiting(link, collected + n, room);
        if (got < 0) break;  // the link failed: keep what came
        got = std::min<ssize_t>(got, static_cast<ssize_t>(room));
      }
      if (got == 0 && n > 0) ++empty_reads;
      n += static_cast<size_t>(got);
      if (n >= 2) {
        const size_t from = n >= 3 ? n - 3 : 0;
        if (std::memchr(collected + from, '!', n - from) != nullptr) break;
      }
      if (empty_reads > 3 || n == sizeof collected) break;
      if (IsSingleReadSize(call.size)) break;
      if (!call.extended && n >= want) break;
      // Pause before the next read; input that arrives ends the pause early.
      platform::WaitReadable(link.handle, static_cast<int>(pause.count()));
      if (Clock::now() - start > milliseconds(TimeoutOrZero(call.timeout_ms))) break;
    }
    std::memcpy(call.buffer, collected, n);
    *call.read_length = static_cast<int32_t>(n);
    return n == 0 ? kTimeout : kOk;
  });
  if (status == kOk) return true;
  *call.error_code = kRawReadFailed;
  return false;
}

}  // namespace qv::transport
