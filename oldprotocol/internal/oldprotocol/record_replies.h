// The reply shapes of the single-record reads ("CA", "CB", "CA1") and the text forms of a
// record block read with "CA2", as pure functions over the reply text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "oldprotocol/old_record.h"

namespace qv::old {

// The largest record block "CA2" may announce (count byte x record size + the sum byte) that
// the block text reads take.
inline constexpr size_t kRecordBlockReadLimit = 25600;

// What a single-record reply gives. Fields a shape does not give are nullopt (left untouched).
struct RecordReply {
  std::optional<std::string> card;
  bool card_is_field = false;      // the card still goes through the card-field codec
  std::optional<std::string> time;  // a time text (yyyymmddhhnnss or 20yymmddhhnn)
  std::optional<double> date_time;  // the record time as a host date-time
  std::optional<char> flag;
  std::optional<int32_t> kind;
};

// The shapes of the clock-data read (the record time as a date-time).
RecordReply ParseClockDataReply(std::string_view reply);
// The shapes of the record read (the record time as a text).
RecordReply ParseRecordReply(std::string_view reply);
// The shape of the standard-record read ("CA1").
RecordReply ParseStandardRecordReply(std::string_view reply);

// The record block as lines "card TAB time TAB byte 14 TAB byte 15", joined by ','. Every 16
// bytes make one line whatever the record size; `century` leads the twelve time digits.
std::string BlockRecordLines(ByteView records, std::string_view century);
// The record block as 32-digit hex pieces joined by ','.
std::string BlockRawLines(ByteView records);

}  // namespace qv::old
