/*
 * Judges replies against their command's rule and works out the wait handed to the transport. The
 * scale for long waits is one atomic shared by all callers.
 */
#include "command.h"

#include <atomic>
#include <cmath>

namespace qv::protocol {
namespace {
// Long time-outs are scaled by this many millionths (1'000'000 = unchanged).
std::atomic<uint32_t> g_long_timeout_millionths{1'000'000};
}  // namespace

int32_t CheckReply(const ReplyRule& rule, ByteView sent, const ReplyView& reply) {
  if (reply.size() < rule.min_length) return kFunctionFailed;
  if (rule.exact_length >= 0 && reply.size() != static_cast<size_t>(rule.exact_length)) return kFunctionFailed;
  switch (rule.echo) {
    case ReplyRule::Echo::kNone:
      break;
    case ReplyRule::Echo::kOverReply:
      if (!reply.Echoes(sent, reply.size())) return kFunctionFailed;
      break;
    case ReplyRule::Echo::kFirst:
      if (!reply.Echoes(sent, rule.echo_count == 0 ? sent.size() : rule.echo_count)) return kFunctionFailed;
      break;
  }
  // Comes last, so a wrong length or echo gives 9 whatever the status byte says; an empty reply
  // passes.
  if (rule.status && !reply.empty()) return DeviceStatusResult(reply.U8(0));
  return kOk;
}

uint32_t EffectiveTimeout(uint32_t ms) {
  if (ms <= timeout::kDefault) return ms;
  // Needs 64 bits: 120000 times 1'000'000 overflows 32. A factor of 0.01 turns 120000 ms into
  // 1200.
  const uint64_t scaled = uint64_t{ms} * g_long_timeout_millionths.load(std::memory_order_relaxed) / 1'000'000;
  return scaled == 0 ? 1 : static_cast<uint32_t>(scaled);
}

namespace testing {
void SetLongTimeoutScale(double factor) {
  // The negated comparison also catches NaN, which falls back to 1.
  if (!(factor > 0) || factor > 1) factor = 1;
  g_long_timeout_millionths.store(static_cast<uint32_t>(std::lround(factor * 1'000'000)));
}
}  // namespace testing

}  // namespace qv::protocol
