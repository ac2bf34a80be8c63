// Device bytes through the memory-unit, string-record, clocking-period and bell decoders: any
// reply gives a bounded result, never a read past the reply or a write past the entries.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "oldprotocol/service_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  volatile bool sink = qv::old::ParseMemoryUnit(reply).has_value();
  if (const auto text = qv::old::DecodeStringRecord(reply, 45000.5); text && text->size() > size + 32) __builtin_trap();
  if (const auto periods = qv::old::ParseClockingPeriods(reply); periods && periods->size() > 4) __builtin_trap();
  if (qv::old::ReorderClockerTimeFor2(reply).size() > 40) __builtin_trap();
  qv::old::MemoryUnit unit{};
  std::memcpy(unit.data(), data, std::min(size, unit.size()));
  std::array<qv::TOldBellEntry, 3> entries{};
  if (qv::old::ParseBellEntries(unit, entries) > entries.size()) __builtin_trap();
  (void)sink;
  return 0;
}
