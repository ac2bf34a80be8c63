// The byte-level rules of the ASCII command exchange, as pure functions over bounded views:
// forming a command, taking the text out of a reply, deciding when a streamed text reply is
// complete, and assembling a data block. The driver object feeds them what the link delivers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/bytes.h"

namespace qv {

inline constexpr char kOldTerminator = '!';
inline constexpr uint8_t kOldBlockAcknowledge = 0x06;

// The command bytes for `text`: the terminator is appended unless the text is empty or already
// ends with it, then (with `verify`) the XOR of everything before as check byte. nullopt when
// the result would not fit `capacity` bytes.
std::optional<Bytes> FormCommand(ByteView text, char terminator, bool verify, size_t capacity);

// The text of a reply collected whole by the transport: the reply (up to its first NUL) without
// its terminator and check byte. A reply whose last, next-to-last or (when longer than two bytes)
// third-from-last byte is the terminator ends there, the later rule winning; any other reply,
// or one of at most one byte, gives the empty text. The check byte is not verified.
std::string ExtractCommandReply(ByteView reply, char terminator);

// State of a text reply that streams in (the bytes received so far).
enum class TextReplyState {
  kIncomplete,  // read on
  kVerified,    // terminator then a matching check byte: the text is before the terminator
  kBadCheck,    // terminator then a wrong check byte
  kPlain,       // terminator without check byte on a link that does not verify
};

struct TextReplyScan {
  TextReplyState state = TextReplyState::kIncomplete;
  size_t text_length = 0;  // bytes of text at the start of the reply (kVerified, kPlain)
};

// Scans from the first byte for the terminator. A terminator in the next-to-last position ends
// the reply with a check byte. A terminator elsewhere: after a "CALL" command the reply is read
// on (the check byte may still come); on a link without check bytes the reply is everything
// but its last byte; on a link with check bytes the scan goes on.
TextReplyScan ScanTextReply(ByteView received, char terminator, bool after_call, bool verify);

// A reply that ended at its terminator without a check byte leaves the check byte "owed": a
// device that sends check bytes may still put it on the line, in front of its next reply. Yet
// a device that sends none leaves nothing owed, and the next reply may well begin with a byte
// equal to it. So a leading byte equal to the owed one (`owed`, -1 for none) is taken off only
// when the rest of the reply carries its own matching check byte: only a device that does send
// check bytes can lose that byte. (Both the whole and the rest match only when the leading byte
// is 0, which no text reply begins with.)

// Whether a reply ends with the terminator and the XOR of everything before the check byte.
bool EndsWithCheckByte(ByteView reply, char terminator);
// A reply collected whole: how many leading bytes (0 or 1) are the owed check byte.
size_t OwedCheckLead(ByteView reply, int owed, char terminator);
// ScanTextReply for a streamed reply that may begin with the owed check byte; *lead is set to
// the bytes in front of the reply (0 or 1), and the text length counts from behind them. While
// what follows a possible owed byte is incomplete, so is the reply.
TextReplyScan ScanTextReplyAfterOwed(ByteView received, int owed, char terminator, bool after_call, bool verify,
                                     size_t* lead);

// The size of one record in a data block for the device's record format (0 when the format
// has no block form).
int BlockRecordSize(int record_format);

// Collects one data block into a caller buffer: a count byte c, c records of the record size,
// then (on a link with check bytes) the 8-bit sum of all bytes before it. Never writes past the
// buffer: a count whose block would not fit makes the block kTooLarge.
class BlockAssembler {
 public:
  enum class State { kAwaitCount, kCollecting, kComplete, kTooLarge };
  enum class Check { kGood, kEmpty, kBadSum };

  BlockAssembler(MutableByteView buffer, int record_size, bool verify)
      : buffer_(buffer), record_size_(record_size), verify_(verify) {}

  // Takes the count byte when none has come yet.
  State TakeCount(uint8_t count);
  // Appends bytes of the block; returns how many were taken (never more than Missing()).
  size_t Append(ByteView bytes);

  State state() const { return state_; }
  size_t Expected() const { return expected_; }
  size_t Missing() const { return expected_ - length_; }
  ByteView Block() const { return buffer_.first(length_); }
  // For a complete block: kEmpty for count 0 with a zero second byte (accepted as it is, without
  // an acknowledge), else the sum check when the link verifies.
  Check CheckComplete() const;

 private:
  MutableByteView buffer_;
  int record_size_;
  bool verify_;
  State state_ = State::kAwaitCount;
  size_t expected_ = 0;
  size_t length_ = 0;
};

}  // namespace qv
