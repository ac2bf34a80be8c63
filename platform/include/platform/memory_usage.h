// The process's resident memory, for the load benchmarks' figures.
#pragma once
#include <cstdint>

namespace qv::platform {

// Peak resident size of the process in bytes since it started or since the last
// ResetPeakResident; 0 when the system does not tell.
uint64_t PeakResidentBytes();
// Starts a new peak at the current resident size; false when the system cannot.
bool ResetPeakResident();

}  // namespace qv::platform
