// Best-effort scheduling priority of the calling thread, for the few threads whose timing
// matters (a record download and the thread that hands its records over). Raising a priority
// may need privileges the process does not have: then nothing changes and the thread runs on
// at its normal priority. Never a failure.
#pragma once

namespace qv::platform {

enum class ThreadPriority { kHighest, kTimeCritical };

// Raises the calling thread's priority for the object's lifetime, then restores it. Must be
// destroyed on the thread that made it.
class ScopedThreadPriority {
 public:
  explicit ScopedThreadPriority(ThreadPriority level);
  ~ScopedThreadPriority();
  ScopedThreadPriority(const ScopedThreadPriority&) = delete;
  ScopedThreadPriority& operator=(const ScopedThreadPriority&) = delete;

  // Whether the raise took effect.
  bool raised() const { return raised_; }

 private:
  bool raised_ = false;
  int old_policy_ = 0;
  int old_priority_ = 0;
};

}  // namespace qv::platform
