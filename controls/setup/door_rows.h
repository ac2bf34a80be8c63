// The text rows the door controller's timetable lists travel in, and the other plain values of
// the door pages: the comma texts the rows split into, the four list formats both ways, the
// display names of periods and groups, the code lists of period types and door options, and the
// lines of a door state word.
//
// A row is split as a comma text (controls/comma_text.h). A text is split into lines at CR LF, LF or CR (SplitTextLines); a
// line break at the end gives no empty line.
//
// Every row written ends each field with a comma and the row with CR LF. A row read must hold at
// least as many fields as its format writes, and its number fields must be numbers; otherwise the
// whole list is refused (nullopt), as a raised call would fail its load.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "controls/comma_text.h"
#include "setup/page_display_ex.h"

namespace qv::controls {

// Lines: SplitTextLines of the extended display page.

// "第%d段" and "第%d组".
QString PeriodName(int32_t number);
QString GroupName(int32_t number);
// The number a period cell or a group name holds between "第" and its suffix, as a field of a
// row: the digits with a minus sign if there is one; an empty cell gives an empty field.
QString CellNumberText(const QString& cell);

// A time period: "%s,%s,%d,%d,%d,%d,%d,".
struct PeriodRow {
  QString start_time;
  QString end_time;
  bool enabled = false;
  int32_t type = 0;
  int32_t door_param = 0;
  int32_t amount = 0;
  int32_t limit_times = 0;
  bool operator==(const PeriodRow&) const = default;
};
// A time group: eight period cells ("第%d段" or empty).
struct GroupRow {
  std::array<QString, 8> periods;
  bool operator==(const GroupRow&) const = default;
};
// A special day: "%s,%s,%d,%d,%d,".
struct DayRow {
  QString start_day;
  QString end_day;
  bool active = false;
  bool work_day = false;
  int32_t time_group = 0;
  bool operator==(const DayRow&) const = default;
};
// A week day: "%d,%d,%d,".
struct WeekRow {
  bool active = false;
  bool work_day = false;
  int32_t time_group = 0;
  bool operator==(const WeekRow&) const = default;
};

// Periods: the first `count` lines (a negative count reads none); the enabled flag is the third
// field being the number 1, anything else (no number too) is off.
std::optional<std::vector<PeriodRow>> PeriodRowsOfText(const QString& text, int32_t count);
QString PeriodRowsText(const std::vector<PeriodRow>& rows);
// Groups: one row per line; a non-empty field n becomes the cell "第n段".
std::optional<std::vector<GroupRow>> GroupRowsOfText(const QString& text);
QString GroupRowsText(const std::vector<GroupRow>& rows);
// Days: one row per line; the two flags are on for the field "1" exactly.
std::optional<std::vector<DayRow>> DayRowsOfText(const QString& text);
QString DayRowsText(const std::vector<DayRow>& rows);
// Weeks: one row per line (the caller takes the first seven); a flag is on for the number 1.
std::optional<std::vector<WeekRow>> WeekRowsOfText(const QString& text);
QString WeekRowsText(const std::vector<WeekRow>& rows);

// The lines of a text joined with CR LF, as the lists remember what they read.
QString JoinedLines(const QString& text);

// Period types and door options: code and name, in the order the pick lists show them.
struct CodeName {
  int32_t code;
  const char* name;
};
const std::vector<CodeName>& PeriodTypes();
// The six door options that have a code (the option "指定多卡开门" has none and is not offered).
const std::vector<CodeName>& DoorOptions();
// The position of a code in a list, -1 when it is not there.
int PositionOfCode(const std::vector<CodeName>& list, int32_t code);

// The door state word as shown: "返回值:%d", then one line per known set bit.
QStringList DoorStateLines(int32_t word);
// The real-time door commands 1-8, by position.
const QStringList& DoorCommandNames();

}  // namespace qv::controls
