// Time tables of group 0x01: week and day properties, time groups, and the time-period table
// with its second view as consumption price periods (same commands, fixed 10-byte entries).
// Tables are read and written whole; counts are bounded by the caller's table, and a value that
// would spill into an entry's flag bits is refused (12) before anything is sent.
#include "qvprotocol.h"
#include "table_codec.h"

namespace qv::protocol {
namespace {

constexpr Command kReadWeek{.code = 0x0105, .reply = kDataReply};
constexpr Command kSetWeek{.code = 0x0185, .reply = kDataReply};
constexpr Command kReadDays{.code = 0x0106, .reply = kDataReply};
constexpr Command kSetDays{.code = 0x0186, .reply = kDataReply};
constexpr Command kReadGroups{.code = 0x0107, .reply = kDataReply};
constexpr Command kSetGroups{.code = 0x0187, .reply = kDataReply};
constexpr Command kReadPeriods{.code = 0x0108, .reply = kDataReply};
constexpr Command kSetPeriods{.code = 0x0188, .reply = kDataReply};
// The device repeats the count it took.
constexpr Command kSetPriceSpans{.code = 0x0188, .reply = kDataReply.Echoes(1)};

bool CountFits(int32_t count, int32_t capacity) { return count >= 0 && count <= capacity; }

// Reads a counted table: `unpack` clears it and returns the entries placed.
template <class Entry>
int32_t ReadCounted(QVProtocol& driver, const Command& command, int32_t* count, Entry* table,
                    int32_t (*unpack)(const ReplyView&, Entry*)) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    if (count == nullptr || table == nullptr) return kBadParameter;
    Reply r;
    if (int32_t rc = driver.Run(command, Request{}, r)) return rc;
    *count = unpack(r.data(), table);
    return kOk;
  });
}

template <class Entry>
int32_t SetCounted(QVProtocol& driver, const Command& command, int32_t count, int32_t capacity, const Entry* table,
                   void (*pack)(int32_t, const Entry*, Request&)) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    if (!CountFits(count, capacity) || (count > 0 && table == nullptr)) return kBadParameter;
    Request q;
    pack(count, table, q);
    Reply r;
    return driver.Run(command, q, r);
  });
}

}  // namespace

// Out: 7 entries (42 bytes, cleared first).
int32_t QVProtocol::ReadWeekProperty(WeekPropertyEntry* table) {
  return Guarded(kReadWeek, [&]() -> int32_t {
    if (table == nullptr) return kBadParameter;
    Reply r;
    if (int32_t rc = Run(kReadWeek, Request{}, r)) return rc;
    UnpackWeekProperty(r.data(), table);
    return kOk;
  });
}

int32_t QVProtocol::SetWeekProperty(const WeekPropertyEntry* table) {
  return Guarded(kSetWeek, [&]() -> int32_t {
    if (table == nullptr || !WeekValuesFit(table)) return kBadParameter;
    Request q;
    PackWeekProperty(table, q);
    Reply r;
    return Run(kSetWeek, q, r);
  });
}

int32_t QVProtocol::ReadDayProperty(int32_t* count, DayPropertyEntry* table) {
  return ReadCounted(*this, kReadDays, count, table, UnpackDayProperty);
}

int32_t QVProtocol::SetDayProperty(int32_t count, const DayPropertyEntry* table) {
  if (CountFits(count, kDayPropertyEntries) && table != nullptr && !DayValuesFit(count, table)) return kBadParameter;
  return SetCounted(*this, kSetDays, count, kDayPropertyEntries, table, PackDayProperty);
}

int32_t QVProtocol::ReadTimeGroup(int32_t* count, TimeGroupEntry* table) {
  return ReadCounted(*this, kReadGroups, count, table, UnpackTimeGroups);
}

int32_t QVProtocol::SetTimeGroup(int32_t count, const TimeGroupEntry* table) {
  if (CountFits(count, kTimeGroupCount) && table != nullptr && !GroupPeriodsFit(count, table)) return kBadParameter;
  return SetCounted(*this, kSetGroups, count, kTimeGroupCount, table, PackTimeGroups);
}

int32_t QVProtocol::ReadTimePeriods(int32_t* count, TimePeriodEntry* table) {
  return ReadCounted(*this, kReadPeriods, count, table, UnpackTimePeriods);
}

int32_t QVProtocol::SetTimePeriods(int32_t count, const TimePeriodEntry* table) {
  return SetCounted(*this, kSetPeriods, count, kTimePeriodEntries, table, PackTimePeriods);
}

int32_t QVProtocol::CmdReadSpanTimeofPrice(PriceSpanEntry* table, int32_t* count) {
  return ReadCounted(*this, kReadPeriods, count, table, UnpackPriceSpans);
}

int32_t QVProtocol::CmdSetSpanTimeofPrice(const PriceSpanEntry* table, int32_t count) {
  return SetCounted(*this, kSetPriceSpans, count, kPriceSpanEntries, table, PackPriceSpans);
}

int32_t QVProtocol::ReadSpanTimeofPrice(PriceSpanEntry* table, int32_t* count) {
  return CmdReadSpanTimeofPrice(table, count);
}

int32_t QVProtocol::SetSpanTimeofPrice(PriceSpanTable table, int32_t count) {
  return CmdSetSpanTimeofPrice(table.entries, count);
}

}  // namespace qv::protocol
