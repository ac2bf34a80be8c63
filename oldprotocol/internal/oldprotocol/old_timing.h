// Time values the old-protocol driver shares across all its objects.
#pragma once
#include <chrono>
#include <cstdint>

namespace qv {

// The reply time-out of the library: 2000 ms when the library is loaded; every new driver
// object sets it to 1000 ms.
int32_t OldReplyTimeoutMs();
void SetOldReplyTimeoutMs(int32_t ms);

// How long the driver waits for a device: `ms` times the time-out scale. Pacing waits (the
// write gap, the block gap, the short pauses) are never scaled.
std::chrono::milliseconds OldDeviceWait(int64_t ms);

// Tests only: shortens (or lengthens) every device wait of the library. 1.0 by default.
void SetOldTimeoutScaleForTests(double scale);

// The last write of any driver object of the library (link handle and when), which the write
// gap and the block gap are measured from.
struct OldLastWrite {
  int32_t handle = 0;
  std::chrono::steady_clock::time_point at{};
};
OldLastWrite OldLastWriteOfLibrary();
void NoteOldWrite(int32_t handle);

}  // namespace qv
