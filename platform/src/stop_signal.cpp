/*
 * Provides a wake-up flag as an eventfd, readable from Raise until Clear.
 */
#include "platform/stop_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace qv::platform {

StopSignal::StopSignal() : fd_(AdoptFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))) {}

void StopSignal::Raise() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t w = ::write(fd_.get(), &one, sizeof one);
}

void StopSignal::Clear() {
  // One read resets all earlier raises; without any, non-blocking mode returns at once.
  uint64_t value = 0;
  [[maybe_unused]] ssize_t r = ::read(fd_.get(), &value, sizeof value);
}

}  // namespace qv::platform
