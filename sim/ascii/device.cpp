/*
 * Turns the bytes of a line into commands and the commands into replies. Feed passes each piece to
 * the splitter, which calls back for acknowledge bytes and whole commands; Answer records a
 * command, picks its handler by prefix and closes a text reply with the terminator and, depending
 * on the check mode, a check byte. Handlers run while the device's non-recursive mutex is held, so
 * they must not call its public locking methods such as Handle, commands or Reply.
 */
#include "sim/ascii/device.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/verify.h"

namespace qv::sim::ascii {
namespace {

constexpr size_t kPendingLimit = 4096;

// Where the command of `text` begins. A call goes out with mark parity, so a device starts
// listening afresh at it: behind bytes that no command holds (those of another protocol that no
// device took: a byte with the high bit set or NUL) the command begins at the call, and its check
// byte covers the call alone. Otherwise it begins at the first byte.
size_t CommandStart(std::string_view text) {
  // The last "CALL" counts, so an earlier one among the bytes before it does not become the start.
  const size_t call = text.rfind("CALL");
  if (call == std::string_view::npos || call == 0) return 0;
  const std::string_view before = text.substr(0, call);
  const bool foreign = std::any_of(before.begin(), before.end(),
                                   [](char c) { return static_cast<uint8_t>(c) >= 0x80 || c == 0; });
  return foreign ? call : 0;
}

}  // namespace

std::optional<Command> TakeCommand(ByteView input, size_t* consumed) {
  const auto* bang = static_cast<const uint8_t*>(std::memchr(input.data(), kTerminator, input.size()));
  if (bang == nullptr) return std::nullopt;
  const size_t text_len = static_cast<size_t>(bang - input.data());
  const size_t start = CommandStart(std::string_view(reinterpret_cast<const char*>(input.data()), text_len));
  Command c;
  c.text.assign(reinterpret_cast<const char*>(input.data()) + start, text_len - start);
  *consumed = text_len + 1;
  // The byte behind the terminator is taken only when it matches; otherwise it stays in the input
  // as the start of what follows. For "CK!" the XOR is 0x43 ^ 0x4B ^ 0x21 = 0x29, so a following
  // 0x29 makes *consumed 4 instead of 3.
  if (text_len + 1 < input.size() &&
      input[text_len + 1] == Verify::XorCheck(input.data() + start, text_len + 1 - start)) {
    c.had_check = true;
    *consumed += 1;
  }
  return c;
}

void CommandSplitter::Take(ByteView bytes, bool datagram, const std::function<void(Clock::time_point)>& on_acknowledge,
                           const std::function<void(Command)>& on_command) {
  // Read once, so everything completed by this piece carries the same arrival time.
  const auto now = Clock::now();
  if (!datagram) pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  // For a stream this is a view into pending_, which therefore must not change until the loop is
  // done; the used bytes are erased only afterwards.
  const ByteView input = datagram ? bytes : ByteView(pending_);
  size_t used_total = 0;
  for (;;) {
    // A host acknowledges a data block with one byte before its next command.
    while (used_total < input.size() && input[used_total] == kAcknowledge) {
      on_acknowledge(now);
      ++used_total;
    }
    size_t used = 0;
    auto command = TakeCommand(input.subspan(used_total), &used);
    if (!command) break;
    used_total += used;
    command->received_at = now;
    on_command(std::move(*command));
  }
  if (!datagram) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used_total));
    // An unfinished rest of more than 4096 bytes is dropped whole, so input that never brings a
    // terminator cannot grow the buffer without end.
    if (pending_.size() > kPendingLimit) pending_.clear();
  }
}

bool ReplyCarriesCheck(CheckMode mode, const Command& command) {
  return mode == CheckMode::kAlways || (mode == CheckMode::kFollowRequest && command.had_check);
}

Bytes TextReply(std::string_view text, bool check) {
  Bytes reply(text.begin(), text.end());
  reply.push_back(kTerminator);
  if (check) reply.push_back(Verify::XorCheck(reply.data(), reply.size()));
  return reply;
}

std::vector<size_t> TextSplitPoints(const Bytes& reply) {
  // "#OK!" with a check byte has n = 5 and is cut at 2 and 4: "#O", "K!", check byte. Without one
  // n is 4 and the cuts are at 1 and 2.
  const size_t n = reply.size();
  // A text with its check byte: two pieces of text, then the check byte on its own.
  if (n >= 3 && reply[n - 2] == kTerminator) return {(n - 1) / 2, n - 1};
  return {n / 3, 2 * n / 3};
}

void SpoilText(Fault fault, Bytes& reply) {
  if (fault != Fault::kBadCheck || reply.empty()) return;
  // With a check byte it is wrong; without one the terminator is.
  if (reply.size() >= 2 && reply[reply.size() - 2] == kTerminator) reply.back() ^= 0xFF;
  else reply.back() = '?';
}

void Device::Handle(const std::string& prefix, Handler handler) {
  std::lock_guard lock(mu_);
  handlers_[prefix] = std::move(handler);
}

void Device::HandleRaw(const std::string& prefix, RawHandler handler) {
  std::lock_guard lock(mu_);
  raw_handlers_[prefix] = std::move(handler);
}

void Device::SetCheckMode(CheckMode mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
}

std::vector<Command> Device::commands() const {
  std::lock_guard lock(mu_);
  return commands_;
}

std::vector<std::chrono::steady_clock::time_point> Device::acknowledges() const {
  std::lock_guard lock(mu_);
  return acknowledges_;
}

Bytes Device::Block(const std::vector<Bytes>& records, bool check) {
  // The count goes out in a single byte, so a block can announce at most 255 records.
  Bytes block{static_cast<uint8_t>(records.size())};
  for (const auto& r : records) block.insert(block.end(), r.begin(), r.end());
  if (check) block.push_back(Verify::SumCheck(block.data(), block.size()));
  return block;
}

std::optional<Bytes> Device::Answer(const Command& command) {
  // Recorded before the search, so commands that get no reply show up in commands() too.
  commands_.push_back(command);
  const Handler* best = nullptr;
  const RawHandler* best_raw = nullptr;
  size_t best_len = 0;
  for (const auto& [prefix, handler] : handlers_) {
    if (command.text.starts_with(prefix) && (best == nullptr || prefix.size() > best_len)) {
      best = &handler;
      best_len = prefix.size();
    }
  }
  for (const auto& [prefix, handler] : raw_handlers_) {
    // A raw handler must have a strictly longer prefix than the best text handler; on equal length
    // the text handler keeps the command. With no match so far even an empty prefix is accepted,
    // which makes it a catch-all.
    if (command.text.starts_with(prefix) && ((best == nullptr && best_raw == nullptr) || prefix.size() > best_len)) {
      best_raw = &handler;
      best = nullptr;
      best_len = prefix.size();
    }
  }
  // Raw bytes go out untouched; a raw handler adds its own check byte if it needs one.
  if (best_raw != nullptr) return (*best_raw)(command, *this);
  if (best == nullptr) return std::nullopt;
  auto text = (*best)(command, *this);
  if (!text) return std::nullopt;
  return TextReply(*text, WantsCheck(command));
}

void Device::NoteAcknowledge(std::chrono::steady_clock::time_point at) {
  acknowledges_.push_back(at);
  OnAcknowledge();
}

std::vector<Bytes> Device::Feed(ByteView bytes, bool datagram) {
  std::lock_guard lock(mu_);
  std::vector<Bytes> replies;
  // Runs under the lock taken above, so the callbacks use the private NoteAcknowledge and Answer,
  // which do not lock. Commands answered with silence add no entry, so there can be fewer replies
  // than commands.
  splitter_.Take(
      bytes, datagram, [&](std::chrono::steady_clock::time_point at) { NoteAcknowledge(at); },
      [&](Command command) {
        if (auto reply = Answer(command)) replies.push_back(std::move(*reply));
      });
  return replies;
}

std::optional<Bytes> Device::Reply(const Command& command) {
  std::lock_guard lock(mu_);
  return Answer(command);
}

Bytes Device::Confirm(const Command& command) {
  // The handlers are bypassed here, so a handler registered for the same text does not run.
  std::lock_guard lock(mu_);
  commands_.push_back(command);
  return TextReply("#OK", WantsCheck(command));
}

void Device::Acknowledge(std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(mu_);
  NoteAcknowledge(at);
}

}  // namespace qv::sim::ascii
