/*
 * Moves descriptors up to numbers from kFirstLinkFd on, and reads or raises the process's
 * descriptor limit. Adoption takes ownership: the number passed in is closed whether or not the
 * move succeeds. A shared hint makes the numbers rotate, so one just closed is not normally handed
 * out again at once.
 */
#include "platform/fd.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qv::platform {
namespace {

std::atomic<int> g_hint{kFirstLinkFd};

int FdLimit() {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur > 0)
    return static_cast<int>(rl.rlim_cur < 65536 ? rl.rlim_cur : 65536);
  return 1024;
}

}  // namespace

int AdoptFd(int fd) {
  if (fd < 0) return -1;
  const int limit = FdLimit();
  // Try from the hint up to the limit, then wrap once to the bottom of the range.
  int start = g_hint.load(std::memory_order_relaxed);
  if (start < kFirstLinkFd || start >= limit) start = kFirstLinkFd;
  // The kernel picks the free number itself, so threads that read the same hint still get
  // different descriptors.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, start);
  if (moved < 0 && start > kFirstLinkFd) moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstLinkFd);
  const int saved = errno;
  ::close(fd);
  if (moved < 0) {
    errno = saved;
    return -1;
  }
  int next = moved + 1;
  if (next >= limit) next = kFirstLinkFd;
  g_hint.store(next, std::memory_order_relaxed);
  return moved;
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

int DescriptorLimit() { return FdLimit(); }

int RaiseDescriptorLimit(int wanted) {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && wanted > 0 && rl.rlim_cur < static_cast<rlim_t>(wanted)) {
    // Asking for 8192 under a hard limit of 4096 sets 4096.
    rl.rlim_cur = rl.rlim_max == RLIM_INFINITY || rl.rlim_max > static_cast<rlim_t>(wanted) ? static_cast<rlim_t>(wanted)
                                                                                             : rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  return FdLimit();
}

}  // namespace qv::platform
