/*
 * Lets a thread wait on many descriptors at once through epoll. Each descriptor is registered with
 * a key chosen by the caller, and Wait reports that key, not the descriptor, with what happened. A
 * failed Add or Change leaves errno as epoll_ctl set it.
 */
#include "platform/event_poll.h"

#include <sys/epoll.h>

#include <cerrno>

namespace qv::platform {
namespace {

constexpr int kMaxEventsPerWait = 256;

uint32_t EpollEvents(uint32_t interest) {
  uint32_t events = 0;
  if (interest & EventPoll::kReadable) events |= EPOLLIN | EPOLLRDHUP;
  if (interest & EventPoll::kWritable) events |= EPOLLOUT;
  return events;
}

bool Control(int epoll, int op, int fd, uint32_t interest, uint64_t key) {
  epoll_event e{};
  e.events = EpollEvents(interest);
  e.data.u64 = key;
  return ::epoll_ctl(epoll, op, fd, &e) == 0;
}

}  // namespace

EventPoll::EventPoll() : fd_(AdoptFd(::epoll_create1(EPOLL_CLOEXEC))) {}

bool EventPoll::Add(int fd, uint32_t interest, uint64_t key) { return Control(fd_.get(), EPOLL_CTL_ADD, fd, interest, key); }

bool EventPoll::Change(int fd, uint32_t interest, uint64_t key) {
  return Control(fd_.get(), EPOLL_CTL_MOD, fd, interest, key);
}

void EventPoll::Remove(int fd) {
  epoll_event unused{};
  ::epoll_ctl(fd_.get(), EPOLL_CTL_DEL, fd, &unused);
}

int EventPoll::Wait(Event* out, int max, int timeout_ms) {
  epoll_event events[kMaxEventsPerWait];
  if (max > kMaxEventsPerWait) max = kMaxEventsPerWait;
  if (max <= 0) return 0;
  const int n = ::epoll_wait(fd_.get(), events, max, timeout_ms < 0 ? -1 : timeout_ms);
  // A signal that interrupts the wait looks like a time-out with no events, so the caller can
  // simply wait again.
  if (n < 0) return errno == EINTR ? 0 : -1;
  for (int i = 0; i < n; ++i) {
    out[i].key = events[i].data.u64;
    out[i].readable = (events[i].events & (EPOLLIN | EPOLLRDHUP)) != 0;
    out[i].writable = (events[i].events & EPOLLOUT) != 0;
    // epoll reports these two even when no interest in them was registered.
    out[i].failed = (events[i].events & (EPOLLHUP | EPOLLERR)) != 0;
  }
  return n;
}

}  // namespace qv::platform
