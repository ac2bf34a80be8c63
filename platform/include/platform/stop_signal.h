// A stop request that a thread's poll() can wait on next to its other descriptors.
#pragma once
#include "platform/fd.h"

namespace qv::platform {

class StopSignal {
 public:
  StopSignal();
  bool valid() const { return fd_.valid(); }
  // Readable once raised, until cleared.
  int fd() const { return fd_.get(); }
  void Raise();
  void Clear();

 private:
  UniqueFd fd_;
};

}  // namespace qv::platform
