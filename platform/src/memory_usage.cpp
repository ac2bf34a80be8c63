/*
 * Reads the process's peak resident memory from procfs and resets that peak, so the use of a
 * single phase can be measured.
 */
#include "platform/memory_usage.h"

#include <cstdio>
#include <cstring>

namespace qv::platform {

uint64_t PeakResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return 0;
  char line[256];
  uint64_t kib = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      unsigned long long v = 0;
      if (std::sscanf(line + 6, "%llu", &v) == 1) kib = v;
      break;
    }
  }
  std::fclose(f);
  // The kernel gives the value in KiB. The result is 0 when the line is missing or unreadable.
  return kib * 1024;
}

bool ResetPeakResident() {
  // Writing 5 to clear_refs resets the peak (Linux 4.0 on).
  std::FILE* f = std::fopen("/proc/self/clear_refs", "we");
  if (f == nullptr) return false;
  const bool ok = std::fputs("5", f) >= 0;
  // fclose() comes first so that it runs even if fputs failed; its result matters because the
  // buffered text reaches the kernel there.
  return std::fclose(f) == 0 && ok;
}

}  // namespace qv::platform
