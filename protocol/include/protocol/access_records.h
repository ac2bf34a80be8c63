// Table records that time-table, door and name-list operations of IQVProtocol read and fill.
// The device API passes the caller's tables straight through, so their byte layouts are part of
// the interface: packed, little-endian numbers, no padding. Each table's capacity in entries is
// given next to it; an operation never writes past it.
#pragma once
#include <cstdint>

namespace qv {

#pragma pack(push, 1)

// Week property: one entry per weekday (7 entries, 42 bytes).
struct WeekPropertyEntry {
  uint8_t flag_a;  // 0 or 1
  uint8_t flag_b;
  int32_t value;   // 0..15
};
inline constexpr int32_t kWeekPropertyEntries = 7;

// Day property (up to 32 entries, 704 bytes).
struct DayPropertyEntry {
  int32_t values[4];  // the entry's first four wire bytes
  uint8_t flag_a;
  uint8_t flag_b;
  int32_t value;      // 0..15
};
inline constexpr int32_t kDayPropertyEntries = 32;

// Time groups: up to 16 groups of 8 entries (640 bytes).
struct TimeGroupEntry {
  uint8_t enabled;  // 1 or 0
  int32_t period;   // 0..127
};
inline constexpr int32_t kTimeGroupCount = 16;
inline constexpr int32_t kTimeGroupEntries = 8;  // entries of one group

// Time periods (up to 32 entries, 1056 bytes).
struct TimePeriodEntry {
  int32_t begin_hour;
  int32_t begin_minute;
  int32_t end_hour;
  int32_t end_minute;
  uint8_t flag;
  int32_t kind;         // 0..127
  int32_t small_value;  // kinds other than 32..38
  int32_t large_value;  // kinds 32..38
  int32_t extra;        // kinds 32..38
};
inline constexpr int32_t kTimePeriodEntries = 32;

// Consumption price periods (up to 12 entries, 192 bytes).
struct PriceSpanEntry {
  uint8_t kind;
  uint8_t unused[3];
  int32_t value;
  int32_t extra;
  uint8_t begin[2];  // hour, minute
  uint8_t end[2];
};
inline constexpr int32_t kPriceSpanEntries = 12;
struct PriceSpanTable {
  PriceSpanEntry entries[kPriceSpanEntries];
};

// Door linkage (up to 8 entries, 96 bytes). A read hands the flags out in place (0 or 64,
// 0 or 128); a write takes each as 0 or 1.
struct DoorLinkageEntry {
  int32_t output;  // 0..7
  int32_t flag6;
  int32_t flag7;
};
inline constexpr int32_t kDoorLinkageEntries = 8;

// Cards that open a door together: 10 slots of 16 bytes, each a NUL-terminated decimal text.
inline constexpr int32_t kOpenDoorCardSlots = 10;
inline constexpr int32_t kOpenDoorCardSlotSize = 16;

#pragma pack(pop)

// One entry of a name-list download laid out by the driver from the device's format text.
// Twelve fields in this order (48 bytes where pointers are 32-bit). The driver reads only the
// fields the format needs; a needed pointer that is null makes the download fail with 12.
struct NameListEntry {
  const char* card_number;       // decimal digits, NUL-terminated (codes 0x82..0x85, 0x88)
  int32_t first_number;          // code 0xF0, bytes 0-3
  int32_t second_number;         // code 0xF0, bytes 4-7
  int32_t third_value;           // code 0xF0, byte 8 (low byte)
  int32_t fourth_value;          // code 0xF1 (low byte)
  const uint8_t* blocks[6];      // codes 0x90.., 0xA0.., 0xB0.., 0xC0.., 0xD0.., 0xE0..: width bytes
  const uint8_t* time_block;     // code 0x11: 7 bytes
};

static_assert(sizeof(WeekPropertyEntry) == 6 && sizeof(DayPropertyEntry) == 22 && sizeof(TimeGroupEntry) == 5 &&
                  sizeof(TimePeriodEntry) == 33 && sizeof(PriceSpanEntry) == 16 && sizeof(PriceSpanTable) == 192 &&
                  sizeof(DoorLinkageEntry) == 12,
              "table records keep their published sizes");
static_assert(sizeof(void*) != 4 || sizeof(NameListEntry) == 48, "a name-list entry is 48 bytes on 32-bit builds");

}  // namespace qv
