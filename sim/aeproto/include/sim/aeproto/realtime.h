// The simulated device's real-time records (group 0x0B): card events waiting to be fetched and
// the host's answers to them.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct RealTimeStore {
  // Reply data of the next queries, oldest first; with none waiting the device answers one
  // state byte 0.
  std::deque<Bytes> pending;
  std::vector<Bytes> answers;  // data of every answer received
  uint8_t answer_status = 0;   // status the next answers report
};

// Reply data of a waiting record: state byte, 8 card bytes, three value bytes, a 32-bit value.
Bytes RealTimeRecordData(uint8_t state, const uint8_t (&card)[8], uint8_t v1, uint8_t v2, uint8_t v3, uint32_t value);

void InstallRealTimeFamily(Device& device);

}  // namespace qv::sim::ae
