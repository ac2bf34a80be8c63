// Readiness of many descriptors at once (epoll, level-triggered), so that one thread can serve
// many sockets. Add, Change and Remove may be called from any thread while another waits.
#pragma once
#include <cstdint>

#include "platform/fd.h"

namespace qv::platform {

class EventPoll {
 public:
  // What a descriptor is watched for. A hang-up or error is reported in either case.
  enum Interest : uint32_t { kNone = 0, kReadable = 1, kWritable = 2 };

  struct Event {
    uint64_t key = 0;        // the key the descriptor was added with
    bool readable = false;
    bool writable = false;
    bool failed = false;     // hung up or in error: the next read or send says which
  };

  EventPoll();
  bool valid() const { return fd_.valid(); }

  // Watches `fd` for `interest`; its events carry `key`. false when the kernel refused.
  bool Add(int fd, uint32_t interest, uint64_t key);
  bool Change(int fd, uint32_t interest, uint64_t key);
  // Stops watching `fd` (before it is closed).
  void Remove(int fd);

  // Waits up to `timeout_ms` (negative: no limit) and fills up to `max` events. Returns their
  // number, 0 on a time-out or an interrupted wait, -1 when waiting failed.
  int Wait(Event* out, int max, int timeout_ms);

 private:
  UniqueFd fd_;
};

}  // namespace qv::platform
