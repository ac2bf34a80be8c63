/*
 * Wraps poll() so that waits resume after a signal without starting their time over, and reduces
 * the outcome to ready, timeout or error. A negative timeout waits without limit.
 */
#include "platform/io_wait.h"

#include <poll.h>

#include <cerrno>

namespace qv::platform {
namespace {

using Clock = std::chrono::steady_clock;

// poll() over up to two descriptors, retried on EINTR with the time that is left.
int PollFor(pollfd* fds, nfds_t count, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    // Recomputed on each turn: a 100 ms wait interrupted after 30 ms goes on for about 70.
    const int wait = timeout_ms < 0 ? -1 : MillisecondsLeft(deadline);
    const int rc = ::poll(fds, count, wait);
    if (rc >= 0 || errno != EINTR) return rc;
  }
}

WaitResult WaitFor(int fd, short events, int timeout_ms) {
  // poll() skips negative descriptors, which would make a bad one look like a timeout.
  if (fd < 0) return WaitResult::kError;
  pollfd p{fd, events, 0};
  const int rc = PollFor(&p, 1, timeout_ms);
  if (rc < 0) return WaitResult::kError;
  if (rc == 0) return WaitResult::kTimeout;
  // POLLHUP and POLLERR count as ready, so the caller's next read or write meets the actual
  // condition.
  if (p.revents & POLLNVAL) return WaitResult::kError;
  return WaitResult::kReady;
}

}  // namespace

int MillisecondsLeft(Clock::time_point deadline) {
  const auto now = Clock::now();
  if (now >= deadline) return 0;
  // Round up so a wait never ends a fraction of a millisecond before the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

WaitResult WaitReadable(int fd, int timeout_ms) { return WaitFor(fd, POLLIN, timeout_ms); }
WaitResult WaitWritable(int fd, int timeout_ms) { return WaitFor(fd, POLLOUT, timeout_ms); }

WaitResult WaitReadableOrStop(int fd, int stop_fd, int timeout_ms, bool* stopped) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  const int rc = PollFor(p, 2, timeout_ms);
  // Callers must look at *stopped before the result: when the stop descriptor alone fires, the
  // function returns kTimeout.
  if (stopped) *stopped = rc > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  if (rc < 0) return WaitResult::kError;
  if (rc == 0) return WaitResult::kTimeout;
  if (p[0].revents & POLLNVAL) return WaitResult::kError;
  return (p[0].revents != 0) ? WaitResult::kReady : WaitResult::kTimeout;
}

}  // namespace qv::platform
