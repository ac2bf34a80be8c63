// The list memory of the simulated old-protocol clock and the broadcast card download's
// commands: the list indexes in the EEPROM and the flash pages of the list chains (which the
// memory commands read), and "ESP" + a digit, which opens a broadcast download (4 or 0) or
// closes one bucket of it (the list type).
#include <algorithm>

#include "common/hex.h"
#include "sim/ascii/old_clock.h"

namespace qv::sim::ascii {
namespace {

constexpr size_t kPageBytes = 256;
constexpr size_t kEntryBytes = 16;
constexpr size_t kEntriesPerPage = 16;

}  // namespace

void OldClock::AddListMemory() {
  Handle("ESP", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text.size() != 4 || c.text[3] < '0' || c.text[3] > '9') return "ERROR";
    std::lock_guard lock(clock_mu_);
    broadcast_marks_.push_back(c.text[3] - '0');
    return "#OK";
  });
}

void OldClock::SetListChainHead(uint32_t index_address, uint8_t bucket, uint16_t page) {
  SetEeprom(index_address + 2u * bucket, Bytes{static_cast<uint8_t>(page & 0xFF), static_cast<uint8_t>(page >> 8)});
}

void OldClock::SetListPage(uint16_t page, const std::vector<Bytes>& entries, uint16_t next_page) {
  Bytes bytes(kPageBytes, 0);
  for (size_t i = 0; i < kEntriesPerPage; ++i) {
    uint8_t* entry = bytes.data() + i * kEntryBytes;
    if (i < entries.size()) {
      std::copy_n(entries[i].begin(), std::min(kEntryBytes, entries[i].size()), entry);
    } else {
      entry[7] = 0xFF;  // empty
    }
  }
  bytes[kPageBytes - 2] = static_cast<uint8_t>(next_page & 0xFF);
  bytes[kPageBytes - 1] = static_cast<uint8_t>(next_page >> 8);
  SetMemory(uint32_t{page} * kPageBytes, bytes);
}

std::vector<int> OldClock::broadcast_marks() const {
  std::lock_guard lock(clock_mu_);
  return broadcast_marks_;
}

}  // namespace qv::sim::ascii
