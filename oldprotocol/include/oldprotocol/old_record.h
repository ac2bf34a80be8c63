// OldRecord: the device API's first-generation record, 16 to a block, that BatchReadRecord
// fills. Its layout is shared with the device API and host programs byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

#pragma pack(push, 1)
struct OldRecord {
  char card[20];      // card text, NUL-terminated
  char time[20];      // "20" and yymmddhhnnss
  char prefix[10];    // card prefix, when the card form has one
  int32_t state;      // '0' + n, or 0
  int32_t flag;       // byte 14 of the stored record
  int32_t value1;
  int32_t value2;
  int32_t value3;
  int32_t value4;
  int32_t value5;
  uint8_t reserved[24];  // never written by the driver
  int32_t marker;
  int32_t value6;
  char text2[20];
  char raw[101];      // the stored record as upper-case hex, at most 100 digits and a NUL
};
#pragma pack(pop)

inline constexpr int kOldRecordsPerBlock = 16;

namespace old {
// Caller buffers of the single-record reads: card texts and time texts.
inline constexpr size_t kRecordCardTextSize = 32;
inline constexpr size_t kRecordTimeTextSize = 20;
}  // namespace old

static_assert(sizeof(OldRecord) == 231);
static_assert(offsetof(OldRecord, card) == 0);
static_assert(offsetof(OldRecord, time) == 20);
static_assert(offsetof(OldRecord, prefix) == 40);
static_assert(offsetof(OldRecord, state) == 50);
static_assert(offsetof(OldRecord, flag) == 54);
static_assert(offsetof(OldRecord, value1) == 58);
static_assert(offsetof(OldRecord, value2) == 62);
static_assert(offsetof(OldRecord, value3) == 66);
static_assert(offsetof(OldRecord, value4) == 70);
static_assert(offsetof(OldRecord, value5) == 74);
static_assert(offsetof(OldRecord, reserved) == 78);
static_assert(offsetof(OldRecord, marker) == 102);
static_assert(offsetof(OldRecord, value6) == 106);
static_assert(offsetof(OldRecord, text2) == 110);
static_assert(offsetof(OldRecord, raw) == 130);

}  // namespace qv
