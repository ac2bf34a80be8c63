// The door controller's timetable sheet tsTimeGroup: four in-memory tables shown in read-only
// grids (time periods cdsTimePeriods, time groups cdsTimeGroup, week days cdsWeekProperty with
// its seven fixed rows Sunday first, special days cdsDayProperty), their steps TimePeriods,
// TimeGroups, WeekProperties and DayProperties, and the actions that edit them through the
// dialogs of door_dialogs.h.
//
// A list's read disables its group box, empties its table (the week table keeps its rows and
// is updated in place), remembers the text read (its lines joined with CR LF) under
// "lsTimePeriods", "lsTimeGroups", "lsWeekProperty" or "lsDays" and fills the table; a text the
// rows cannot be taken from fails the read as a raised call does, and the box stays disabled. A
// list whose box is disabled is not written; one whose rows give the text remembered is not
// written either. Groups and days hold at most 16 rows; the add actions refuse more silently.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "controls/device_server.h"
#include "controls/forms.h"
#include "setup/door_dialogs.h"
#include "setup/door_rows.h"

class QGroupBox;
class QTableView;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
void AttachTimeGroupSheet(SetupSheet& sheet);

inline constexpr int kMaxTimeGroups = 16;
inline constexpr int kMaxSpecialDays = 16;

class TimeGroupSheet final : public QObject {
  Q_OBJECT
 public:
  TimeGroupSheet(TFDevSetup& control, QWidget* sheet);

  // The step bodies.
  CallResult LoadTimePeriodList();
  CallResult SaveTimePeriodList();
  CallResult LoadTimeGroupList();
  CallResult SaveTimeGroupList();
  CallResult LoadWeekList();
  CallResult SaveWeekList();
  CallResult LoadDayList();
  CallResult SaveDayList();

  // The actions.
  void AddTime();
  void EditTime();
  void DeleteTime();
  void AddTimeGroup();
  void EditTimeGroup();
  void DeleteTimeGroup();
  void EditWeek();
  void AddDay();
  void EditDay();
  void DeleteDay();

  DatasetModel* periods() const { return periods_; }
  DatasetModel* groups() const { return groups_; }
  DatasetModel* weeks() const { return weeks_; }
  DatasetModel* days() const { return days_; }
  QTableView* periodGrid() const { return period_grid_; }
  QTableView* groupGrid() const { return group_grid_; }
  QTableView* weekGrid() const { return week_grid_; }
  QTableView* dayGrid() const { return day_grid_; }

 private:
  QGroupBox* NewList(const char* name, const char* caption, QTableView* grid, int read_button,
                     std::initializer_list<std::pair<const char*, std::function<void()>>> actions);
  QStringList GroupNames() const;
  std::vector<PeriodRow> PeriodRows() const;
  std::vector<GroupRow> GroupRows() const;
  std::vector<WeekRow> WeekRows() const;
  std::vector<DayRow> DayRows() const;
  void SetPeriod(int row, const PeriodRow& period);
  void SetDay(int row, const DayChoice& day);

  TFDevSetup& control_;
  DatasetModel* periods_ = nullptr;
  DatasetModel* groups_ = nullptr;
  DatasetModel* weeks_ = nullptr;
  DatasetModel* days_ = nullptr;
  QTableView* period_grid_ = nullptr;
  QTableView* group_grid_ = nullptr;
  QTableView* week_grid_ = nullptr;
  QTableView* day_grid_ = nullptr;
  QGroupBox* period_box_ = nullptr;
  QGroupBox* group_box_ = nullptr;
  QGroupBox* week_box_ = nullptr;
  QGroupBox* day_box_ = nullptr;
};

}  // namespace qv::controls
