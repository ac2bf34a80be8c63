// Several simulated ASCII devices on one serial line (a multi-drop bus behind one carrier).
// Behind a UDP carrier the line is a serial converter on a network link: the same rules, one
// datagram holding whole commands.
// The line reads the command stream itself:
//   "CALL" + 2 or 4 hex digits  selects the device at that address, which answers "#OK";
//                               no device there: silence and nothing selected
//   "END"                       the selected device answers "#OK" and is deselected
//   "CALW"                      one reply listing every device: "#" + its address in 2 hex digits
//                               (4 above 255), joined by the terminator, closed like any text
//   "E" commands with an address  ("EO", "EM", "EW", "EP", "ER", "EQ": real-time polls and door
//                               commands) go to the device at that address, called or not
//   "CE"                        the broadcast time: every device takes it, none answers
//   "ESP4", "ESP0"              open a broadcast card download: from then on until "END" or the
//                               next call, every command the selected device answers reaches
//                               every other device on the line too (they do not answer)
//   "ENTER" with none selected  the service-mode request: answered by a device alone on the line
//                               (from several the answers collide: silence)
//   anything else               goes to the selected device only; silence with none selected
// Acknowledge bytes go to the selected device. Each device records the commands it was handed
// (its call and end included); the line records every command it heard.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ascii/device.h"

namespace qv::sim::ascii {

class MultiDropLine : public Responder {
 public:
  // Puts `device` on the line at `address`, replacing one already there; the device must
  // outlive the line's carrier.
  void Attach(uint16_t address, Device& device);
  // Check mode of the line's own reply to "CALW".
  void SetCheckMode(CheckMode mode);

  std::optional<uint16_t> selected() const;
  std::vector<Command> commands() const;
  // Acknowledge bytes that arrived while no device was selected.
  size_t stray_acknowledges() const;

  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
  void Spoil(Fault fault, Bytes& reply) override { SpoilText(fault, reply); }
  std::vector<size_t> SplitPoints(const Bytes& reply) override { return TextSplitPoints(reply); }

  // The address as a call carries it and "CALW" lists it: 2 upper-case hex digits, 4 above 255.
  static std::string AddressText(uint16_t address);
  // The address of a "CALL" command; nullopt for any other text.
  static std::optional<uint16_t> CalledAddress(const std::string& text);
  // The addresses an "E" command may carry (the address twice in 2 or 4 hex digits, or for
  // "EO" high byte, its complement, low byte, its complement); empty for other texts.
  static std::vector<uint16_t> PolledAddresses(const std::string& text);

 private:
  std::optional<Bytes> Route(const Command& command);

  mutable std::mutex mu_;  // taken before a device's own lock
  std::map<uint16_t, Device*> devices_;
  std::optional<uint16_t> selected_;
  bool broadcast_ = false;
  CheckMode mode_ = CheckMode::kFollowRequest;
  std::vector<Command> commands_;
  size_t stray_acknowledges_ = 0;
  CommandSplitter splitter_;
};

}  // namespace qv::sim::ascii
