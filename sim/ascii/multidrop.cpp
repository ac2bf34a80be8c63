/*
 * Puts several simulated clocks on one shared line and decides which of them hears and answers
 * each command. Feed holds the mutex while the splitter turns input into commands and
 * acknowledgements, and Route passes each command to a device or answers it for the line. A call
 * selects one clock, and ordinary commands go to that clock until END or another call. Polls carry
 * their own address and need no selection.
 */
#include "sim/ascii/multidrop.h"

#include <algorithm>
#include <string_view>

#include "common/hex.h"

namespace qv::sim::ascii {

// Only the pointer is kept, so the device must outlive its use here. A second device at the same
// address replaces the first.
void MultiDropLine::Attach(uint16_t address, Device& device) {
  std::lock_guard lock(mu_);
  devices_[address] = &device;
}

void MultiDropLine::SetCheckMode(CheckMode mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
}

std::optional<uint16_t> MultiDropLine::selected() const {
  std::lock_guard lock(mu_);
  return selected_;
}

std::vector<Command> MultiDropLine::commands() const {
  std::lock_guard lock(mu_);
  return commands_;
}

size_t MultiDropLine::stray_acknowledges() const {
  std::lock_guard lock(mu_);
  return stray_acknowledges_;
}

// Two digits up to 0xFF, otherwise four with the high byte first: 5 gives "05", 0x0102 gives
// "0102".
std::string MultiDropLine::AddressText(uint16_t address) {
  std::string text;
  if (address > 0xFF) AppendHex2(text, static_cast<uint8_t>(address >> 8));
  AppendHex2(text, static_cast<uint8_t>(address & 0xFF));
  return text;
}

std::optional<uint16_t> MultiDropLine::CalledAddress(const std::string& full) {
  // The call goes out with mark parity, so the clocks find it even behind bytes of another
  // protocol that no clock took for a command (a current-protocol frame nobody answered).
  const size_t call = full.rfind("CALL");
  // Behind other bytes the call counts only if at least one of them is zero or has its top bit
  // set, so "XCALL05" is no call.
  if (call == std::string::npos || (call > 0 && !std::any_of(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(call),
                                                              [](char c) { return static_cast<uint8_t>(c) >= 0x80 || c == 0; })))
    return std::nullopt;
  const std::string text = full.substr(call);
  const size_t digits = text.size() - 4;
  if (digits != 2 && digits != 4) return std::nullopt;
  unsigned value = 0;
  for (size_t i = 4; i < text.size(); ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(d);
  }
  return static_cast<uint16_t>(value);
}

namespace {

// Callers pass at most four digits, so the value fits an address.
std::optional<unsigned> HexField(std::string_view text) {
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<unsigned>(d);
  }
  return value;
}

}  // namespace

// The address must appear twice in a row to count. "EW0505" gives 5, while "EM01010101" fits both
// widths and gives 1, then 0x0101; Route tries them in that order.
std::vector<uint16_t> MultiDropLine::PolledAddresses(const std::string& text) {
  static constexpr const char* kWords[] = {"EO", "EM", "EW", "EP", "ER", "EQ"};
  if (std::none_of(std::begin(kWords), std::end(kWords), [&](const char* w) { return text.starts_with(w); })) return {};
  std::string_view rest = std::string_view(text).substr(text.starts_with("EQ") ? 3 : 2);
  std::vector<uint16_t> found;
  for (size_t digits : {size_t{2}, size_t{4}}) {
    if (rest.size() < 2 * digits) continue;
    const auto a = HexField(rest.substr(0, digits));
    if (a && a == HexField(rest.substr(digits, digits))) found.push_back(static_cast<uint16_t>(*a));
  }
  // Here each address byte is followed by its complement: "EO01FE05FA" gives 0x0105, since 01^FE
  // and 05^FA are both FF.
  if (text.starts_with("EO") && rest.size() == 8) {
    const auto hi = HexField(rest.substr(0, 2)), not_hi = HexField(rest.substr(2, 2));
    const auto lo = HexField(rest.substr(4, 2)), not_lo = HexField(rest.substr(6, 2));
    if (hi && not_hi && lo && not_lo && (*hi ^ *not_hi) == 0xFF && (*lo ^ *not_lo) == 0xFF)
      found.push_back(static_cast<uint16_t>(*hi << 8 | *lo));
  }
  return found;
}

// Runs with the mutex held by Feed; nullopt means the line stays silent.
std::optional<Bytes> MultiDropLine::Route(const Command& command) {
  const std::vector<uint16_t> polled = PolledAddresses(command.text);
  for (uint16_t address : polled) {
    const auto it = devices_.find(address);
    if (it != devices_.end()) return it->second->Reply(command);
  }
  if (!polled.empty()) return std::nullopt;  // no clock at that address
  // Every clock carries the command out, but their answers are dropped and the selection stays as
  // it was.
  if (command.text.starts_with("CE")) {
    for (auto& [address, device] : devices_) device->Reply(command);
    return std::nullopt;
  }
  if (const auto address = CalledAddress(command.text)) {
    // Every clock hears the call; the one not addressed drops an earlier selection.
    selected_.reset();
    broadcast_ = false;
    const auto it = devices_.find(*address);
    // A call to an absent address leaves no clock selected.
    if (it == devices_.end()) return std::nullopt;
    selected_ = *address;
    return it->second->Confirm(command);
  }
  if (command.text == "CALW") {
    if (devices_.empty()) return std::nullopt;
    std::string list;
    for (const auto& [address, device] : devices_) {
      if (!list.empty()) list += kTerminator;
      list += '#' + AddressText(address);
    }
    return TextReply(list, ReplyCarriesCheck(mode_, command));
  }
  if (!selected_) {
    // The service-mode request of a clock alone on its line; from several the answers collide.
    if (command.text == "ENTER" && devices_.size() == 1) return devices_.begin()->second->Reply(command);
    return std::nullopt;
  }
  // The lookup succeeds because selected_ is set only to an address just found in devices_.
  Device& device = *devices_.at(*selected_);
  if (command.text == "END") {
    selected_.reset();
    broadcast_ = false;
    return device.Confirm(command);
  }
  // The flag is set before the test below, so the other clocks get this word too; it lasts until
  // END or the next call.
  if (command.text == "ESP4" || command.text == "ESP0") broadcast_ = true;
  if (broadcast_) {
    // The cards of a broadcast download reach every clock on the line; the called one answers.
    for (auto& [address, other] : devices_)
      if (address != *selected_) other->Reply(command);
  }
  return device.Reply(command);
}

std::vector<Bytes> MultiDropLine::Feed(ByteView bytes, bool datagram) {
  std::lock_guard lock(mu_);
  std::vector<Bytes> replies;
  splitter_.Take(
      bytes, datagram,
      [&](std::chrono::steady_clock::time_point at) {
        if (selected_) devices_.at(*selected_)->Acknowledge(at);
        else ++stray_acknowledges_;
      },
      [&](Command command) {
        // Logged before routing, so commands nobody answers are listed too.
        commands_.push_back(command);
        if (auto reply = Route(command)) replies.push_back(std::move(*reply));
      });
  return replies;
}

}  // namespace qv::sim::ascii
