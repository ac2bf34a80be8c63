// The upload server writes to the device API's error log (DLL_Error.txt in the log folder),
// and takes its listener settings from the suite's settings.
//
// Lines that a peer can cause without logging in (refused logins, rejected uploads, frames that
// fail to decode) go through a LogThrottle: the first 100 of a kind are written one by one, then
// every 1000th, each with the count so far, so a flood cannot fill the disk.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qv::upload {

// Appends "<timestamp> Error_Info:  <text>" to DLL_Error.txt. Never raises.
void WriteUploadLog(std::string_view text) noexcept;

// Events of one kind logged one by one, then once per stride.
inline constexpr uint64_t kLogLinesOneByOne = 100;
inline constexpr uint64_t kLogLineStride = 1000;
// Whether the n-th event of a kind (counted from 1) gets its line.
constexpr bool LogLineDue(uint64_t n) { return n != 0 && (n <= kLogLinesOneByOne || n % kLogLineStride == 0); }

// Counts one event in `counter` and, when its line is due, writes make_text() followed by
// ", <n> so far". The text is built only for the lines written. Never raises.
template <class MakeText>
void WriteUploadLogCounted(std::atomic<uint64_t>& counter, MakeText&& make_text) noexcept {
  const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  if (!LogLineDue(n)) return;
  try {
    WriteUploadLog(std::string(make_text()) + ", " + std::to_string(n) + " so far");
  } catch (...) {
  }
}

// One kind of rate-limited log line with its own count; safe from any thread.
class LogThrottle {
 public:
  template <class MakeText>
  void Write(MakeText&& make_text) noexcept {
    WriteUploadLogCounted(count_, std::forward<MakeText>(make_text));
  }
  uint64_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> count_{0};
};

// [Upload] BindAddress: the local IPv4 address both listeners bind to ("0.0.0.0", any
// address, by default).
std::string ListenAddressSetting();
// [Upload] ReceiveBuffer: the UDP socket's kernel receive buffer in bytes (1 MiB by default;
// the kernel caps it at net.core.rmem_max).
int32_t ReceiveBufferSetting();

}  // namespace qv::upload
