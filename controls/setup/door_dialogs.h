// The door controller's timetable dialogs and the open-door card groups: a time period
// (TFTimePeriods), a time group's periods (TFTimeGroup), a week day (TFWeekProperty), a special
// day (TFDayProperty) and the ten card groups (TFSetCardArray, ActSetCardArray). Each dialog is
// shown through the UI services' ExecDialog with the setup control as owner and freed when its
// function returns; a dialog reports OK only through its OK button (closing it otherwise cancels).
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "setup/door_rows.h"

class QWidget;

namespace qv::controls {

class IUiServices;
class SettingCache;
struct ServerWrappers;

// TFTimePeriods on `row`: start and end ("hh:mm" masks), the type and the door option by the
// position of their codes, the enable box and the two counts. On OK the row takes the dialog's
// values; a type or an option left unchosen keeps the row's code. True when accepted.
bool EditTimePeriod(IUiServices& ui, QWidget* owner, PeriodRow& row);

// TFTimeGroup: `all` lists every period's name, `chosen` the group's periods in order (at most
// eight, no name twice). On OK `chosen` holds the dialog's list. True when accepted.
inline constexpr int kMaxGroupPeriods = 8;
bool EditTimeGroup(IUiServices& ui, QWidget* owner, const QStringList& all, QStringList& chosen);

// A week day or special day as the dialogs edit it: the group list's shown text and its value
// (the group number as text; both empty when no group is chosen).
struct DayChoice {
  QString start_day;
  QString end_day;
  bool active = false;
  bool work_day = false;
  QString group_text;
  QString group_value;
};
// TFWeekProperty: `day_name` in Label1; `groups` the group names, a group's number its position.
bool EditWeekDay(IUiServices& ui, QWidget* owner, const QString& day_name, const QStringList& groups,
                 DayChoice& day);
// TFDayProperty: start and end day ("MM/dd" masks, the separator always "/").
bool EditSpecialDay(IUiServices& ui, QWidget* owner, const QStringList& groups, DayChoice& day);

// ActSetCardArray: reads the ten card groups (a group read with state 127 fills its row, the
// text read is remembered under "Cards_" + group), shows TFSetCardArray and, accepted, writes
// each group whose text (ten cells, each followed by ",") differs from the one remembered: state
// 63 when every cell is blank, else 127. A card number of more than 10 characters keeps the
// dialog open with "卡号[...]长度大于10位,超出卡号长度!". Results are not reported.
inline constexpr int kCardGroups = 10;
inline constexpr int kCardsPerGroup = 10;
inline constexpr int kMaxCardNumberLength = 10;
inline constexpr int32_t kCardGroupInUse = 127;
inline constexpr int32_t kCardGroupEmpty = 63;
void ActSetCardArray(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id, SettingCache& cache);

}  // namespace qv::controls
