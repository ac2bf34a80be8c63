// The terminal commands of the simulated old-protocol clock: door tables, consumption settings,
// registered cards, time rights and clock configuration, the parameter area and keys, K44
// parameters, lamps and rate times, the real-time purse
// commands, 0xAE frames passed through, and the K09 settings.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "common/hex.h"
#include "common/qvframe.h"
#include "memory_area.h"
#include "sim/ascii/old_clock.h"

namespace qv::sim::ascii {
namespace {

using namespace memory_area;

using SettingRow = OldClock::SettingRow;

constexpr SettingRow kTerminalRows[] = {
    // Door period tables, holidays, lock open time, door-open alarm.
    {nullptr, "CIJ"}, {nullptr, "CID"}, {nullptr, "CIE"}, {nullptr, "CIF"}, {nullptr, "CIG"}, {nullptr, "CIH"},
    {nullptr, "CII"}, {nullptr, "CIK"}, {nullptr, "CIL"}, {nullptr, "CIM"}, {nullptr, "CIN"}, {nullptr, "CIO"},
    {nullptr, "CIQ"}, {nullptr, "CIT"}, {nullptr, "CIP0"}, {nullptr, "CIP1"}, {"CI7", nullptr},
    {nullptr, "CW"}, {nullptr, "CI90"}, {nullptr, "CI91"},
    // Consumption settings: money total cleared by "CU", the price list "CU0".."CUF", limits.
    {nullptr, "CU"}, {"CU0", "CU0"}, {"CU1", "CU1"}, {"CU2", "CU2"}, {"CU3", "CU3"}, {"CU4", "CU4"},
    {"CU5", "CU5"}, {"CU6", "CU6"}, {"CU7", "CU7"}, {"CU8", "CU8"}, {"CU9", "CU9"}, {"CUA", "CUA"},
    {"CUB", "CUB"}, {"CUC", "CUC"}, {"CUD", "CUD"}, {"CUE", "CUE"}, {"CUF", "CUF"}, {"CUH", "CUH"},
    {"CUI", "CUI"}, {"CUJ", "CUJ"}, {"CUK", "CUK"}, {nullptr, "CG"}, {nullptr, "CF"}, {"CIU", "CIU"},
    {"CHI", "CHI"}, {"CHG", "CHG"}, {"CHH", "CHH"},
    // K44 parameters, state lamps, K20 initialisation, rate times.
    {"CUL", "CUL"}, {"CUM", "CUM"}, {"CUN", "CUN"}, {"CUW", "CUW"}, {"CUT", "CUT"},
    {"CH7", "CH7"}, {"CZF", "CZF"}, {"CY2A", "CY2A"}, {"CUS", "CUS"}, {"CUO", "CUO"}, {"CUP", "CUP"},
    {"CUQ", "CUQ"}, {"CUR", "CUR"}, {"CUU", "CUU"}, {"CUV", "CUV"}, {"CWG", "CWG"}, {"CWE", "CWE"},
    {"CWB", "CWB"}, {nullptr, "CJP"}, {nullptr, "CJD"}, {nullptr, "CJW", true},
    // Real-time purse: "ES" + address answers the stored state.
    {"ES", nullptr}, {nullptr, "ET"}, {nullptr, "EU"},
    // Registered cards, time rights, real-time points, clock configuration, card checks.
    {nullptr, "CNDA"}, {nullptr, "CNDB"}, {"CNDC", nullptr}, {nullptr, "CNDCC"}, {"CNDD", nullptr},
    {nullptr, "CNEA"}, {"CNEB", nullptr}, {nullptr, "CNEC"}, {"CNGA", nullptr}, {"CNGB", nullptr},
    {nullptr, "CNGC"}, {"CNCA", "CNCA"}, {"CNCB", "CNCB"}, {"CNCC", "CNCC"}, {"CNCD", "CNCD"},
    {"CNCE", "CNCE"}, {"CNCF", "CNCF"}, {"CNCG", "CNCG"}, {"CNCK", "CNCK"}, {"CNCM", "CNCM"},
    {"CNCP", "CNCP"}, {nullptr, "CNCJ"}, {"CRA", nullptr}, {"CRE", nullptr},
    // Keys, factory settings, extended time periods, K31 card messages.
    {nullptr, "CY4"}, {nullptr, "CYS"}, {"C8", "C8"}, {nullptr, "CT"},
    // K09: holiday table, clock time periods, charge money and charge periods.
    {"CY304", "CY304"}, {"CY305", "CY305"}, {"CY308", "CY308"}, {"CY309", "CY309"},
};

}  // namespace

void OldClock::AddTerminalCommands() {
  AddSettingRows(kTerminalRows);
  // Numbers set in decimal and answered as the clock keeps them: the repeat-punch minutes
  // ("CI5") in hexadecimal, from a K44 terminal (its parameter 8) in decimal; the lock time
  // ("CI8") in hexadecimal from a clock of the second class, in decimal from the third (which
  // answers with check bytes, the mark hosts know the newest clocks by).
  const auto number = [this](std::string word, bool (OldClock::*answers_hex)(bool) const) {
    return [this, word, answers_hex](const Command& c, Device&) -> std::optional<std::string> {
      std::lock_guard lock(clock_mu_);
      if (c.text == word) {
        const auto it = values_.find(word);
        return it != values_.end() ? it->second : "NSPT";
      }
      const std::string_view digits = std::string_view(c.text).substr(word.size());
      uint32_t value = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (error != std::errc() || end != digits.data() + digits.size()) return "ERROR";
      char text[16];
      std::snprintf(text, sizeof text, (this->*answers_hex)(WantsCheck(c)) ? "%X" : "%02u", value);
      values_[word] = text;
      return "#OK";
    };
  };
  Handle("CI5", number("CI5", &OldClock::RepeatMinutesInHexLocked));
  Handle("CI8", number("CI8", &OldClock::LockTimeInHexLocked));
  // "CY3" 00 address data writes the parameter area, 01 address count reads it.
  Handle("CY3", [this](const Command& c, Device&) -> std::optional<std::string> {
    const std::string_view text(c.text);
    const auto op = HexAt(text, 3, 2);
    const auto address = HexAt(text, 5, 6);
    if (!op || !address) return "ERROR";
    std::lock_guard lock(clock_mu_);
    if (*op == 0) {
      const auto data = HexBytes(text.substr(11));
      if (!data || data->empty()) return "ERROR";
      Store(parameters_, *address, *data);
      return "#OK";
    }
    const auto count = HexAt(text, 11, 2);
    if (*op != 1 || !count || text.size() != 13) return "ERROR";
    return HexText(Load(parameters_, *address, *count));
  });
  // K09 upper limits per index: "CY306" + index reads, with the values behind it stores.
  Handle("CY306", [this](const Command& c, Device&) -> std::optional<std::string> {
    const auto index = HexAt(c.text, 5, 2);
    if (!index) return "ERROR";
    const std::string key = c.text.substr(0, 7);
    std::lock_guard lock(clock_mu_);
    if (c.text.size() == 7) {
      const auto it = values_.find(key);
      return it != values_.end() ? it->second : "NSPT";
    }
    values_[key] = c.text.substr(5);
    return "#OK";
  });
}

std::vector<Bytes> OldClock::Feed(ByteView bytes, bool datagram) {
  if (DownloadRunning()) return FeedDownload(bytes, datagram);
  {
    std::lock_guard lock(clock_mu_);
    // Hosts send a frame last byte first; one that arrives whole that way is turned round.
    Bytes turned(bytes.rbegin(), bytes.rend());
    QVFrame frame;
    const bool whole_turned = frame_pending_.empty() && !turned.empty() && turned[0] == QVFrame::kStart &&
                              ReadFrame(turned, frame) == FrameStatus::kOk && frame.length == turned.size();
    const bool natural = !bytes.empty() && bytes[0] == QVFrame::kStart;
    if (whole_turned || natural || !frame_pending_.empty()) {
      if (whole_turned) frame_pending_ = std::move(turned);
      else frame_pending_.insert(frame_pending_.end(), bytes.begin(), bytes.end());
      const FrameStatus status = ReadFrame(frame_pending_, frame);
      if (status == FrameStatus::kIncomplete && !datagram) return {};
      std::vector<Bytes> replies;
      if (status == FrameStatus::kOk) {
        frames_.emplace_back(frame_pending_.begin(), frame_pending_.begin() + static_cast<std::ptrdiff_t>(frame.length));
        if (frame_reply_) replies.push_back(*frame_reply_);
      }
      frame_pending_.clear();
      return replies;
    }
  }
  return Device::Feed(bytes, datagram);
}

void OldClock::SetMemory(uint32_t address, const Bytes& bytes) {
  std::lock_guard lock(clock_mu_);
  Store(memory_, address, bytes);
}

Bytes OldClock::Memory(uint32_t address, size_t count) const {
  std::lock_guard lock(clock_mu_);
  return Load(memory_, address, count);
}

void OldClock::SetParameters(uint32_t address, const Bytes& bytes) {
  std::lock_guard lock(clock_mu_);
  Store(parameters_, address, bytes);
}

Bytes OldClock::Parameters(uint32_t address, size_t count) const {
  std::lock_guard lock(clock_mu_);
  return Load(parameters_, address, count);
}

void OldClock::SetFrameReply(std::optional<Bytes> reply) {
  std::lock_guard lock(clock_mu_);
  frame_reply_ = std::move(reply);
}

std::vector<Bytes> OldClock::frames() const {
  std::lock_guard lock(clock_mu_);
  return frames_;
}

}  // namespace qv::sim::ascii
