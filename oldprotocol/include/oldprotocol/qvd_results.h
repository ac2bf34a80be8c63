// The consumption-server terminals' own result codes and the caller buffers of their reads.
#pragma once
#include <cstddef>
#include <cstdint>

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

// The client money-unit table: at most this many data bytes (two decimal digits each).
inline constexpr size_t kMaxMoneyUnitBytes = 114;

}  // namespace qv::qvd
