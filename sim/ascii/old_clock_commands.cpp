// The command families of the simulated old-protocol clock beyond identification and records:
// stored settings, the clock's time, the name lists and the real-time replies.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "sim/ascii/old_clock.h"

namespace qv::sim::ascii {
namespace {

using SettingRow = OldClock::SettingRow;

// The read of a row without a write word may carry an address or more.
constexpr SettingRow kSettingRows[] = {
    {"CH1", "CH2"},   {"CZ", "CZ"},     {"CM", "CM"},         {"CL", "CL"},          {"C7", "C7"},
    {"C7A", "C7A"},   {"CO", "CO"},     {"CV", nullptr},      {nullptr, "COS"},      {nullptr, "CX"},
    {nullptr, "CHO"}, {nullptr, "CIS"}, {"CNGD", "CNGD"},     {"CI02", nullptr},     {"ER", nullptr},
    {nullptr, "CH3"}, {nullptr, "CH4"}, {nullptr, "CH9"},     {nullptr, "CH8"},      {nullptr, "CHF"},
    {"CY2D", "CY2D"}, {"CY2E", "CY2E"}, {"CANEW", nullptr},   {"CI07", nullptr},     {"CI9", nullptr},
    {"EP", nullptr},  {nullptr, "EQ"},  {nullptr, "EW"},      {nullptr, "CH6"},      {nullptr, "EM", true},
};

// True for empty text as well, so callers check the length first, as SetTime does.
bool Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither digits nor overflow: text must have passed Digits and be short. SetTime passes
// four digits at most.
int Number(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

void OldClock::AddSettingRows() { AddSettingRows(kSettingRows); }

// Registers the handlers for a table of settings, all of which keep their text in values_. A row
// with only a read word gets a handler that can't change anything; the value must come from
// SetValue. Any other row gets one handler that tells a read from a write by the command's text.
void OldClock::AddSettingRows(std::span<const SettingRow> rows) {
  for (const SettingRow& row : rows) {
    // Both words of a row share one key, the read word if there is one. With {"CH1", "CH2"},
    // "CH25" stores "5" under "CH1", and "CH1" then answers "5". SetValue and Value need that same
    // key.
    const std::string key = row.read != nullptr ? row.read : row.write;
    if (row.read != nullptr && row.write == nullptr) {
      Handle(row.read, [this, key](const Command&, Device&) -> std::optional<std::string> {
        std::lock_guard lock(clock_mu_);
        const auto it = values_.find(key);
        return it != values_.end() ? it->second : "NSPT";
      });
      continue;
    }
    const std::string read = row.read != nullptr ? row.read : "";
    const std::string write = row.write;
    const bool silent = row.silent;
    // The strings are captured by value because the handler outlives this loop and its locals.
    auto handler = [this, key, read, write, silent](const Command& c, Device&) -> std::optional<std::string> {
      std::lock_guard lock(clock_mu_);
      // Only the bare read word reads. With {"CZ", "CZ"}, "CZ" answers the stored text and "CZ12"
      // stores "12". A row without a read word skips this test, so its bare write word stores an
      // empty text.
      if (!read.empty() && c.text == read) {
        const auto it = values_.find(key);
        return it != values_.end() ? it->second : "NSPT";
      }
      // The min keeps substr from throwing when the command is shorter than the write word.
      values_[key] = c.text.substr(std::min(write.size(), c.text.size()));
      // A silent row has stored its value by now; only the answer is left out.
      if (silent) return std::nullopt;
      return "#OK";
    };
    Handle(write, handler);
    // A row with the same word on both sides is registered just once.
    if (!read.empty() && read != write) Handle(read, handler);
  }
}

// Keeps the difference to the host's time rather than the time itself, so the simulated clock goes
// on running after it is set. Refused text leaves the offset and the weekday as they were.
std::optional<std::string> OldClock::SetTime(std::string_view text) {
  // yyyyMMddhhnnss and, from the newer clocks, the weekday digit.
  if ((text.size() != 14 && text.size() != 15) || !Digits(text)) return "ERROR";
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: "202401" becomes 124 and 0.
  t.tm_year = Number(text.substr(0, 4)) - 1900;
  t.tm_mon = Number(text.substr(4, 2)) - 1;
  t.tm_mday = Number(text.substr(6, 2));
  t.tm_hour = Number(text.substr(8, 2));
  t.tm_min = Number(text.substr(10, 2));
  t.tm_sec = Number(text.substr(12, 2));
  // The text is all digits, so only month and day need a lower bound: month "00" has become -1
  // here.
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 || t.tm_min > 59 ||
      t.tm_sec > 59)
    return "ERROR";
  // The fields are taken as UTC, and TimeText turns them back with gmtime_r, so the host's time
  // zone can't shift a time that was set.
  const std::time_t set = timegm(&t);
  std::lock_guard lock(clock_mu_);
  time_offset_s_ = static_cast<long long>(set) - static_cast<long long>(std::time(nullptr));
  // A time of 14 digits also forgets a weekday given earlier.
  weekday_ = text.size() == 15 ? std::optional<int>(text[14] - '0') : std::nullopt;
  return "#OK";
}

std::string OldClock::TimeText() const {
  std::lock_guard lock(clock_mu_);
  std::tm t{};
  const std::time_t now = std::time(nullptr);
  // Until a time has been set, the clock shows the host's local time.
  if (time_offset_s_) {
    const std::time_t at = now + static_cast<std::time_t>(*time_offset_s_);
    gmtime_r(&at, &t);
  } else {
    localtime_r(&now, &t);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  // Skipping two characters drops the century: "20240131120000" becomes "240131120000".
  return two_digit_year_ ? std::string(text + 2) : std::string(text);
}

void OldClock::AddClockTime() {
  // The bare word reads the time; with anything behind it the command sets the time.
  Handle("CD", [this](const Command& c, Device&) -> std::optional<std::string> {
    if (c.text == "CD") return TimeText();
    return SetTime(std::string_view(c.text).substr(2));
  });
  // The broadcast time: every clock on the line takes it, none answers.
  Handle("CE", [this](const Command& c, Device&) -> std::optional<std::string> {
    // The result is dropped on purpose: even a malformed broadcast gets no answer, and it leaves
    // the time unchanged.
    SetTime(std::string_view(c.text).substr(2));
    return std::nullopt;
  });
}

// Builds the list commands from three small factories, add, remove and count, each returning a
// handler bound to its list names. The lists live in lists_ by name and are created on first use.
void OldClock::AddNameLists() {
  // `head` is the number of characters before the card. With after_comma, everything up to the
  // first comma is dropped too: "CHA0800,1234" adds "1234" to "allowed", and without a comma the
  // command is refused.
  auto add = [this](std::string list, size_t head, bool after_comma) {
    return [this, list, head, after_comma](const Command& c, Device&) -> std::optional<std::string> {
      std::string card = c.text.substr(std::min(head, c.text.size()));
      if (after_comma) {
        const size_t comma = card.find(',');
        if (comma == std::string::npos) return "ERROR";
        card = card.substr(comma + 1);
      }
      if (card.empty()) return "ERROR";
      std::lock_guard lock(clock_mu_);
      auto& entries = lists_[list];
      // A card already listed is acknowledged but not added again, so the counts don't grow when a
      // host repeats itself.
      if (std::find(entries.begin(), entries.end(), card) == entries.end()) entries.push_back(card);
      return "#OK";
    };
  };
  // A card deletes every entry that ends with it (entries may carry a door window in front);
  // no card clears the whole list.
  auto remove = [this](std::vector<std::string> lists, size_t head) {
    return [this, lists, head](const Command& c, Device&) -> std::optional<std::string> {
      const std::string card = c.text.substr(std::min(head, c.text.size()));
      std::lock_guard lock(clock_mu_);
      for (const auto& list : lists) {
        auto& entries = lists_[list];
        if (card.empty()) entries.clear();
        // After a clear this finds nothing left to do. Otherwise the suffix test means that a
        // short card such as "34" removes "1234" and "5634" alike.
        std::erase_if(entries, [&](const std::string& e) { return e.ends_with(card); });
      }
      return "#OK";
    };
  };
  Handle("CHA", add("allowed", 3, true));
  Handle("CHC", add("black", 3, false));
  Handle("CHE", add("door", 3, false));
  // The bare word counts a door opening; with a card behind it, it adds to a list.
  Handle("CQ", [this, add](const Command& c, Device& d) -> std::optional<std::string> {
    if (c.text == "CQ") {
      std::lock_guard lock(clock_mu_);
      ++doors_opened_;
      return "#OK";
    }
    // The handler is built for each command so that single_list() is asked now and not at
    // registration. It locks clock_mu_ itself, so the lock must not be held here.
    return add(single_list() ? "allowed" : "door", 2, false)(c, d);
  });
  Handle("CHB", remove({"allowed"}, 3));
  Handle("CHD", remove({"black"}, 3));
  Handle("CP", [this, remove](const Command& c, Device& d) {
    return remove({single_list() ? "allowed" : "door"}, 2)(c, d);
  });
  Handle("CR", [this, remove](const Command& c, Device& d) {
    // With separate lists, a card leaves "door" and "black" in one command, and no card empties
    // both.
    return single_list() ? remove({"allowed"}, 2)(c, d) : remove({"door", "black"}, 2)(c, d);
  });
  auto count = [this](std::string list) {
    return [this, list](const Command&, Device&) -> std::optional<std::string> {
      std::lock_guard lock(clock_mu_);
      char text[16];
      // Padded to four digits: 12 entries answer "0012".
      std::snprintf(text, sizeof text, "%04zu", lists_[list].size());
      return std::string(text);
    };
  };
  Handle("CI03", count("allowed"));
  Handle("CI04", count("black"));
  Handle("CI05", count("door"));
  // Looks through every list by the same suffix rule as the removals. The card starts at the sixth
  // character, so "CRC001234" asks for "1234"; without a card the answer is "ERROR".
  Handle("CRC", [this](const Command& c, Device&) -> std::optional<std::string> {
    const std::string card = c.text.substr(std::min<size_t>(5, c.text.size()));
    std::lock_guard lock(clock_mu_);
    for (const auto& [name, entries] : lists_)
      for (const auto& e : entries)
        if (!card.empty() && e.ends_with(card)) return "#OK";
    return "ERROR";
  });
}

void OldClock::AddRealTime() {
  // Each "EO" takes one reply off the queue, oldest first, so a reply is handed out once.
  // QueueRealTime fills the queue.
  Handle("EO", [this](const Command&, Device&) -> std::optional<std::string> {
    std::lock_guard lock(clock_mu_);
    if (real_time_.empty()) return "OVER";
    std::string reply = std::move(real_time_.front());
    real_time_.pop_front();
    return reply;
  });
}

void OldClock::SetValue(const std::string& word, std::string text) {
  std::lock_guard lock(clock_mu_);
  values_[word] = std::move(text);
}

// A word never stored gives nullopt, which differs from a word stored with empty text.
std::optional<std::string> OldClock::Value(const std::string& word) const {
  std::lock_guard lock(clock_mu_);
  const auto it = values_.find(word);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// Also prepares the answer to "ENTER", as four hex digits: address 0x1F gives "001F". Changing
// address_ alone would leave that answer stale.
void OldClock::SetAddress(uint16_t address) {
  std::lock_guard lock(clock_mu_);
  address_ = address;
  char text[8];
  std::snprintf(text, sizeof text, "%04X", address);
  values_["ENTER"] = text;
}

void OldClock::SetTwoDigitYear(bool on) {
  std::lock_guard lock(clock_mu_);
  two_digit_year_ = on;
}

std::optional<int> OldClock::weekday() const {
  std::lock_guard lock(clock_mu_);
  return weekday_;
}

std::vector<std::string> OldClock::List(const std::string& name) const {
  std::lock_guard lock(clock_mu_);
  // Uses find because operator[] would insert a missing list, which a const method can't do. The
  // caller gets a copy, valid after the lock is released.
  const auto it = lists_.find(name);
  return it == lists_.end() ? std::vector<std::string>{} : it->second;
}

void OldClock::QueueRealTime(std::string reply) {
  std::lock_guard lock(clock_mu_);
  real_time_.push_back(std::move(reply));
}

size_t OldClock::doors_opened() const {
  std::lock_guard lock(clock_mu_);
  return doors_opened_;
}

}  // namespace qv::sim::ascii
