// Records the consumption, bell and output operations of IQVProtocol take and fill. Layouts
// are fixed (no padding) because the device API hands its callers' tables through unchanged.
#pragma once
#include <cstdint>

namespace qv {

// One enterprise clock id: `length` (0..8) bytes of `id` are used. Tables hold 4 entries.
struct EnterpriseClockId {
  int32_t length;
  uint8_t id[8];
};
static_assert(sizeof(EnterpriseClockId) == 12);
constexpr int kEnterpriseClockIds = 4;

// One AID entry of a consumption terminal. `length` counts the wire bytes after the length
// byte: the two single bytes, 16 bytes of text1 and length - 18 bytes of text2. The texts are
// NUL-terminated UTF-16 (GBK on the wire): text1 holds at most 16 GBK bytes, text2 at most 237.
// A read fills 8 records.
struct AIDDataRec {
  static constexpr int kText1Units = 17;
  static constexpr int kText2Units = 238;
  int32_t index;
  int32_t length;
  int32_t byte1;
  int32_t byte2;
  char16_t text1[kText1Units];
  char16_t text2[kText2Units];
};
constexpr int kAIDRecords = 8;

// One consume time span: four values, one per wire byte. Tables hold 4 spans.
struct ConsumeTimeSpan {
  int32_t values[4];
};
static_assert(sizeof(ConsumeTimeSpan) == 16);
constexpr int kConsumeTimeSpans = 4;

// One dinner entry. Times are four hex digits, hour byte then minute byte ("0730"), not
// NUL-terminated. Tables hold 4 entries.
struct DinnerEntry {
  int32_t index;
  char begin[4];
  char end[4];
  int32_t amount;
};
static_assert(sizeof(DinnerEntry) == 16);
constexpr int kDinnerEntries = 4;

// One bell entry: its five wire bytes as five values. Tables hold 33 entries.
struct BellEntry {
  int32_t values[5];
};
static_assert(sizeof(BellEntry) == 20);
constexpr int kBellEntries = 33;

// One immediate output control: an output kind and six values (which ones travel depends on
// the kind). Tables hold up to 256 entries.
struct OutputControl {
  int32_t kind;
  int32_t values[6];
};
static_assert(sizeof(OutputControl) == 28);
constexpr int kOutputControls = 256;

}  // namespace qv
