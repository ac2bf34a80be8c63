// The old clocks' three mode values and the current devices' 8-byte work-mode block: which bits
// of one are which bits of the other. Bytes 2, 3 and 6 of the block (extra interface, ring
// control and consumption modes) carry nothing of the old values.
#pragma once
#include <array>
#include <cstdint>

namespace qv::deviceapi {

using WorkModeBlock = std::array<uint8_t, 8>;

// Mode values 1, 2 and 3 of SetClockMode and ReadClockMode (only their low bytes count).
struct OldClockModes {
  uint8_t value1 = 0;
  uint8_t value2 = 0;
  uint8_t value3 = 0;
  friend bool operator==(const OldClockModes&, const OldClockModes&) = default;
};

// The bytes 2, 3 and 6 a block gets when nothing is known of the device's own.
constexpr uint8_t kDefaultExtraInterfaceMode = 0;
constexpr uint8_t kDefaultRingControlMode = 0x8F;
constexpr uint8_t kDefaultConsumeMode = 0;

// Bytes 0, 1, 4, 5 and 7 of `block` computed from the three values; bytes 2, 3 and 6 kept.
void PutOldModes(const OldClockModes& modes, WorkModeBlock& block);
// A whole block from the three values, bytes 2, 3 and 6 at their defaults.
WorkModeBlock BlockFromOldModes(const OldClockModes& modes);
// The three values a block stands for; bits the block does not carry are 0.
OldClockModes OldModesFromBlock(const WorkModeBlock& block);

}  // namespace qv::deviceapi
