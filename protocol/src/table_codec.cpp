/*
 * Translates between arrays of table entries owned by the caller and the packed bytes of requests
 * and replies. Several tables share one byte between a value in the low bits and flags in the high
 * bits, so the unpackers mask them apart and the packers OR them together. FlagsAndValue and
 * PackTimeGroups do not mask the value, so the matching range check has to pass before those
 * tables are packed. No state is kept between calls.
 */
#include "table_codec.h"

#include <cstring>
#include <string_view>

#include "converters.h"

namespace qv::protocol {
namespace {

constexpr uint8_t kFlagA = 0x80;
constexpr uint8_t kFlagB = 0x40;
constexpr uint8_t kNotEnabled = 0x80;
constexpr size_t kDayEntry = 5;
constexpr size_t kPriceEntry = 10;
constexpr size_t kShortPeriod = 6;
constexpr size_t kLinkageFirst = 3;
constexpr size_t kOpenDoorCardsFirst = 2;

// Limits the count byte of a reply to the table's capacity, so loops that run to the result stay
// inside the array. With a capacity of 8, an announced 200 gives 8 and an announced 3 stays 3.
int32_t Capped(uint8_t announced, int32_t capacity) { return announced < capacity ? announced : capacity; }

// A nonzero a or b sets its bit: a = 1, b = 0 and value 5 give 0x85. The value must already lie in
// 0..15, because 0x45 would set bit 6 as if b had been given.
uint8_t FlagsAndValue(uint8_t a, uint8_t b, int32_t value) {
  return static_cast<uint8_t>(static_cast<uint8_t>(value) | (a ? kFlagA : 0) | (b ? kFlagB : 0));
}

// The unpackers keep only the low four bits of a flagged byte, so 15 is the largest value that
// survives a round trip.
constexpr int32_t kHighestFlaggedValue = 0x0F;
constexpr int32_t kHighestPeriod = 0x7F;

bool InRange(int32_t value, int32_t highest) { return value >= 0 && value <= highest; }

// These kinds are packed as ten bytes: four for the times, one for kind and flag, a four-byte
// value and an extra byte.
bool HasLongPeriod(int32_t kind) { return kind >= 32 && kind <= 38; }
// These kinds carry a 7-bit value in the sixth and last byte; a kind in neither group is packed
// with 0 there.
bool HasSmallValue(int32_t kind) { return kind == 1 || (kind >= 17 && kind <= 19); }

}  // namespace

bool WeekValuesFit(const WeekPropertyEntry* table) {
  for (int32_t i = 0; i < kWeekPropertyEntries; ++i)
    if (!InRange(table[i].value, kHighestFlaggedValue)) return false;
  return true;
}

// A count of 0 passes without the table being read.
bool DayValuesFit(int32_t count, const DayPropertyEntry* table) {
  for (int32_t i = 0; i < count; ++i)
    if (!InRange(table[i].value, kHighestFlaggedValue)) return false;
  return true;
}

bool GroupPeriodsFit(int32_t count, const TimeGroupEntry* table) {
  // The count is in groups while the array is flat, with kTimeGroupEntries entries per group,
  // hence the product.
  for (int32_t i = 0; i < count * kTimeGroupEntries; ++i)
    if (!InRange(table[i].period, kHighestPeriod)) return false;
  return true;
}

void UnpackWeekProperty(const ReplyView& d, WeekPropertyEntry* table) {
  std::memset(table, 0, sizeof(WeekPropertyEntry) * kWeekPropertyEntries);
  for (int32_t i = 0; i < kWeekPropertyEntries; ++i) {
    // There is no count byte, so entry i comes straight from byte i; 0xC3 gives both flags 1 and
    // value 3.
    const uint8_t b = d.U8(static_cast<size_t>(i));
    table[i].flag_a = (b & kFlagA) ? 1 : 0;
    table[i].flag_b = (b & kFlagB) ? 1 : 0;
    table[i].value = b & 0x0F;
  }
}

void PackWeekProperty(const WeekPropertyEntry* table, Request& q) {
  for (int32_t i = 0; i < kWeekPropertyEntries; ++i)
    q.U8(FlagsAndValue(table[i].flag_a, table[i].flag_b, table[i].value));
}

int32_t UnpackDayProperty(const ReplyView& d, DayPropertyEntry* table) {
  std::memset(table, 0, sizeof(DayPropertyEntry) * kDayPropertyEntries);
  const int32_t count = Capped(d.U8(0), kDayPropertyEntries);
  for (int32_t i = 0; i < count; ++i) {
    // The 1 steps over the count byte: entry 2 starts at 1 + 5 * 2 = 11 and has its flag byte at
    // 15.
    const size_t at = 1 + kDayEntry * static_cast<size_t>(i);
    DayPropertyEntry& e = table[i];
    for (size_t k = 0; k < 4; ++k) e.values[k] = d.U8(at + k);
    const uint8_t b = d.U8(at + 4);
    e.flag_a = (b & kFlagA) ? 1 : 0;
    e.flag_b = (b & kFlagB) ? 1 : 0;
    e.value = b & 0x0F;
  }
  return count;
}

void PackDayProperty(int32_t count, const DayPropertyEntry* table, Request& q) {
  q.U8(count);
  for (int32_t i = 0; i < count; ++i) {
    const DayPropertyEntry& e = table[i];
    for (size_t k = 0; k < 4; ++k) q.U8(e.values[k]);
    q.U8(FlagsAndValue(e.flag_a, e.flag_b, e.value));
  }
}

int32_t UnpackTimeGroups(const ReplyView& d, TimeGroupEntry* table) {
  std::memset(table, 0, sizeof(TimeGroupEntry) * kTimeGroupCount * kTimeGroupEntries);
  const int32_t count = Capped(d.U8(0), kTimeGroupCount);
  for (int32_t i = 0; i < count * kTimeGroupEntries; ++i) {
    const uint8_t b = d.U8(1 + static_cast<size_t>(i));
    // The wire bit means "not enabled", so it is inverted: 0x05 is period 5 enabled and 0x85 is
    // period 5 disabled. A byte missing from a short reply reads 0 and so comes out enabled with
    // period 0, unlike the cleared entries past the count.
    table[i].enabled = (b & kNotEnabled) ? 0 : 1;
    table[i].period = b & 0x7F;
  }
  return count;
}

void PackTimeGroups(int32_t count, const TimeGroupEntry* table, Request& q) {
  q.U8(count);
  for (int32_t i = 0; i < count * kTimeGroupEntries; ++i)
    q.U8(static_cast<uint8_t>(static_cast<uint8_t>(table[i].period) | (table[i].enabled ? 0 : kNotEnabled)));
}

int32_t UnpackTimePeriods(const ReplyView& d, TimePeriodEntry* table) {
  std::memset(table, 0, sizeof(TimePeriodEntry) * kTimePeriodEntries);
  const uint8_t announced = d.U8(0);
  // Has to come before the division by the announced count below.
  if (announced == 0) return 0;
  // The entry length follows from the device's own count, whatever the table holds.
  const size_t entry = (d.size() > 0 ? d.size() - 1 : 0) / announced;
  const int32_t count = Capped(announced, kTimePeriodEntries);
  for (int32_t i = 0; i < count; ++i) {
    // With 61 data bytes and 6 entries announced, an entry is 60 / 6 = 10 bytes and entry 2 starts
    // at 21. Dividing by the capped count would stretch the entries and misplace those after the
    // first.
    const size_t at = 1 + entry * static_cast<size_t>(i);
    TimePeriodEntry& e = table[i];
    e.begin_hour = d.U8(at);
    e.begin_minute = d.U8(at + 1);
    e.end_hour = d.U8(at + 2);
    e.end_minute = d.U8(at + 3);
    // One byte holds both fields: 0xA1 gives flag 1 and kind 33.
    e.flag = (d.U8(at + 4) & 0x80) ? 1 : 0;
    e.kind = d.U8(at + 4) & 0x7F;
    // The length picks the layout here, not the kind. The fields of the other layout keep the 0
    // from the memset.
    if (entry > kShortPeriod) {
      e.large_value = static_cast<int32_t>(d.BE32(at + 5));
      e.extra = d.U8(at + 9);
    } else {
      e.small_value = d.U8(at + 5);
    }
  }
  return count;
}

void PackTimePeriods(int32_t count, const TimePeriodEntry* table, Request& q) {
  q.U8(count);
  for (int32_t i = 0; i < count; ++i) {
    const TimePeriodEntry& e = table[i];
    q.U8(e.begin_hour).U8(e.begin_minute).U8(e.end_hour).U8(e.end_minute);
    q.U8(static_cast<uint8_t>(static_cast<uint8_t>(e.kind) | (e.flag ? 0x80 : 0)));
    // When packing, the kind picks the layout. Only the low seven bits of the small value are
    // sent, so 200 goes out as 72.
    if (HasSmallValue(e.kind)) q.U8(e.small_value & 0x7F);
    else if (HasLongPeriod(e.kind)) q.BE32(static_cast<uint32_t>(e.large_value)).U8(e.extra);
    else q.U8(0);
  }
}

int32_t UnpackPriceSpans(const ReplyView& d, PriceSpanEntry* table) {
  std::memset(table, 0, sizeof(PriceSpanEntry) * kPriceSpanEntries);
  const int32_t count = Capped(d.U8(0), kPriceSpanEntries);
  for (int32_t i = 0; i < count; ++i) {
    // The stride is fixed at ten bytes whatever the data length, unlike in UnpackTimePeriods;
    // entry 1 covers bytes 11 to 20.
    const size_t at = 1 + kPriceEntry * static_cast<size_t>(i);
    PriceSpanEntry& e = table[i];
    e.begin[0] = d.U8(at);
    e.begin[1] = d.U8(at + 1);
    e.end[0] = d.U8(at + 2);
    e.end[1] = d.U8(at + 3);
    e.kind = d.U8(at + 4);
    e.value = static_cast<int32_t>(d.BE32(at + 5));
    e.extra = d.U8(at + 9);
  }
  return count;
}

void PackPriceSpans(int32_t count, const PriceSpanEntry* table, Request& q) {
  q.U8(count);
  for (int32_t i = 0; i < count; ++i) {
    const PriceSpanEntry& e = table[i];
    q.U8(e.begin[0]).U8(e.begin[1]).U8(e.end[0]).U8(e.end[1]).U8(e.kind);
    // Four value bytes and the extra byte complete the ten that UnpackPriceSpans steps by.
    q.BE32(static_cast<uint32_t>(e.value)).U8(e.extra);
  }
}

int32_t UnpackDoorLinkage(const ReplyView& d, DoorLinkageEntry* table) {
  std::memset(table, 0, sizeof(DoorLinkageEntry) * kDoorLinkageEntries);
  const int32_t count = Capped(d.U8(2), kDoorLinkageEntries);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t b = d.U8(kLinkageFirst + static_cast<size_t>(i));
    table[i].output = b & 0x07;
    table[i].flag6 = b & 0x40;
    table[i].flag7 = b & 0x80;
  }
  return count;
}

uint8_t LinkageByte(const DoorLinkageEntry& e) {
  return static_cast<uint8_t>(static_cast<uint32_t>(e.output) | static_cast<uint32_t>(e.flag6) << 6 |
                              static_cast<uint32_t>(e.flag7) << 7);
}

void UnpackOpenDoorCards(const ReplyView& d, char* slots) {
  std::memset(slots, 0, kOpenDoorCardSlots * kOpenDoorCardSlotSize);
  for (int32_t i = 0; i < kOpenDoorCardSlots; ++i) {
    const std::string text = FormatDecimal(d.BE32(kOpenDoorCardsFirst + 4 * static_cast<size_t>(i)));
    // No terminator is copied; the zeros left by the memset behind the digits end the text.
    std::memcpy(slots + i * kOpenDoorCardSlotSize, text.data(), text.size());  // at most 10 digits
  }
}

void PackOpenDoorCards(const char* slots, Request& q) {
  for (int32_t i = 0; i < kOpenDoorCardSlots; ++i) {
    const char* slot = slots + i * kOpenDoorCardSlotSize;
    // The search for the end stops at the slot's size, so a slot filled to its last byte without a
    // NUL does not run into the next one.
    const std::string_view text(slot, strnlen(slot, kOpenDoorCardSlotSize));
    int64_t card = 0;
    // A slot that does not parse still sends a number, so the later cards keep their positions in
    // the request.
    if (!ParseDecimal(text, card)) card = 0;
    q.BE32(static_cast<uint64_t>(card));
  }
}

}  // namespace qv::protocol
