// Frames of the consumption-server terminals: text commands closed by '!' and an XOR byte, and
// the binary reply (any byte, A5 5A 5A, a big-endian length N, N data bytes of which the first
// is the status, then the XOR of the data bytes).
#pragma once
#include <cstdint>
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

}  // namespace qv::qvd

namespace qv::qvd {

// Caller buffers of the consumption-server reads (at least these many bytes). A text that does
// not fit is not handed out: the read gives kBadField and the buffer the empty text.
//   QVDReadManyRecord, QVDReadPageRecord, QVDInitClientMoneyUnit out: kLongTextSize (the hex
//   text of the longest reply and its NUL)
//   QVDGetServerVersion, QVDReadServerDateTime, QVDReadOffLineAlarm, QVDServerMoneyUnit (mode 0)
//   out: kTextSize
//   QVDReadWhiteCard code out: 5; QVDReadClientParamter text out: 41
inline constexpr size_t kLongTextSize = 2 * 65535 + 1;
inline constexpr size_t kTextSize = 256;

// The client money-unit table: at most this many data bytes (two decimal digits each).
inline constexpr size_t kMaxMoneyUnitBytes = 114;

}  // namespace qv::qvd
