// The service commands of the simulated old-protocol clock: RAM, EEPROM and flash, the
// watchdog restart and the service mode; and the clocking periods and bell table, which live in
// that memory.
#include <algorithm>

#include "common/digits.h"
#include "memory_area.h"
#include "sim/ascii/old_clock.h"

namespace qv::sim::ascii {
namespace {

using namespace memory_area;

// Bytes answered by one memory read, and the most that "C05" writes at once.
constexpr size_t kUnit = 16;
constexpr size_t kPage = 256;
// Two EEPROM bytes that "C00" looks at to choose between a plain restart and a fresh start.
constexpr uint32_t kGuardLow = 62;
constexpr uint32_t kGuardHigh = 63;
constexpr uint8_t kGuardMarkLow = 0x5A;
constexpr uint8_t kGuardMarkHigh = 0xA5;
constexpr uint32_t kPeriods = 0x1300;
constexpr size_t kPeriodCount = 4;
constexpr size_t kPeriodBytes = 4;
constexpr uint8_t kEmptyPeriod = 0xFF;
constexpr uint32_t kBellTable = 0x180;
constexpr size_t kBellEntries = 32;
constexpr size_t kBellBytes = 4;
// Has the length of a command that stores a period, so it must be recognised before the digits are
// parsed.
constexpr const char* kPeriodRead = "CI466666666";

// `count` decimal digits at `at`; nullopt when they are not all digits or missing.
std::optional<int> DecimalAt(std::string_view text, size_t at, size_t count) {
  if (text.size() < at + count) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// The caller holds clock_mu_. Sets the guard bytes and empties the periods and the bell table; all
// other addresses keep their contents. period_thirds_ is cleared along with the periods because it
// holds part of each one outside the memory.
void OldClock::FreshMemory() {
  eeprom_[kGuardLow] = kGuardMarkLow;
  eeprom_[kGuardHigh] = kGuardMarkHigh;
  Store(memory_, kPeriods, Bytes(kPeriodCount * kPeriodBytes, kEmptyPeriod));
  period_thirds_ = {};
  Store(eeprom_, kBellTable, Bytes(kBellEntries * kBellBytes, 0));
}

// Puts the memory into its starting state and registers the service commands. The pointer to
// member lets one reader and one writer serve RAM, EEPROM and flash, which differ only in the
// number of address digits.
void OldClock::AddMemoryCommands() {
  {
    std::lock_guard lock(clock_mu_);
    FreshMemory();
  }
  // A read of 16 bytes at an address of `digits` hex digits.
  auto read = [this](std::map<uint32_t, uint8_t> OldClock::*area, size_t digits) {
    return [this, area, digits](const Command& c, Device&) -> std::optional<std::string> {
      const auto address = HexAt(c.text, 3, digits);
      // The length must match exactly: "C0110" reads 16 bytes from RAM address 0x10, and anything
      // behind the address is refused.
      if (!address || c.text.size() != 3 + digits) return "ERROR";
      std::lock_guard lock(clock_mu_);
      return HexText(Load(this->*area, *address, kUnit));
    };
  };
  // A write of the bytes behind an address of `digits` hex digits (exactly `bytes` of them, or
  // up to a unit when 0).
  auto write = [this](std::map<uint32_t, uint8_t> OldClock::*area, size_t digits, size_t bytes) {
    return [this, area, digits, bytes](const Command& c, Device&) -> std::optional<std::string> {
      const auto address = HexAt(c.text, 3, digits);
      const auto data = HexBytes(std::string_view(c.text).substr(std::min(c.text.size(), 3 + digits)));
      // "C0410FF" stores FF at RAM address 0x10. A second data byte would be refused there, while
      // "C05" takes 1 to 16 bytes.
      if (!address || !data || data->empty() || (bytes != 0 ? data->size() != bytes : data->size() > kUnit))
        return "ERROR";
      std::lock_guard lock(clock_mu_);
      Store(this->*area, *address, *data);
      return "#OK";
    };
  };
  Handle("C01", read(&OldClock::ram_, 2));
  Handle("C04", write(&OldClock::ram_, 2, 1));
  Handle("C02", read(&OldClock::eeprom_, 4));
  Handle("C07", write(&OldClock::eeprom_, 4, 1));
  Handle("C05", write(&OldClock::eeprom_, 4, 0));
  Handle("C03", read(&OldClock::memory_, 6));
  Handle("C06", [this](const Command& c, Device&) -> std::optional<std::string> {
    const std::string_view text(c.text);
    // Nine characters leave no room for data behind a six-digit address, so this length can stand
    // for the page copy: "C06001203" copies the EEPROM page at 0x300 to flash address 0x1200.
    if (text.size() == 9) {
      // A flash page written from the EEPROM page that staged it.
      const auto page = HexAt(text, 3, 4);
      const auto staged = HexAt(text, 7, 2);
      if (!page || !staged) return "ERROR";
      std::lock_guard lock(clock_mu_);
      Store(memory_, *page * kPage, Load(eeprom_, *staged * kPage, kPage));
      return "#OK";
    }
    const auto address = HexAt(text, 3, 6);
    const auto data = HexBytes(text.substr(std::min<size_t>(9, text.size())));
    // Not limited to a unit, unlike "C05".
    if (!address || !data || data->empty()) return "ERROR";
    std::lock_guard lock(clock_mu_);
    Store(memory_, *address, *data);
    return "#OK";
  });
  // Each restart ends the service mode and gets no answer. The contents are wiped only if both
  // guard bytes are zero, so a host asks for a fresh start by zeroing addresses 62 and 63 first.
  Handle("C00", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text != "C00") return "ERROR";
    std::lock_guard lock(clock_mu_);
    ++restarts_;
    service_mode_ = false;
    if (Load(eeprom_, kGuardLow, 2) == Bytes{0, 0}) {
      ++fresh_starts_;
      records_.clear();
      // These go back to zero together with the records they refer to.
      delivered_ = sent_from_ = sent_to_ = 0;
      lists_.clear();
      // Also restores the guard bytes; without that, each later "C00" would wipe the clock again.
      FreshMemory();
    }
    return std::nullopt;
  });
  Handle("ENTER", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text != "ENTER") return "ERROR";
    std::lock_guard lock(clock_mu_);
    service_mode_ = true;
    // The text prepared by SetAddress, or an empty one if nothing was stored.
    return values_["ENTER"];
  });
}

void OldClock::AddClockingCommands() {
  Handle("CI01", [this](const Command&, Device&) -> std::optional<std::string> {
    std::lock_guard lock(clock_mu_);
    // Answered without padding, unlike the list counts: 12 records give "12".
    return std::to_string(records_.size());
  });
  Handle("CI3", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text != "CI3") return "ERROR";
    std::lock_guard lock(clock_mu_);
    Store(memory_, kPeriods, Bytes(kPeriodCount * kPeriodBytes, kEmptyPeriod));
    period_thirds_ = {};
    return "#OK";
  });
  // Stores one period in the first free place, or answers all of them to the fixed read text.
  Handle("CI4", [this](const Command& c, Device&) -> std::optional<std::string> {
    const std::string_view text(c.text);
    std::lock_guard lock(clock_mu_);
    const Bytes periods = Load(memory_, kPeriods, kPeriodCount * kPeriodBytes);
    // The first byte decides: the 0xFF of a cleared period counts as empty, BCD 24 (0x24) does
    // not.
    auto empty = [&](size_t i) { return periods[i * kPeriodBytes] >= 0x25; };
    if (text == kPeriodRead) {
      // The periods as stored, then six characters a period with its third text, the last
      // stored period's group last.
      size_t stored = 0;
      for (size_t i = 0; i < kPeriodCount; ++i) stored += empty(i) ? 0 : 1;
      std::array<std::string, kPeriodCount> groups;
      groups.fill("FFFFFF");
      size_t ordinal = 0;
      for (size_t i = 0; i < kPeriodCount; ++i) {
        if (empty(i)) continue;
        // The third text may be missing or short; padding makes it two characters, so none becomes
        // "FF".
        const std::string third = (period_thirds_[i] + "FF").substr(0, 2);
        // Shifts the groups to the end: with two periods stored, they land in places 2 and 3, and
        // places 0 and 1 stay "FFFFFF".
        groups[kPeriodCount - stored + ordinal++] = third + "FFFF";
      }
      std::string reply = HexText(periods);
      for (const std::string& g : groups) reply += g;
      return reply;
    }
    // Eight digits, or eight and a third text of two characters. "CI40800120005" stores 08 00 12
    // 00 and keeps "05" in period_thirds_.
    if (text.size() != 11 && text.size() != 13) return "ERROR";
    Bytes bcd;
    for (size_t i = 0; i < kPeriodBytes; ++i) {
      const auto v = DecimalAt(text, 3 + 2 * i, 2);
      if (!v) return "ERROR";
      bcd.push_back(IntToBcd(*v));
    }
    for (size_t i = 0; i < kPeriodCount; ++i) {
      if (!empty(i)) continue;
      Store(memory_, kPeriods + static_cast<uint32_t>(i * kPeriodBytes), bcd);
      period_thirds_[i] = std::string(text.substr(11));
      return "#OK";
    }
    return "ERROR";  // all four are taken
  });
  Handle("CI1", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text != "CI1") return "ERROR";
    std::lock_guard lock(clock_mu_);
    Store(eeprom_, kBellTable, Bytes(kBellEntries * kBellBytes, 0));
    return "#OK";
  });
  // Adds one bell to the first free entry. All four numbers need two digits.
  Handle("CI2", [this](const Command& c, Device&) -> std::optional<std::string> {
    const std::string_view text(c.text);
    const auto hour = DecimalAt(text, 3, 2), minute = DecimalAt(text, 5, 2);
    const auto third = DecimalAt(text, 7, 2), length = DecimalAt(text, 9, 2);
    // A length of zero is refused because zero marks a free entry; stored, it would be overwritten
    // by the next bell.
    if (text.size() != 11 || !hour || !minute || !third || !length || *length == 0) return "ERROR";
    std::lock_guard lock(clock_mu_);
    for (size_t i = 0; i < kBellEntries; ++i) {
      const uint32_t at = kBellTable + static_cast<uint32_t>(i * kBellBytes);
      if (Load(eeprom_, at + 3, 1)[0] != 0) continue;
      // Stored in another order than sent, and the length in binary instead of BCD: "CI208300110"
      // becomes 01 30 08 0A.
      Store(eeprom_, at, Bytes{IntToBcd(*third), IntToBcd(*minute), IntToBcd(*hour), static_cast<uint8_t>(*length)});
      return "#OK";
    }
    return "ERROR";  // the table is full
  });
}

void OldClock::SetRam(uint32_t address, const Bytes& bytes) {
  std::lock_guard lock(clock_mu_);
  Store(ram_, address, bytes);
}

Bytes OldClock::Ram(uint32_t address, size_t count) const {
  std::lock_guard lock(clock_mu_);
  return Load(ram_, address, count);
}

// Takes clock_mu_ itself, so it must not be called with the lock held. Zeroing addresses 62 and 63
// here makes the next "C00" a fresh start.
void OldClock::SetEeprom(uint32_t address, const Bytes& bytes) {
  std::lock_guard lock(clock_mu_);
  Store(eeprom_, address, bytes);
}

Bytes OldClock::Eeprom(uint32_t address, size_t count) const {
  std::lock_guard lock(clock_mu_);
  return Load(eeprom_, address, count);
}

size_t OldClock::restarts() const {
  std::lock_guard lock(clock_mu_);
  return restarts_;
}

// Counts only the restarts that wiped the clock; restarts() counts these too.
size_t OldClock::fresh_starts() const {
  std::lock_guard lock(clock_mu_);
  return fresh_starts_;
}

// Set by "ENTER" and ended by "C00".
bool OldClock::service_mode() const {
  std::lock_guard lock(clock_mu_);
  return service_mode_;
}

}  // namespace qv::sim::ascii
