// A device command as data: its code, how long the driver waits for the reply, the result it
// reports when something unexpected happens inside the operation, and the checks every reply
// must pass before the operation unpacks it.
#pragma once
#include <cstdint>

#include "common/bytes.h"
#include "common/result_codes.h"
#include "reply.h"

namespace qv::protocol {

// Reply time-outs in milliseconds.
namespace timeout {
constexpr uint32_t kDefault = 2000;
constexpr uint32_t kQuickRead = 500;       // serial number and clock reads
constexpr uint32_t kBatch = 3000;          // work-mode write, record batch read
constexpr uint32_t kMemoryRead = 4500;
constexpr uint32_t kFlashWrite = 5000;     // memory write, font page write
constexpr uint32_t kReorganise = 120000;   // format changes and deletions that rewrite storage
constexpr uint32_t kNoReplySend = 500;     // send time-out of the command sent without reply
constexpr uint32_t kEndChar = 1;           // the bare "!"
constexpr uint32_t kEndCommand = 10;       // the bare "END!"
}  // namespace timeout

// What a reply's data must satisfy. Checks run in this order: length, echo, status.
struct ReplyRule {
  enum class Echo : uint8_t { kNone, kOverReply, kFirst };

  uint16_t min_length = 0;    // fewer data bytes: 9
  int32_t exact_length = -1;  // another number of data bytes: 9
  Echo echo = Echo::kNone;
  uint16_t echo_count = 0;    // Echo::kFirst: bytes compared, 0 = the whole request
  bool status = false;        // data byte 0 is a device status s; s != 0 gives 1000 + s

  // At least n data bytes ("9 on empty data" is AtLeast(1)).
  constexpr ReplyRule AtLeast(uint16_t n) const { ReplyRule r = *this; r.min_length = n; return r; }
  constexpr ReplyRule Exactly(uint16_t n) const { ReplyRule r = *this; r.exact_length = n; return r; }
  // The reply's bytes equal the request's over the reply's length (an empty reply passes;
  // reply bytes beyond the request must be 0).
  constexpr ReplyRule EchoesOverReply() const { ReplyRule r = *this; r.echo = Echo::kOverReply; return r; }
  // The first n reply bytes equal the first n request bytes (n = 0: the whole request);
  // missing reply bytes read as 0.
  constexpr ReplyRule Echoes(uint16_t n = 0) const {
    ReplyRule r = *this;
    r.echo = Echo::kFirst;
    r.echo_count = n;
    return r;
  }
  constexpr ReplyRule Status() const { ReplyRule r = *this; r.status = true; return r; }
};

// Any reply that passed the frame checks is accepted.
inline constexpr ReplyRule kAnyReply{};
// The reply must carry data.
inline constexpr ReplyRule kDataReply = kAnyReply.AtLeast(1);

struct Command {
  uint16_t code = 0;
  uint32_t timeout_ms = timeout::kDefault;
  int32_t preset = kUnknownError;  // result when the operation fails unexpectedly
  ReplyRule reply = kAnyReply;
};

// Applies a rule to a reply whose frame was accepted: kOk, kFunctionFailed or 1000 + status.
int32_t CheckReply(const ReplyRule& rule, ByteView sent, const ReplyView& reply);

// The time-out handed to the transport: long waits (above the default) are multiplied by the
// test-only scale, everything else is used as given.
uint32_t EffectiveTimeout(uint32_t ms);

namespace testing {
// Tests shorten the long time-outs (120 s storage rewrites and the like) with a factor in
// (0, 1]; 1 restores them. Not for production use.
void SetLongTimeoutScale(double factor);
}  // namespace testing

}  // namespace qv::protocol
