#include "sim/ascii/device.h"

#include <cstring>

#include "common/verify.h"

namespace qv::sim::ascii {
namespace {

constexpr size_t kPendingLimit = 4096;

}  // namespace

std::optional<Command> TakeCommand(ByteView input, size_t* consumed) {
  const auto* bang = static_cast<const uint8_t*>(std::memchr(input.data(), Device::kTerminator, input.size()));
  if (bang == nullptr) return std::nullopt;
  const size_t text_len = static_cast<size_t>(bang - input.data());
  Command c;
  c.text.assign(reinterpret_cast<const char*>(input.data()), text_len);
  *consumed = text_len + 1;
  if (text_len + 1 < input.size() && input[text_len + 1] == Verify::XorCheck(input.data(), text_len + 1)) {
    c.had_check = true;
    *consumed += 1;
  }
  return c;
}

void Device::Handle(const std::string& prefix, Handler handler) {
  std::lock_guard lock(mu_);
  handlers_[prefix] = std::move(handler);
}

void Device::SetCheckMode(CheckMode mode) {
  std::lock_guard lock(mu_);
  mode_ = mode;
}

std::vector<Command> Device::commands() const {
  std::lock_guard lock(mu_);
  return commands_;
}

std::optional<Bytes> Device::Answer(const Command& command) {
  commands_.push_back(command);
  const Handler* best = nullptr;
  size_t best_len = 0;
  for (const auto& [prefix, handler] : handlers_) {
    if (command.text.starts_with(prefix) && (best == nullptr || prefix.size() > best_len)) {
      best = &handler;
      best_len = prefix.size();
    }
  }
  if (best == nullptr) return std::nullopt;
  auto text = (*best)(command, *this);
  if (!text) return std::nullopt;
  Bytes reply(text->begin(), text->end());
  reply.push_back(kTerminator);
  const bool check = mode_ == CheckMode::kAlways || (mode_ == CheckMode::kFollowRequest && command.had_check);
  if (check) reply.push_back(Verify::XorCheck(reply.data(), reply.size()));
  return reply;
}

std::vector<Bytes> Device::Feed(ByteView bytes, bool datagram) {
  std::lock_guard lock(mu_);
  std::vector<Bytes> replies;
  if (!datagram) pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  ByteView input = datagram ? bytes : ByteView(pending_);
  size_t used_total = 0;
  for (;;) {
    size_t used = 0;
    auto command = TakeCommand(input.subspan(used_total), &used);
    if (!command) break;
    used_total += used;
    if (auto reply = Answer(*command)) replies.push_back(std::move(*reply));
  }
  if (!datagram) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used_total));
    if (pending_.size() > kPendingLimit) pending_.clear();
  }
  return replies;
}

void Device::Spoil(Fault fault, Bytes& reply) {
  if (fault != Fault::kBadCheck || reply.empty()) return;
  // With a check byte it is wrong; without one the terminator is.
  if (reply.size() >= 2 && reply[reply.size() - 2] == kTerminator) reply.back() ^= 0xFF;
  else reply.back() = '?';
}

}  // namespace qv::sim::ascii
