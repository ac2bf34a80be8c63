// Frames of the consumption-server terminals: text commands closed by '!' and an XOR byte, and
// the binary reply (any byte, A5 5A 5A, a big-endian length N, N data bytes of which the first
// is the status, then the XOR of the data bytes).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv::qvd {

// The consumption-server operations' own result codes.
enum Result : int32_t {
  kOk = 0,
  kBadMark = 2,        // the reply does not carry A5 5A 5A after its first byte
  kIncomplete = 3,     // no complete reply (yet, or within the time-out)
  kBadCheck = 5,       // the XOR byte does not match the data
  kWriteFailed = 6,    // the command could not be written
  kBadField = 8,       // the status or a field is not a hex number
  kBadArgument = 9,    // an argument is out of range; nothing was sent
};

constexpr size_t kReplyHeaderSize = 6;  // the free byte, the mark and the length

// The bytes followed by the XOR of all of them (text commands, feedback frames, the client
// money-unit table).
Bytes WithXor(Bytes frame);
// The command text followed by the XOR of all its bytes.
Bytes TextCommand(std::string_view text);

// How far the bytes received so far make a reply. `data_hex` holds the N data bytes as
// upper-case hex digits once the result is kOk. Bytes after a complete reply are not part of it.
struct ReplyScan {
  Result result = kIncomplete;
  std::string data_hex;
};
ReplyScan ScanReply(ByteView received);

// True when `hex` has an even length above 0 and its last two characters are the upper-case
// hex of the XOR of the byte values (read in pairs) of everything before them.
bool VerifyRecordText(std::string_view hex);

// --- Real-time poll ---

// The poll: 'G', the terminal's address byte, its complement.
Bytes RealPollFrame(uint8_t address);

// The reply text the poll builds from the bytes received: the first byte as its character (the
// kind letter; a byte that is no printable character as two hex digits instead), every later
// byte as two upper-case hex digits. A record kind ('a', 'b', 'd', 'e') is complete at its
// length (13, 19, 25, 13 characters) and bytes behind it are not part of it; a no-record reply
// ('O', 'K') is complete at once and takes all bytes received with it.
struct RealScan {
  std::string text;
  bool complete = false;
  size_t used = 0;  // bytes of the input that make the text
};
RealScan ScanRealReply(ByteView received);

// Whether a reply of this kind letter is still worth waiting for after the first-character
// window: the record kinds.
bool IsRealRecordKind(char kind);

enum class RealForm { kNoRecord, kRecord, kFaulty };
struct RealReply {
  RealForm form = RealForm::kFaulty;
  char letter = 0;     // the kind letter
  int32_t kind = 0;    // records: 0 'a', 1 'b', 2 'd', 3 'e'
  std::string card;    // records: characters 2..11
  uint32_t value = 0;  // 'b' and 'd': characters 12..17 as hex
  std::string text;    // 'd': characters 18..23, blanks trimmed
};
// A reply text: 'O' or 'K' first is no record; a record kind of its exact length made of hex
// digits behind the letter is a record; anything else is faulty.
RealReply ParseRealReply(std::string_view text);

// The line QVDRealReadStringRecord hands out: "0" for no record; "1" and the card, then by kind
// the value ("%.5d": 'b', 'd'), the six characters ('d'), or "0" ('e'). Nullopt when faulty.
std::optional<std::string> RealRecordLine(const RealReply& reply);

}  // namespace qv::qvd

namespace qv::qvd {

// Caller buffers of the consumption-server reads (at least these many bytes). A text that does
// not fit is not handed out: the read gives kBadField and the buffer the empty text.
//   QVDReadManyRecord, QVDReadPageRecord, QVDInitClientMoneyUnit out: kLongTextSize (the hex
//   text of the longest reply and its NUL)
//   QVDGetServerVersion, QVDReadServerDateTime, QVDReadOffLineAlarm, QVDServerMoneyUnit (mode 0)
//   out: kTextSize
//   QVDReadWhiteCard code out: 5; QVDReadClientParamter text out: 41
//   QVDRealReadStringRecord out: kRealLineSize (its longest line, a 'd' record, and its NUL)
//   QVDRealReadRecord: a TQVDRealRecord (oldprotocol/qvd_real_record.h)
inline constexpr size_t kLongTextSize = 2 * 65535 + 1;
inline constexpr size_t kTextSize = 256;
inline constexpr size_t kRealLineSize = 32;

// The real-time poll stops collecting a reply at this many bytes.
inline constexpr size_t kMaxRealReplyBytes = 1000;

// The client money-unit table: at most this many data bytes (two decimal digits each).
inline constexpr size_t kMaxMoneyUnitBytes = 114;

}  // namespace qv::qvd
