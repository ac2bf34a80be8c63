/*
 * Translates the three mode bytes of the old clocks into bits of the 8-byte work-mode block and
 * back, through fixed bit positions and without any state. BlockFromOldModes lays down defaults
 * and lets PutOldModes write over the rest; OldModesFromBlock reads the positions in reverse. The
 * trip is lossy, because several old bits share one block bit, so values need not come back
 * unchanged.
 */
#include "clock_modes.h"

namespace qv::deviceapi {
namespace {

constexpr bool Bit(uint8_t value, int bit) { return ((value >> bit) & 1) != 0; }
constexpr uint8_t BitIf(bool on, int bit) { return on ? static_cast<uint8_t>(1u << bit) : 0; }

}  // namespace

void PutOldModes(const OldClockModes& m, WorkModeBlock& block) {
  const uint8_t v1 = m.value1, v2 = m.value2, v3 = m.value3;
  // With value1 0x48 and the others 0, bit 6 makes block[0] 0x10 and bit 3 makes block[1] 0x02.
  block[0] = static_cast<uint8_t>((v1 & 0x07) | BitIf(Bit(v1, 6), 4));
  block[1] = static_cast<uint8_t>(BitIf(Bit(v1, 7), 0) | BitIf(Bit(v1, 3), 1) |
                                  BitIf(Bit(v2, 4) || Bit(v3, 0) || Bit(v3, 6), 2) |
                                  BitIf(Bit(v2, 1) || Bit(v2, 2) || Bit(v3, 1), 3) |
                                  BitIf(Bit(v2, 0) || Bit(v3, 2) || Bit(v3, 5), 4));
  block[4] = BitIf(Bit(v2, 3), 0);
  block[5] = BitIf(Bit(v3, 4), 0);
  // Bits 0 and 1 of value2 also feed shared bits of block[1]; their own bits here let them be read
  // back exactly.
  block[7] = static_cast<uint8_t>(BitIf(Bit(v3, 7), 0) | BitIf(Bit(v2, 0), 1) | BitIf(Bit(v2, 1), 2));
}

WorkModeBlock BlockFromOldModes(const OldClockModes& modes) {
  WorkModeBlock block{};
  block[2] = kDefaultExtraInterfaceMode;
  block[3] = kDefaultRingControlMode;
  block[6] = kDefaultConsumeMode;
  PutOldModes(modes, block);
  return block;
}

OldClockModes OldModesFromBlock(const WorkModeBlock& b) {
  OldClockModes m;
  m.value1 = static_cast<uint8_t>((b[0] & 0x07) | BitIf(Bit(b[1], 1), 3) | BitIf(Bit(b[0], 4), 6) |
                                  BitIf(Bit(b[1], 0), 7));
  m.value2 = static_cast<uint8_t>(BitIf(Bit(b[7], 1), 0) | BitIf(Bit(b[7], 2), 1) | BitIf(Bit(b[4], 0), 3) |
                                  BitIf(Bit(b[1], 2), 4));
  // A shared bit comes back in every place read from it: value3 0x01 alone returns as value2 0x10
  // and value3 0x41.
  m.value3 = static_cast<uint8_t>(BitIf(Bit(b[1], 2), 0) | BitIf(Bit(b[1], 2), 6) | BitIf(Bit(b[1], 3), 1) |
                                  BitIf(Bit(b[1], 4), 2) | BitIf(Bit(b[1], 4), 5) | BitIf(Bit(b[5], 0), 4) |
                                  BitIf(Bit(b[7], 0), 7));
  return m;
}

}  // namespace qv::deviceapi
