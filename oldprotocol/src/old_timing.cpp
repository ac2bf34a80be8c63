#include "oldprotocol/old_timing.h"

#include <atomic>
#include <cmath>

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int32_t> g_reply_timeout_ms{2000};
std::atomic<double> g_timeout_scale{1.0};
// Written together by one writer at a time in practice (calls on a link do not overlap); kept
// atomic so objects on other links may read them at any time.
std::atomic<int32_t> g_last_write_handle{0};
std::atomic<int64_t> g_last_write_ns{0};

}  // namespace

int32_t OldReplyTimeoutMs() { return g_reply_timeout_ms.load(std::memory_order_relaxed); }
void SetOldReplyTimeoutMs(int32_t ms) { g_reply_timeout_ms.store(ms, std::memory_order_relaxed); }

std::chrono::milliseconds OldDeviceWait(int64_t ms) {
  if (ms <= 0) return std::chrono::milliseconds(0);
  const double scaled = static_cast<double>(ms) * g_timeout_scale.load(std::memory_order_relaxed);
  return std::chrono::milliseconds(std::max<int64_t>(1, std::llround(scaled)));
}

void SetOldTimeoutScaleForTests(double scale) {
  g_timeout_scale.store(scale > 0 ? scale : 1.0, std::memory_order_relaxed);
}

OldLastWrite OldLastWriteOfLibrary() {
  OldLastWrite w;
  w.handle = g_last_write_handle.load(std::memory_order_acquire);
  w.at = Clock::time_point(Clock::duration(g_last_write_ns.load(std::memory_order_acquire)));
  return w;
}

void NoteOldWrite(int32_t handle) {
  g_last_write_ns.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
  g_last_write_handle.store(handle, std::memory_order_release);
}

}  // namespace qv
