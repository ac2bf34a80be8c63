// Skeleton of the simulated ASCII-protocol device: a command is a text closed by '!', with or
// without an XOR check byte behind it; the device answers with a text closed the same way.
// Command handlers are registered per command prefix (the longest matching prefix wins).
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "sim/carrier.h"

namespace qv::sim::ascii {

struct Command {
  std::string text;       // without the terminator
  bool had_check = false;  // a correct check byte followed the terminator
};

enum class CheckMode {
  kFollowRequest,  // reply with a check byte when the command carried one
  kAlways,
  kNever,
};

class Device : public Responder {
 public:
  // Returns the reply text without terminator (nullopt: stay silent). Runs with the device locked.
  using Handler = std::function<std::optional<std::string>(const Command&, Device&)>;

  void Handle(const std::string& prefix, Handler handler);
  void SetCheckMode(CheckMode mode);
  std::vector<Command> commands() const;

  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
  void Spoil(Fault fault, Bytes& reply) override;

  static constexpr char kTerminator = '!';

 private:
  std::optional<Bytes> Answer(const Command& command);

  mutable std::mutex mu_;
  std::map<std::string, Handler> handlers_;
  CheckMode mode_ = CheckMode::kFollowRequest;
  std::vector<Command> commands_;
  Bytes pending_;
};

// Splits the next command off `input` (stream order). *consumed covers the command, its
// terminator and a check byte when one follows and matches.
std::optional<Command> TakeCommand(ByteView input, size_t* consumed);

}  // namespace qv::sim::ascii
