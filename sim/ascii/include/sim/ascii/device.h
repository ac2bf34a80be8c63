// The simulated ASCII-protocol device: a command is a text closed by '!', with or without an
// XOR check byte behind it; the device answers with a text closed the same way, or (for the
// block commands) with raw bytes: a data block, which the host acknowledges with 0x06.
// Command handlers are registered per command prefix (the longest matching prefix wins).
// Faults of the carrier apply to the next reply; a split text reply is cut inside the text and
// once more in front of its check byte, so a long split gap makes the check byte late.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "sim/carrier.h"

namespace qv::sim::ascii {

struct Command {
  std::string text;       // without the terminator
  bool had_check = false;  // a correct check byte followed the terminator
  std::chrono::steady_clock::time_point received_at{};  // when its last byte arrived
};

enum class CheckMode {
  kFollowRequest,  // reply with a check byte when the command carried one
  kAlways,
  kNever,
};

inline constexpr char kTerminator = '!';
inline constexpr uint8_t kAcknowledge = 0x06;

// Splits the next command off `input` (stream order). *consumed covers the command, its
// terminator and a check byte when one follows and matches. A "CALL" behind bytes of another
// protocol (a byte with the high bit set or NUL among them) starts the command afresh: those
// bytes are dropped and the check byte is the XOR of the call and its terminator.
std::optional<Command> TakeCommand(ByteView input, size_t* consumed);

// Cuts a byte stream into acknowledge bytes and commands, keeping an unfinished command for the
// next piece (a datagram is whole: nothing is kept).
class CommandSplitter {
 public:
  // Calls `on_acknowledge` for each acknowledge byte between commands and `on_command` for each
  // whole command, in the order they stand on the line.
  // Both get when the piece arrived.
  using Clock = std::chrono::steady_clock;
  void Take(ByteView bytes, bool datagram, const std::function<void(Clock::time_point)>& on_acknowledge,
            const std::function<void(Command)>& on_command);

 private:
  Bytes pending_;
};

// Whether a reply to `command` carries a check byte under `mode`.
bool ReplyCarriesCheck(CheckMode mode, const Command& command);
// A text reply as it goes on the line: the text, the terminator and (with `check`) the XOR of both.
Bytes TextReply(std::string_view text, bool check);
// Faults of text replies shared by every ASCII responder: see the file comment.
void SpoilText(Fault fault, Bytes& reply);
std::vector<size_t> TextSplitPoints(const Bytes& reply);

class Device : public Responder {
 public:
  // Returns the reply text without terminator (nullopt: stay silent). Runs with the device locked.
  using Handler = std::function<std::optional<std::string>(const Command&, Device&)>;
  // Returns bytes sent exactly as they are (a data block); nullopt: stay silent.
  using RawHandler = std::function<std::optional<Bytes>(const Command&, Device&)>;

  void Handle(const std::string& prefix, Handler handler);
  void HandleRaw(const std::string& prefix, RawHandler handler);
  void SetCheckMode(CheckMode mode);
  std::vector<Command> commands() const;
  // Acknowledge bytes (0x06) received between commands, with when they arrived.
  std::vector<std::chrono::steady_clock::time_point> acknowledges() const;

  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
  void Spoil(Fault fault, Bytes& reply) override { SpoilText(fault, reply); }
  std::vector<size_t> SplitPoints(const Bytes& reply) override { return TextSplitPoints(reply); }

  // For a line that parses the stream itself and hands each command to the device it concerns.
  // Reply records the command and answers it through the handlers (nullopt: silence).
  std::optional<Bytes> Reply(const Command& command);
  // Records the command and answers "#OK" in the device's check mode (a call or its end).
  Bytes Confirm(const Command& command);
  // Records an acknowledge byte that arrived at `at`.
  void Acknowledge(std::chrono::steady_clock::time_point at);

  static constexpr char kTerminator = ascii::kTerminator;
  static constexpr uint8_t kAcknowledge = ascii::kAcknowledge;

  // A data block as the device sends it: the count byte, the records, and (with `check`) the
  // 8-bit sum of all bytes before it.
  static Bytes Block(const std::vector<Bytes>& records, bool check);

 protected:
  // Whether the reply to `command` carries a check byte; for handlers (device locked).
  bool WantsCheck(const Command& command) const { return ReplyCarriesCheck(mode_, command); }
  // Called with the device locked after each acknowledge byte.
  virtual void OnAcknowledge() {}

 private:
  std::optional<Bytes> Answer(const Command& command);
  void NoteAcknowledge(std::chrono::steady_clock::time_point at);

  mutable std::mutex mu_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, RawHandler> raw_handlers_;
  CheckMode mode_ = CheckMode::kFollowRequest;
  std::vector<Command> commands_;
  std::vector<std::chrono::steady_clock::time_point> acknowledges_;
  CommandSplitter splitter_;
};

}  // namespace qv::sim::ascii
