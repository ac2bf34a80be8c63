// TQVDRealRecord: the record a consumption-server terminal's real-time poll hands to its caller
// (QVDRealReadRecord; 82 bytes, laid out byte for byte). Texts are closed by a zero.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

#pragma pack(push, 1)
struct TQVDRealRecord {
  int32_t Size;         // set by the caller; when not 0 the fields behind it are cleared first
  char CardNo[18];      // the ten card characters of the reply
  char TimeText[16];    // yyyyMMddhhnnss of the host's clock when the record was read
  uint8_t Valid;        // 1: a well-formed record
  uint8_t NoRecord;     // 1: the terminal had no record, or its reply was faulty
  int32_t Reserved1;
  int32_t Kind;         // 0 'a', 1 'b', 2 'd', 3 'e'
  int32_t Reserved2[2];
  int32_t Reserved3;
  int32_t Value;        // the 24-bit value of 'b' and 'd' records
  double ReadTime;      // host date-time of the read
  char Text[10];        // 'd' records: their six characters, blanks trimmed
};
#pragma pack(pop)

static_assert(sizeof(TQVDRealRecord) == 82);
static_assert(offsetof(TQVDRealRecord, CardNo) == 4);
static_assert(offsetof(TQVDRealRecord, TimeText) == 22);
static_assert(offsetof(TQVDRealRecord, Valid) == 38);
static_assert(offsetof(TQVDRealRecord, NoRecord) == 39);
static_assert(offsetof(TQVDRealRecord, Kind) == 44);
static_assert(offsetof(TQVDRealRecord, Value) == 60);
static_assert(offsetof(TQVDRealRecord, ReadTime) == 64);
static_assert(offsetof(TQVDRealRecord, Text) == 72);

}  // namespace qv
