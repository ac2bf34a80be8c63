#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>

namespace qv::platform {

ScopedThreadPriority::ScopedThreadPriority(ThreadPriority level) {
  sched_param old{};
  if (pthread_getschedparam(pthread_self(), &old_policy_, &old) != 0) return;
  old_priority_ = old.sched_priority;
  const int low = sched_get_priority_min(SCHED_RR);
  const int high = sched_get_priority_max(SCHED_RR);
  if (low < 0 || high < 0) return;
  sched_param wanted{};
  wanted.sched_priority = level == ThreadPriority::kTimeCritical ? high : (low + high) / 2;
  // Real-time scheduling needs a privilege most processes lack; without it the call fails and
  // the thread keeps its priority.
  raised_ = pthread_setschedparam(pthread_self(), SCHED_RR, &wanted) == 0;
}

ScopedThreadPriority::~ScopedThreadPriority() {
  if (!raised_) return;
  sched_param old{};
  old.sched_priority = old_priority_;
  pthread_setschedparam(pthread_self(), old_policy_, &old);
}

}  // namespace qv::platform
