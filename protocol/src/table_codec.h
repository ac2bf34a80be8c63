// Wire forms of the time tables and the door tables. Unpackers read a reply's data (bounded:
// missing bytes read as 0), clear the caller's table first and never write past its capacity;
// a reply that announces more entries than the table holds fills the table and reports its
// capacity as the count. Packers append the wire entries to a request.
#pragma once
#include <cstdint>

#include "protocol/access_records.h"
#include "reply.h"
#include "request.h"

namespace qv::protocol {

// Week property: reply bytes 0-6.
void UnpackWeekProperty(const ReplyView& d, WeekPropertyEntry* table);
void PackWeekProperty(const WeekPropertyEntry* table, Request& q);

// The tables below: reply byte 0 is the count, the entries follow. Each returns the count of
// entries placed in the table.
int32_t UnpackDayProperty(const ReplyView& d, DayPropertyEntry* table);
int32_t UnpackTimeGroups(const ReplyView& d, TimeGroupEntry* table);
// Entries are (data length - 1) / count bytes long: 6-byte entries carry a small value, longer
// ones a large value and an extra byte.
int32_t UnpackTimePeriods(const ReplyView& d, TimePeriodEntry* table);
int32_t UnpackPriceSpans(const ReplyView& d, PriceSpanEntry* table);

// Whether every value fits the bits its wire byte leaves it (week and day values 0..15, time
// group periods 0..127); a value that does not would set the entry's flag bits.
bool WeekValuesFit(const WeekPropertyEntry* table);
bool DayValuesFit(int32_t count, const DayPropertyEntry* table);
bool GroupPeriodsFit(int32_t count, const TimeGroupEntry* table);

// Packers take a count already checked against the table's capacity.
void PackDayProperty(int32_t count, const DayPropertyEntry* table, Request& q);
void PackTimeGroups(int32_t count, const TimeGroupEntry* table, Request& q);
void PackTimePeriods(int32_t count, const TimePeriodEntry* table, Request& q);
void PackPriceSpans(int32_t count, const PriceSpanEntry* table, Request& q);

// Door linkage: reply byte 1 the value, byte 2 the count, one byte per entry from byte 3.
int32_t UnpackDoorLinkage(const ReplyView& d, DoorLinkageEntry* table);
uint8_t LinkageByte(const DoorLinkageEntry& e);

// Cards opening a door together: ten big-endian numbers from reply byte 2, each written as
// unsigned decimal text into its 16-byte slot (160 bytes, cleared first).
void UnpackOpenDoorCards(const ReplyView& d, char* slots);
// Ten slots read as decimal numbers (a slot that is not one gives 0), low 32 bits each.
void PackOpenDoorCards(const char* slots, Request& q);

}  // namespace qv::protocol
