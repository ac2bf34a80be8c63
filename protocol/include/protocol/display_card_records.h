// Records that the display and card-setting operations of IQVProtocol fill or take.
// Plain 32-bit fields without gaps: the device API passes the same memory on.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

// One back-light period; the caller's array holds kBackLightPeriods of them (96 bytes).
struct BackLightPeriod {
  int32_t light;         // light level, low byte used
  int32_t start_minute;  // 0..1440
  int32_t end_minute;    // 0..1440
};
static_assert(sizeof(BackLightPeriod) == 12);
inline constexpr size_t kBackLightPeriods = 8;

// One entry of a card reader's AID table; the caller's table holds kAIDEntries (416 bytes).
struct AIDEntry {
  int32_t length;  // entry length as the device keeps it; 0 = empty entry
  int32_t AIDType;
  int32_t Select;
  int32_t CardType;
  int32_t ParamIndex;
  uint8_t AIDCode[16];
  uint8_t AIDString[16];
};
static_assert(sizeof(AIDEntry) == 52);
inline constexpr size_t kAIDEntries = 8;

// One section of an M1 card format entry.
struct M1Section {
  int32_t BlockIndex;
  int32_t PwdType;  // 0..127
  int32_t PwdAorB;  // 0 or 1: which of the card's two keys
  int32_t PwdIndex;
  int32_t SectionType;
  int32_t SectorParam;
};
inline constexpr size_t kM1Sections = 16;

// One M1 card format entry (396 bytes).
struct M1FormatEntry {
  int32_t length;  // 0 = entry not in use
  int32_t DataFormatType;
  int32_t SectionCount;  // at most kM1Sections
  M1Section sections[kM1Sections];
};
static_assert(sizeof(M1FormatEntry) == 396);

}  // namespace qv
