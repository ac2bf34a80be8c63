// The door controller's rows (IDoorControl): the door, timetable and card-group settings of the
// device API's second-generation exports. Those exports answer 11 for an old-protocol device
// themselves. The timetable lists travel as text rows (fields each followed by a comma, rows
// ended by CR LF) and are turned into the exports' blocks here; a row the server cannot read
// gives 12 before any traffic. Door passwords pass through and are never logged.
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "row_texts.h"
#include "rows_shared.h"
#include "server_call.h"

namespace qv::devserver {
// ---- texts and numbers ----------------------------------------------------------------------
namespace {

// An old-protocol clock of this class or above reads its lock time back; it holds two digits.
constexpr int32_t kOldClassWithLockRead = 2;
constexpr int32_t kMaxOldLockTime = 99;

// Two numbers of two decimal digits with any one separator between them ("hh:mm", "MM/dd"), the
// first at most `high_a`, the second at most `high_b`.
bool TwoNumbers(const QString& text, int32_t high_a, int32_t high_b, int32_t& a, int32_t& b) {
  // Trimming first lets " 08:30 " pass. The size test has to come before t[2] and the loop,
  // because the fixed indexes 0 to 4 are inside the string only when it holds exactly five
  // characters.
  const QString t = text.trimmed();
  if (t.size() != 5 || t[2].isDigit()) return false;
  // Compared with '0' to '9' by hand because QChar::isDigit also accepts decimal digits of other
  // scripts. Signs and blanks inside a half, as in "+8:30", end here too.
  for (int i : {0, 1, 3, 4})
    if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return false;
  // Each half is bounded on its own and from 0 up, with no check between the two: "24:00" passes
  // as a clock, and "00/00" passes as month and day, which is also what DayRows writes for a
  // zeroed entry.
  const auto first = NumberIn(t.left(2), 0, high_a);
  const auto second = NumberIn(t.mid(3), 0, high_b);
  if (!first || !second) return false;
  // The outputs are written only after both halves are good, so a refused text leaves a and b as
  // they were.
  a = *first;
  b = *second;
  return true;
}
// "hh:mm" as hour and minute; "MM/dd" as month and day.
bool ParseClock(const QString& text, int32_t& hour, int32_t& minute) { return TwoNumbers(text, 24, 59, hour, minute); }
bool ParseMonthDay(const QString& text, int32_t& month, int32_t& day) { return TwoNumbers(text, 12, 31, month, day); }

// The writing side of TwoNumbers: 7, ':' and 5 give "07:05". %02d pads but does not cut, so a
// value of three digits would come out longer than TwoNumbers accepts.
QString TwoDigits(int32_t a, char separator, int32_t b) { return QString::asprintf("%02d%c%02d", a, separator, b); }

// ---- the time tables: rows of text against the device API's blocks ----------------------------
// Week: seven entries of two flag bytes and a 32-bit time group.
constexpr int kWeekDays = 7;
// 1 + 1 + 4 bytes with no padding. The 32-bit value therefore starts at offset 2, off its natural
// alignment, which is why the blocks are read and written through Le32 and PutLe32 and not through
// a struct.
constexpr int kWeekEntry = 6;
// Day: up to 32 entries of four 32-bit values (start month and day, end month and day), two flag
// bytes and a 32-bit time group.
constexpr int kDays = 32;
// 4 * 4 + 1 + 1 + 4 bytes: the dates at 0, 4, 8 and 12, the flags at 16 and 17, the time group at
// 18. The full table takes 32 * 22 = 704 bytes.
constexpr int kDayEntry = 22;
// Time groups: up to 16 groups of 8 entries, each an "in use" byte and a 32-bit period number.
constexpr int kGroups = 16;
constexpr int kGroupPeriods = 8;
// The "in use" byte is needed beside the number because period 0 is a valid choice, so a zero
// number alone could not mean an unused entry. All groups together take 16 * 8 * 5 = 640 bytes.
constexpr int kGroupEntry = 5;
constexpr int kHighestPeriod = 127;
// Periods: up to 32 entries of four 32-bit clock values, a flag byte and four 32-bit values
// (kind, door option, amount, count).
constexpr int kPeriods = 32;
// 4 * 4 + 1 + 4 * 4 bytes, again without padding, so the values after the flag byte lie at odd
// offsets.
constexpr int kPeriodEntry = 33;
// Bounds the group number in week and day rows; 0 to 15 are the indexes of the kGroups groups.
constexpr int kHighestTimeGroup = 15;
// Door linkage: eight entries of three 32-bit values (output, logic bit, enable bit).
constexpr int kLinkageDoors = 8;
// Cards opening a door together: ten 16-byte card_slots of decimal card numbers.
constexpr int kCardSlots = 10;
// One byte more than the longest card number taken, so that a slot of 15 digits still ends in a
// zero byte.
constexpr int kCardSlot = 16;

// The week block carries no count, so seven rows are written whatever it holds. Flag bytes other
// than 0 become 1: an entry with bytes 1, 0 and group 3 gives "1,0,3," and CR LF.
QString WeekRows(const uint8_t* block) {
  QString rows;
  for (int i = 0; i < kWeekDays; ++i) {
    const uint8_t* e = block + i * kWeekEntry;
    rows += QString::asprintf("%d,%d,%d,\r\n", e[0] ? 1 : 0, e[1] ? 1 : 0, Le32(e + 2));
  }
  return rows;
}

// Takes exactly seven rows, since the export gets no count that could tell it of fewer. Fields
// after the third are ignored. Rows are stored as they are read, so after a false result the block
// may be half filled and must not be sent.
bool WeekBlock(const QString& text, uint8_t* block) {
  const QStringList rows = RowsOf(text);
  if (rows.size() != kWeekDays) return false;
  for (int i = 0; i < kWeekDays; ++i) {
    const QStringList f = FieldsOf(rows[i]);
    if (f.size() < 3) return false;
    const auto active = NumberIn(f[0], 0, 1), work = NumberIn(f[1], 0, 1);
    const auto group = NumberIn(f[2], 0, kHighestTimeGroup);
    if (!active || !work || !group) return false;
    uint8_t* e = block + i * kWeekEntry;
    e[0] = static_cast<uint8_t>(*active);
    e[1] = static_cast<uint8_t>(*work);
    PutLe32(e + 2, *group);
  }
  return true;
}

// The count comes from the device, so it is clamped to 0 to 32 before it drives the loop;
// otherwise a larger number would read past the block and its 32 entries.
QString DayRows(const uint8_t* block, int32_t count) {
  QString rows;
  for (int i = 0; i < std::clamp(count, 0, kDays); ++i) {
    const uint8_t* e = block + i * kDayEntry;
    rows += TwoDigits(Le32(e), '/', Le32(e + 4)) + QLatin1Char(',') + TwoDigits(Le32(e + 8), '/', Le32(e + 12)) +
            QString::asprintf(",%d,%d,%d,\r\n", e[16] ? 1 : 0, e[17] ? 1 : 0, Le32(e + 18));
  }
  return rows;
}

// Gives the number of rows stored, or nullopt for a text that cannot be read. Zero rows is a valid
// result and differs from nullopt, so a caller has to test the optional and not the number in it.
std::optional<int32_t> DayBlock(const QString& text, uint8_t* block) {
  const QStringList rows = RowsOf(text);
  // Refused before anything is written, which keeps i * kDayEntry inside the block for each row
  // below.
  if (rows.size() > kDays) return std::nullopt;
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList f = FieldsOf(rows[i]);
    if (f.size() < 5) return std::nullopt;
    int32_t v[4] = {};
    if (!ParseMonthDay(f[0], v[0], v[1]) || !ParseMonthDay(f[1], v[2], v[3])) return std::nullopt;
    const auto active = NumberIn(f[2], 0, 1), work = NumberIn(f[3], 0, 1);
    const auto group = NumberIn(f[4], 0, kHighestTimeGroup);
    if (!active || !work || !group) return std::nullopt;
    uint8_t* e = block + i * kDayEntry;
    // The dates go out in the order start month, start day, end month, end day.
    // "03/15,04/02,1,0,5," puts 3, 15, 4 and 2 at offsets 0, 4, 8 and 12, the flags 1 and 0 at 16
    // and 17, and group 5 at 18.
    for (int k = 0; k < 4; ++k) PutLe32(e + 4 * k, v[k]);
    e[16] = static_cast<uint8_t>(*active);
    e[17] = static_cast<uint8_t>(*work);
    PutLe32(e + 18, *group);
  }
  return static_cast<int32_t>(rows.size());
}

// Each group becomes one row of eight fields, with an unused entry as an empty field so that the
// later ones keep their places. Periods 3 and 7 in the first and third entry give "3,,7,,,,,," and
// CR LF.
QString GroupRows(const uint8_t* block, int32_t count) {
  QString rows;
  for (int g = 0; g < std::clamp(count, 0, kGroups); ++g) {
    for (int k = 0; k < kGroupPeriods; ++k) {
      // The entries of all groups lie in one run: group 1, entry 2 is number 1 * 8 + 2 = 10 and
      // starts at byte 50.
      const uint8_t* e = block + (g * kGroupPeriods + k) * kGroupEntry;
      if (e[0] != 0) rows += QString::number(Le32(e + 1));
      rows += QLatin1Char(',');
    }
    rows += QStringLiteral("\r\n");
  }
  return rows;
}

// An empty field or -1 leaves the entry unused.
std::optional<int32_t> GroupBlock(const QString& text, uint8_t* block) {
  // Needs a zeroed block. Fields that are skipped and fields missing at the end of a row are not
  // written at all, so their "in use" byte stays whatever the caller put there.
  const QStringList rows = RowsOf(text);
  if (rows.size() > kGroups) return std::nullopt;
  for (int g = 0; g < rows.size(); ++g) {
    const QStringList f = FieldsOf(rows[g]);
    // A ninth field would land in the first entry of the next group. Shorter rows are fine here,
    // unlike in the other tables, where a missing field refuses the text.
    if (f.size() > kGroupPeriods) return std::nullopt;
    for (int k = 0; k < f.size(); ++k) {
      // Tested before NumberIn because the range there starts at 0 and would refuse both forms.
      // The entry's place is still counted by k.
      if (f[k].trimmed().isEmpty() || f[k].trimmed() == QStringLiteral("-1")) continue;
      const auto period = NumberIn(f[k], 0, kHighestPeriod);
      if (!period) return std::nullopt;
      uint8_t* e = block + (g * kGroupPeriods + k) * kGroupEntry;
      e[0] = 1;
      PutLe32(e + 1, *period);
    }
  }
  return static_cast<int32_t>(rows.size());
}

// Offsets inside a period entry.
constexpr int kPeriodFlag = 16, kPeriodKind = 17, kPeriodOption = 21, kPeriodAmount = 25, kPeriodTimes = 29;

// Mirrors PeriodBlock field by field, so rows read from a device can be sent back as long as their
// values are inside the ranges checked there. The count is clamped as in DayRows.
QString PeriodRows(const uint8_t* block, int32_t count) {
  QString rows;
  for (int i = 0; i < std::clamp(count, 0, kPeriods); ++i) {
    const uint8_t* e = block + i * kPeriodEntry;
    rows += TwoDigits(Le32(e), ':', Le32(e + 4)) + QLatin1Char(',') + TwoDigits(Le32(e + 8), ':', Le32(e + 12)) +
            QString::asprintf(",%d,%d,%d,%d,%d,\r\n", e[kPeriodFlag] ? 1 : 0, Le32(e + kPeriodKind),
                              Le32(e + kPeriodOption), Le32(e + kPeriodAmount), Le32(e + kPeriodTimes));
  }
  return rows;
}

// The first `count` rows of the text; fewer rows than that cannot be sent.
bool PeriodBlock(const QString& text, int32_t count, uint8_t* block) {
  const QStringList rows = RowsOf(text);
  // The count is the caller's own number and is checked before it drives the loop. Rows beyond it
  // are neither stored nor checked, so a bad row after the last one wanted does not refuse the
  // text.
  if (count < 0 || count > kPeriods || rows.size() < count) return false;
  for (int i = 0; i < count; ++i) {
    const QStringList f = FieldsOf(rows[i]);
    if (f.size() < 7) return false;
    int32_t clock[4] = {};
    if (!ParseClock(f[0], clock[0], clock[1]) || !ParseClock(f[1], clock[2], clock[3])) return false;
    const auto enabled = NumberIn(f[2], 0, 1), kind = NumberIn(f[3], 0, 127), option = NumberIn(f[4], 0, 127);
    // The amount may be any 32-bit number, negative ones included, so only a text that is no such
    // number fails. The count is held to 0 to 255 although its place in the entry is 32 bits wide.
    const auto amount = NumberIn(f[5], INT32_MIN, INT32_MAX), times = NumberIn(f[6], 0, 255);
    if (!enabled || !kind || !option || !amount || !times) return false;
    uint8_t* e = block + i * kPeriodEntry;
    // "08:00,17:30,1,2,0,500,3," puts 8, 0, 17 and 30 at offsets 0 to 12, the flag 1 at 16, kind 2
    // at 17, option 0 at 21, amount 500 at 25 and count 3 at 29.
    for (int k = 0; k < 4; ++k) PutLe32(e + 4 * k, clock[k]);
    e[kPeriodFlag] = static_cast<uint8_t>(*enabled);
    PutLe32(e + kPeriodKind, *kind);
    PutLe32(e + kPeriodOption, *option);
    PutLe32(e + kPeriodAmount, *amount);
    PutLe32(e + kPeriodTimes, *times);
  }
  return true;
}

// One line per door: enable (1/0), output, logic (1/0).
QString LinkageRows(const int32_t* entries, int32_t count) {
  QString rows;
  for (int i = 0; i < std::clamp(count, 0, kLinkageDoors); ++i) {
    // The text order differs from the entry order: the entry {3, 0, 1} is output 3, logic 0,
    // enable 1 and becomes "1,3,0,". Any change here has to be matched in LinkageEntries.
    const int32_t* e = entries + 3 * i;
    rows += QString::asprintf("%d,%d,%d,\r\n", e[2] ? 1 : 0, e[0], e[1] ? 1 : 0);
  }
  return rows;
}

// Reads the first `count` rows and ignores the rest, as PeriodBlock does. A count of 0 succeeds
// and leaves the entries as the caller set them.
bool LinkageEntries(const QString& text, int32_t count, int32_t* entries) {
  const QStringList rows = RowsOf(text);
  if (count < 0 || count > kLinkageDoors || rows.size() < count) return false;
  for (int i = 0; i < count; ++i) {
    const QStringList f = FieldsOf(rows[i]);
    if (f.size() < 3) return false;
    const auto enable = NumberIn(f[0], 0, 1), output = NumberIn(f[1], 0, 7), logic = NumberIn(f[2], 0, 1);
    if (!enable || !output || !logic) return false;
    // Puts the fields back into entry order: "1,3,0," is stored as 3, 0, 1.
    entries[3 * i] = *output;
    entries[3 * i + 1] = *logic;
    entries[3 * i + 2] = *enable;
  }
  return true;
}

// Ten card numbers, each followed by a comma; an empty slot (or 0) is an empty field.
QString CardRows(const char* card_slots) {
  QString text;
  for (int i = 0; i < kCardSlots; ++i) {
    // strnlen stops at the slot's 16 bytes. A slot filled to the end has no zero byte, and a plain
    // string read would run on into the next card.
    const std::string card(card_slots + i * kCardSlot, strnlen(card_slots + i * kCardSlot, kCardSlot));
    if (card != "0") text += QString::fromLatin1(card.c_str());
    // Written for empty slots too, so the position of a field always tells its slot.
    text += QLatin1Char(',');
  }
  return text;
}

// At most ten fields of decimal digits (at most 15 each); blanks around them are dropped.
bool CardSlots(const QString& text, char* card_slots) {
  // Needs zeroed slots: only the digits are copied, and an empty or missing field leaves its slot
  // as it was.
  const QStringList f = FieldsOf(text);
  if (f.size() > kCardSlots) return false;
  for (int i = 0; i < f.size(); ++i) {
    const QString card = f[i].trimmed();
    // A size of 16 is refused as well, because the last byte of the slot has to remain the
    // terminating zero. The copy below adds none itself.
    if (card.size() >= kCardSlot) return false;
    // With ASCII digits only, toLatin1 gives one byte for each character, so the size tested above
    // is also the number of bytes copied.
    for (QChar ch : card)
      if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    const QByteArray bytes = card.toLatin1();
    std::memcpy(card_slots + i * kCardSlot, bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  return true;
}

}  // namespace

// ---- rows -----------------------------------------------------------------------------------
QV_ROW(IDoorControl, ReadAutoCorrectTime,
       (int32_t Dev_id, int32_t& out_kind, int32_t& out_cycle, int32_t& out_seconds)) {
  // The plain form of a row: OnDevice hands the lambda the Device for Dev_id, its handle goes to
  // the export, and Code carries the export's number back. The leading :: is needed to reach the
  // device API's function, which bears the same name as the row.
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::ReadAutoCorrectTime(d.handle, &out_kind, &out_cycle, &out_seconds));
  });
}
QV_ROW(IDoorControl, SetAutoCorrectTime, (int32_t Dev_id, int32_t kind, int32_t cycle, int32_t seconds)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetAutoCorrectTime(d.handle, kind, cycle, seconds)); });
}
QV_ROW(IDoorControl, ReadBlackLightDisplayType, (int32_t Dev_id, int32_t& out_type)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadBlackLightDisplayType(d.handle, &out_type)); });
}
QV_ROW(IDoorControl, SetBlackLightDisplayType, (int32_t Dev_id, int32_t type)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetBlackLightDisplayType(d.handle, type)); });
}
QV_ROW(IDoorControl, ReadCardArrayOfOpenDoor, (int32_t Dev_id, int32_t group, int32_t& out_state, QString& out_cards)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    char card_slots[QV_OPEN_DOOR_CARDS_BLOCK_SIZE] = {};
    const int32_t code = ::ReadCardArrayOfOpenDoor(d.handle, group, &out_state, card_slots);
    // The text is built only from an answer of 0; after a failure out_cards keeps its old value.
    // out_state is different, because the export writes to it directly.
    if (code == 0) out_cards = CardRows(card_slots);
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetCardArrayOfOpenDoor, (int32_t Dev_id, int32_t group, int32_t state, const QString& cards)) {
  // Zeroed because CardSlots writes neither unused slots nor terminators.
  char card_slots[QV_OPEN_DOOR_CARDS_BLOCK_SIZE] = {};
  if (!CardSlots(cards, card_slots)) return BadArgument();
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetCardArrayOfOpenDoor(d.handle, group, state, card_slots)); });
}
QV_ROW(IDoorControl, ReadCardCountOfOpenDoor, (int32_t Dev_id, int32_t& out_count)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadCardCountOfOpenDoor(d.handle, &out_count)); });
}
QV_ROW(IDoorControl, SetCardCountOfOpenDoor, (int32_t Dev_id, int32_t count)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetCardCountOfOpenDoor(d.handle, count)); });
}
QV_ROW(IDoorControl, ReadCardFormatDirectory, (int32_t Dev_id, int32_t& out_sector)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadCardFormatDirectory(d.handle, &out_sector)); });
}
QV_ROW(IDoorControl, SetCardFormatDirectory, (int32_t Dev_id, int32_t sector)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetCardFormatDirectory(d.handle, sector)); });
}
QV_ROW(IDoorControl, ReadDayProperty, (int32_t Dev_id, QString& out_rows)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    uint8_t block[QV_DAY_PROPERTY_BLOCK_SIZE] = {};
    int32_t count = 0;
    const int32_t code = ::ReadDayProperty(d.handle, &count, block);
    // count is the device's own number and is passed on unclamped; DayRows limits it.
    if (code == 0) out_rows = DayRows(block, count);
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetDayProperty, (int32_t Dev_id, const QString& rows)) {
  uint8_t block[QV_DAY_PROPERTY_BLOCK_SIZE] = {};
  const auto count = DayBlock(rows, block);
  if (!count) return BadArgument();
  // The lambda refers to count and block on this stack frame, so it has to run before the row
  // returns. The same holds for the other rows that build a block first.
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetDayProperty(d.handle, *count, block)); });
}
QV_ROW(IDoorControl, ReadDoorControlParam,
       (int32_t Dev_id, int32_t door, int32_t& out_input_enable, int32_t& out_input_level, int32_t& out_output_enable,
        int32_t& out_output_type)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::ReadDoorControlParam(d.handle, door, &out_input_enable, &out_input_level, &out_output_enable,
                                       &out_output_type));
  });
}
QV_ROW(IDoorControl, SetDoorControlParam,
       (int32_t Dev_id, int32_t door, int32_t input_enable, int32_t input_level, int32_t output_enable,
        int32_t output_type)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::SetDoorControlParam(d.handle, door, input_enable, input_level, output_enable, output_type));
  });
}
QV_ROW(IDoorControl, ReadDoorLinkageParam,
       (int32_t Dev_id, int32_t rule, int32_t& out_event_id, int32_t& out_door_count, QString& out_linkage)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    // Declared as int32_t and cast to bytes for the call, so that LinkageRows can index aligned
    // numbers. The size macro counts bytes, hence the division.
    int32_t entries[QV_DOOR_LINKAGE_BLOCK_SIZE / sizeof(int32_t)] = {};
    const int32_t code =
        ::ReadDoorLinkageParam(d.handle, rule, &out_event_id, &out_door_count, reinterpret_cast<uint8_t*>(entries));
    if (code == 0) out_linkage = LinkageRows(entries, out_door_count);
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetDoorLinkageParam,
       (int32_t Dev_id, int32_t rule, int32_t event_id, int32_t door_count, const QString& linkage)) {
  int32_t entries[QV_DOOR_LINKAGE_BLOCK_SIZE / sizeof(int32_t)] = {};
  // Also the range check for door_count: with anything but 0 to 8, or more doors than rows, the
  // export is not called.
  if (!LinkageEntries(linkage, door_count, entries)) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) {
    return Code(::SetDoorLinkageParam(d.handle, rule, event_id, door_count, reinterpret_cast<const uint8_t*>(entries)));
  });
}
QV_ROW(IDoorControl, ReadDoorOpenKind, (int32_t Dev_id, int32_t& out_kind)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadDoorOpenKind(d.handle, &out_kind)); });
}
QV_ROW(IDoorControl, SetDoorOpenKind, (int32_t Dev_id, int32_t kind)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetDoorOpenKind(d.handle, kind)); });
}
// The lock parameter (0x0803/0x0883): the lock time in its first byte, the door-open timeout in
// the 16 bits after it, as the lock-time export writes it. An old-protocol clock keeps the lock
// time alone ("CI8", through the device API's lock-time exports): its timeout reads 0 and only
// 0 is taken; a clock of the first class cannot read its lock time back (11).
QV_ROW(IDoorControl, ReadDoorOpenTime, (int32_t Dev_id, int32_t& out_lock_time, int32_t& out_open_timeout)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (!d.current_protocol) {
      // Asked before the lock time is read, so clocks below class 2 get "not mapped" and not a
      // failed read. A negative answer from the version call ends here too.
      if (::GetClockVersionOrd(d.handle, 1) < kOldClassWithLockRead) return NotMapped();
      int32_t lock_time = 0;
      // This export answers true or false, not a code, hence Bool. The local keeps out_lock_time
      // unchanged when the read fails.
      if (!::ReadLockOpenTimeLen(d.handle, &lock_time)) return Bool(false);
      out_lock_time = lock_time;
      out_open_timeout = 0;
      return Code(0);
    }
    // ReadDoorParam takes no handle and works on the current connection, so this device has to be
    // made current first. Without this step the call could reach another device.
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    int32_t lock_time = 0, open_timeout = 0;
    const int32_t rc = ::ReadDoorParam(&lock_time, &open_timeout);
    if (rc == 0) {
      out_lock_time = lock_time;
      out_open_timeout = open_timeout;
    }
    return Code(rc);
  });
}
QV_ROW(IDoorControl, SetDoorOpenTime, (int32_t Dev_id, int32_t lock_time, int32_t open_timeout)) {
  // The widths of the two fields, 8 and 16 bits, checked before the device is looked up. A larger
  // value would not fit its place in the lock parameter.
  if (lock_time < 0 || lock_time > 0xFF || open_timeout < 0 || open_timeout > 0xFFFF) return BadArgument();
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    if (!d.current_protocol) {
      // Narrower limits that can be applied only once the protocol is known: a lock time of 150
      // passes the check above and is refused here. This comes before the class test, so a bad
      // value gives the argument error on a first-class clock as well.
      if (lock_time > kMaxOldLockTime || open_timeout != 0) return BadArgument();
      if (::GetClockVersionOrd(d.handle, 1) < kOldClassWithLockRead) return NotMapped();
      return Bool(::SetLockOpenTimeLen(d.handle, lock_time));
    }
    // Needed for the same reason as in ReadDoorOpenTime: SetDoorParam has no handle parameter.
    if (const int32_t rc = MakeCurrent(d)) return Code(rc);
    return Code(::SetDoorParam(lock_time, open_timeout));
  });
}
QV_ROW(IDoorControl, ReadDoorPassword, (int32_t Dev_id, int32_t kind, int32_t& out_enabled, QString& out_password)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    GbkBuffer<QV_SETTING_TEXT_SIZE> text;
    const int32_t code = ::ReadDoorPassword(d.handle, kind, &out_enabled, text);
    // Converted from GBK only after success, so a failed read leaves out_password as the caller
    // had it.
    if (code == 0) out_password = text.Text();
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetDoorPassword, (int32_t Dev_id, int32_t kind, int32_t enabled, const QString& password)) {
  // Converted outside the lambda into a named string, so that the pointer from c_str() stays valid
  // for the whole export call.
  const std::string text = ToGbk(password);
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::SetDoorPassword(d.handle, kind, enabled, text.c_str())); });
}
QV_ROW(IDoorControl, ReadDoorReaderEnterType, (int32_t Dev_id, int32_t reader, int32_t& out_type)) {
  return OnDevice(Dev_id,
                  [&](const Device& d) { return Code(::ReadDoorReaderEnterType(d.handle, reader, &out_type)); });
}
QV_ROW(IDoorControl, SetDoorReaderEnterType, (int32_t Dev_id, int32_t reader, int32_t type)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetDoorReaderEnterType(d.handle, reader, type)); });
}
QV_ROW(IDoorControl, ReadDoorTimeParam, (int32_t Dev_id, int32_t item, int32_t& out_value)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadDoorTimeParam(d.handle, item, &out_value)); });
}
QV_ROW(IDoorControl, SetDoorTimeParam, (int32_t Dev_id, int32_t item, int32_t value)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetDoorTimeParam(d.handle, item, value)); });
}
QV_ROW(IDoorControl, ReadRecordWarning, (int32_t Dev_id, int32_t& out_level)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::ReadRecordWarning(d.handle, &out_level)); });
}
QV_ROW(IDoorControl, SetRecordWarning, (int32_t Dev_id, int32_t level)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetRecordWarning(d.handle, level)); });
}
QV_ROW(IDoorControl, ReadTimeGroup, (int32_t Dev_id, QString& out_rows)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    uint8_t block[QV_TIME_GROUP_BLOCK_SIZE] = {};
    int32_t count = 0;
    const int32_t code = ::ReadTimeGroup(d.handle, &count, block);
    if (code == 0) out_rows = GroupRows(block, count);
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetTimeGroup, (int32_t Dev_id, const QString& rows)) {
  uint8_t block[QV_TIME_GROUP_BLOCK_SIZE] = {};
  const auto count = GroupBlock(rows, block);
  // Tests the optional, so a text of no rows goes on to the export with a count of 0.
  if (!count) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetTimeGroup(d.handle, *count, block)); });
}
QV_ROW(IDoorControl, ReadTimePeriods, (int32_t Dev_id, int32_t& out_count, QString& out_rows)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    uint8_t block[QV_TIME_PERIOD_BLOCK_SIZE] = {};
    const int32_t code = ::ReadTimePeriods(d.handle, &out_count, block);
    // Only the rows are limited to 32; out_count stays as the export set it. If it reported 40,
    // the caller would get 40 together with 32 rows.
    if (code == 0) out_rows = PeriodRows(block, out_count);
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetTimePeriods, (int32_t Dev_id, int32_t count, const QString& rows)) {
  uint8_t block[QV_TIME_PERIOD_BLOCK_SIZE] = {};
  // PeriodBlock also vouches for count, which goes to the export unchanged below.
  if (!PeriodBlock(rows, count, block)) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetTimePeriods(d.handle, count, block)); });
}
QV_ROW(IDoorControl, ReadWeekProperty, (int32_t Dev_id, QString& out_rows)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    uint8_t block[QV_WEEK_PROPERTY_BLOCK_SIZE] = {};
    const int32_t code = ::ReadWeekProperty(d.handle, block);
    // There is no count to pass on; WeekRows reads all seven entries, and the block starts zeroed
    // so days the export leaves alone read as 0.
    if (code == 0) out_rows = WeekRows(block);
    return Code(code);
  });
}
QV_ROW(IDoorControl, SetWeekProperty, (int32_t Dev_id, const QString& rows)) {
  uint8_t block[QV_WEEK_PROPERTY_BLOCK_SIZE] = {};
  if (!WeekBlock(rows, block)) return BadArgument();
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::SetWeekProperty(d.handle, block)); });
}
QV_ROW(IDoorControl, RealControlDoor, (int32_t Dev_id, int32_t command)) {
  // The command is passed on as it came, with no range check or translation in this row.
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::RealControlDoor(d.handle, command)); });
}
QV_ROW(IDoorControl, RealReadDoorState, (int32_t Dev_id, int32_t& out_state)) {
  return OnDevice(Dev_id, [&](const Device& d) { return Code(::RealReadDoorState(d.handle, &out_state)); });
}

}  // namespace qv::devserver
