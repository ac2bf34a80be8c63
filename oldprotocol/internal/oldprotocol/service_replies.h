// The replies of the memory, string-record, clocking-period and bell commands, as pure
// functions over bounded views: memory units, the single string record, the clocking periods
// of device memory and of the "CI4" read, and the bell entries of a memory unit.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "oldprotocol/clocking_records.h"

namespace qv::old {

// A memory unit: 16 bytes, 32 hex digits on the wire.
inline constexpr size_t kMemoryUnitSize = 16;
using MemoryUnit = std::array<uint8_t, kMemoryUnitSize>;

// A memory read's reply: at least 32 characters; without its blanks, its first 32 characters
// are the unit's hex digits. Nullopt when the reply is shorter or one of them is no hex digit.
std::optional<MemoryUnit> ParseMemoryUnit(std::string_view reply);

// The 30-character string record ("EO") as a text: the time "yyyyMMddhhnnss", the state's
// kind ((S >> 4 & 3) + 1) and the state S, three decimal digits each, then the card. A time
// that is no valid date reads as `now` (a host date-time value). Nullopt when the record is
// not 30 characters or its state is no hex byte.
std::optional<std::string> DecodeStringRecord(std::string_view record, double now);

// One clocking period of device memory: "hhmm" start and end.
struct ClockingPeriod {
  std::string start;
  std::string end;
};
// The four periods of the "C03001300" reply (32 hex digits, four BCD bytes each: start hour
// and minute, end hour and minute); a period whose first byte is 0x25 or more (or no hex byte)
// is empty and left out. Nullopt for a reply of another length.
std::optional<std::vector<ClockingPeriod>> ParseClockingPeriods(std::string_view reply);

// The periods of the "CI466666666" reply, the last period first: part A (characters 1..32)
// without its "FF"s, eight characters a period from its end, each followed by its two
// characters of part B (characters 33..56; 19 and 20 for the last period, six fewer for each
// one before). Characters a short reply lacks are left out.
std::string ReorderClockerTimeFor2(std::string_view reply);

// The bell entries of one memory unit, in order, up to the first invalid one: each entry is
// the third value, the minute and the hour as BCD bytes, then the ring length (valid: length
// 1..99, hour at most 24, minute at most 60). Returns how many were written to `out` (at most
// four, never more than it holds).
size_t ParseBellEntries(const MemoryUnit& unit, std::span<TOldBellEntry> out);

// "%w.ws" of a text: cut to `width` characters, blanks in front up to `width`.
std::string FixedWidthText(std::string_view text, size_t width);

}  // namespace qv::old
