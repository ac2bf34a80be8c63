// The run-mode sheet tsRunMode of the setup control (clock-class terminals): the work-mode words
// (their boxes here; record saving, relays and sounds on tsWorkMode), the door lock times, the
// swipe intervals, the status lamps, the device's work periods (cdsWorkTime) and its device
// groups. Its steps: WorkModes, DoorLockTimes, SwipeIntervals, StatusLamps, WorkPeriods,
// DeviceGroups; each read remembers what it read in the setting cache, each write sends nothing
// when all it would send equals what the cache holds, and remembers what it sent.
//
// The swipe intervals are shown in other units than the device keeps them (the swipe interval
// in seconds with two decimals, the same-card interval in whole minutes): an edit still showing
// the text its read put there stands for the value read, so an unchanged page sends nothing;
// a changed text is read as an exact decimal (seconds x 1000 and minutes x 60, cut to whole
// units; no number counts as 0).
#pragma once
#include <QObject>
#include <QString>
#include <array>

#include "controls/forms.h"
#include "controls/page_pattern.h"
#include "setup/clock_blocks.h"
#include "setup/interval_edit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
void AttachRunModeSheet(SetupSheet& sheet);

// The work-mode words in the order the device exchanges them, with their cache keys.
inline constexpr int kWorkModeWords = 8;
using WorkModeWords = std::array<int32_t, kWorkModeWords>;
extern const char* const kWorkModeKeys[kWorkModeWords];

class RunModeSheet final : public QObject {
  Q_OBJECT
 public:
  // The widgets of the work-mode words on tsRunMode.
  static PageSpec Page();

  RunModeSheet(TFDevSetup& control, QWidget* sheet);

  // The words as the boxes of both sheets give them (door and consumption options 0), and the
  // boxes set from words read.
  WorkModeWords GatherWorkModes() const;
  void ShowWorkModes(const WorkModeWords& words);

  // The step bodies.
  CallResult ReadWorkModes();
  CallResult WriteWorkModes();
  CallResult ReadDoorLockTimes();
  CallResult WriteDoorLockTimes();
  CallResult ReadSwipeIntervals();
  CallResult WriteSwipeIntervals();
  CallResult ReadStatusLamps();
  CallResult WriteStatusLamps();
  CallResult ReadWorkPeriods();
  CallResult WriteWorkPeriods();
  CallResult ReadDeviceGroups();
  CallResult WriteDeviceGroups();

  DatasetModel* workTimes() const { return work_times_; }
  QTableView* workTimeGrid() const { return work_time_grid_; }
  QAction* addWorkTimeAction() const { return act_add_work_time_; }
  QAction* deleteWorkTimeAction() const { return act_del_work_time_; }

 private:
  QLineEdit* Edit(const char* name) const;
  // The rows of the period table, and the table refilled (ordered by StartTime).
  std::vector<TimePeriod> WorkPeriodRows() const;
  void ShowWorkPeriods(std::vector<TimePeriod> periods);
  void AddWorkTime();
  void DeleteWorkTime();

  TFDevSetup& control_;
  QWidget* sheet_;
  QLabel* dev_sn_ = nullptr;
  QPlainTextEdit* groups_ = nullptr;
  DatasetModel* work_times_ = nullptr;
  QTableView* work_time_grid_ = nullptr;
  QAction* act_add_work_time_ = nullptr;
  QAction* act_del_work_time_ = nullptr;
  SwipeIntervalEdits intervals_{60};  // minutes, and seconds with milliseconds
};

}  // namespace qv::controls
