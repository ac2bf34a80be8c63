/*
 * Builds text commands and works out where text replies and record blocks end. A command gets its
 * terminator and, with verify on, a check byte over everything before it. Replies are scanned as
 * they arrive, and the scan stays incomplete until terminator and check settle the matter. A check
 * byte still owed may stand in front of a reply, so the owed variants judge the bytes behind it
 * separately. BlockAssembler needs its calls in order: TakeCount, Append until complete, then
 * CheckComplete.
 */
#include "oldprotocol/old_replies.h"

#include <algorithm>
#include <cstring>

#include "common/verify.h"

namespace qv {

// Empty text gets no terminator, and text already ending in one gets no second. Capacity is tested
// last so that it counts the added bytes: "AB" with verify on needs 4.
std::optional<Bytes> FormCommand(ByteView text, char terminator, bool verify, size_t capacity) {
  Bytes out(text.begin(), text.end());
  if (!out.empty() && out.back() != static_cast<uint8_t>(terminator)) out.push_back(static_cast<uint8_t>(terminator));
  if (verify) out.push_back(Verify::XorCheck(out.data(), out.size()));
  if (out.size() > capacity) return std::nullopt;
  return out;
}

std::string ExtractCommandReply(ByteView reply, char terminator) {
  const size_t n = reply.size();
  if (n <= 1) return {};
  const uint8_t t = static_cast<uint8_t>(terminator);
  size_t keep = 0;
  bool ended = false;
  // Each test overwrites the one before, so the earliest terminator among the last three bytes
  // wins. For A, B, CR, CR, x the length is 5 and keep ends at 2.
  if (reply[n - 1] == t) keep = n - 1, ended = true;
  if (reply[n - 2] == t) keep = n - 2, ended = true;
  if (n > 2 && reply[n - 3] == t) keep = n - 3, ended = true;
  if (!ended) return {};
  // The text stops at the reply's first NUL.
  const auto nul = std::find(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(keep), uint8_t{0});
  return std::string(reply.begin(), nul);
}

TextReplyScan ScanTextReply(ByteView received, char terminator, bool after_call, bool verify) {
  const size_t n = received.size();
  const uint8_t t = static_cast<uint8_t>(terminator);
  for (size_t i = 0; i < n; ++i) {
    if (received[i] != t) continue;
    // Exactly one byte behind the terminator is taken as the check byte, even when verify is off.
    if (i + 2 == n) {
      const uint8_t expected = Verify::XorCheck(received.data(), n - 1);
      if (expected == received[n - 1]) return {TextReplyState::kVerified, i};
      return {TextReplyState::kBadCheck, 0};
    }
    if (after_call) return {};  // the check byte of a call reply may still be on its way
    if (!verify) return {TextReplyState::kPlain, n - 1};
  }
  return {};
}

bool EndsWithCheckByte(ByteView reply, char terminator) {
  const size_t n = reply.size();
  return n >= 2 && reply[n - 2] == static_cast<uint8_t>(terminator) && reply[n - 1] == Verify::XorCheck(reply.data(), n - 1);
}

namespace {
// A negative value means that no byte is owed; 0 is a real byte value here.
bool LeadsWithOwed(ByteView reply, int owed) { return owed >= 0 && !reply.empty() && reply[0] == static_cast<uint8_t>(owed); }
}  // namespace

size_t OwedCheckLead(ByteView reply, int owed, char terminator) {
  if (!LeadsWithOwed(reply, owed)) return 0;
  // The lead byte is dropped only if the rest proves itself a whole reply by its own check.
  return EndsWithCheckByte(reply.subspan(1), terminator) ? 1 : 0;
}

TextReplyScan ScanTextReplyAfterOwed(ByteView received, int owed, char terminator, bool after_call, bool verify,
                                     size_t* lead) {
  *lead = 0;
  const TextReplyScan whole = ScanTextReply(received, terminator, after_call, verify);
  if (!LeadsWithOwed(received, owed)) return whole;
  const TextReplyScan rest = ScanTextReply(received.subspan(1), terminator, after_call, verify);
  if (rest.state == TextReplyState::kVerified) {
    *lead = 1;
    return rest;
  }
  // A whole reply can only be further on than its rest through a terminator as its first
  // byte, which may be the owed check byte: wait for the rest.
  if (rest.state == TextReplyState::kIncomplete) return {};
  return whole;
}

int BlockRecordSize(int record_format) {
  switch (record_format) {
    case 32: return 16;
    case 42: return 21;
    case 64: return 32;
    case 128: return 64;
    default: return 0;
  }
}

BlockAssembler::State BlockAssembler::TakeCount(uint8_t count) {
  if (state_ != State::kAwaitCount) return state_;
  // The total includes the count byte and any check byte: 3 records of 16 bytes with verify on
  // make 50. Clamping a negative record size to 0 keeps the cast from producing a huge number.
  expected_ = static_cast<size_t>(count) * static_cast<size_t>(std::max(record_size_, 0)) + (verify_ ? 2 : 1);
  if (expected_ > buffer_.size()) {
    state_ = State::kTooLarge;
    expected_ = 0;
    return state_;
  }
  buffer_[0] = count;
  length_ = 1;
  state_ = length_ == expected_ ? State::kComplete : State::kCollecting;
  return state_;
}

// Bytes beyond the block are not consumed; the return value tells the caller how many were taken.
size_t BlockAssembler::Append(ByteView bytes) {
  if (state_ != State::kCollecting) return 0;
  const size_t take = std::min(bytes.size(), Missing());
  std::memcpy(buffer_.data() + length_, bytes.data(), take);
  length_ += take;
  if (length_ == expected_) state_ = State::kComplete;
  return take;
}

BlockAssembler::Check BlockAssembler::CheckComplete() const {
  const ByteView block = Block();
  // Count 0 followed by a zero check byte (or nothing, on a link without check bytes).
  if (ByteAt(block, 0) == 0 && ByteAt(block, 1) == 0) return Check::kEmpty;
  if (!verify_) return Check::kGood;
  if (block.empty()) return Check::kBadSum;
  const uint8_t sum = Verify::SumCheck(block.data(), block.size() - 1);
  return sum == block.back() ? Check::kGood : Check::kBadSum;
}

}  // namespace qv
