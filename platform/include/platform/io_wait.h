// Waiting on descriptors with poll(): no spinning, interrupted waits resume with the time left.
#pragma once
#include <chrono>

namespace qv::platform {

enum class WaitResult { kReady, kTimeout, kError };

// Waits until `fd` is readable (or hung up / in error, so the next read reports it).
// A negative time-out waits without limit.
WaitResult WaitReadable(int fd, int timeout_ms);
WaitResult WaitWritable(int fd, int timeout_ms);

// Waits for `fd` to become readable or `stop_fd` to become readable, whichever first.
// Returns kReady for `fd`, kTimeout when neither happened, kError otherwise; *stopped is set
// when `stop_fd` fired.
WaitResult WaitReadableOrStop(int fd, int stop_fd, int timeout_ms, bool* stopped);

// Milliseconds left until `deadline` (0 when it has passed), for passing to the waits above.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace qv::platform
