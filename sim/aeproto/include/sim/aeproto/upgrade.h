// The simulated device's firmware upgrade (group 0x81): a state machine from normal work into
// upgrade mode (only with the right 6-byte guard), through the firmware blocks in order, to the
// final state, and back to normal work on the restart command (which it never answers).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct UpgradeStore {
  enum class Mode { kNormal, kUpgrade };
  // Block statuses.
  static constexpr uint8_t kNotInUpgradeMode = 0x01;
  static constexpr uint8_t kOutOfOrder = 0x02;
  static constexpr uint8_t kBadTotal = 0x03;
  static constexpr uint8_t kWriteFailed = 0x04;  // a block the device failed to store
  // Final states.
  static constexpr uint8_t kComplete = 0x00;
  static constexpr uint8_t kIncomplete = 0x05;

  Bytes guard;  // the pattern this firmware expects; empty: no pattern opens upgrade mode
  std::array<uint8_t, 4> version{0x01, 0x02, 0x0A, 0x0B};
  std::string info = "V1.2";  // sent with its NUL
  Mode mode = Mode::kNormal;
  uint32_t total = 0;        // image length announced with the first block
  uint32_t next_offset = 0;  // blocks must come in order
  Bytes image;
  std::vector<uint8_t> watchdog;  // values of the watchdog commands received
  int restarts = 0;               // normal-work commands received

  // Misbehaviour on demand: the next `failing_mode_tries` upgrade-mode requests (with the right
  // guard) are answered without data; the block at an offset is refused with kWriteFailed as
  // many times as `failing_blocks` says; `final_state` replaces the state the image gives.
  int failing_mode_tries = 0;
  std::map<uint32_t, int> failing_blocks;
  std::optional<uint8_t> final_state;

  uint8_t FinalState() const {
    if (final_state) return *final_state;
    return total != 0 && next_offset == total ? kComplete : kIncomplete;
  }
};

void InstallUpgradeFamily(Device& device);

}  // namespace qv::sim::ae
