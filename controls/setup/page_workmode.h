// The work-parameter sheet tsWorkMode of the setup control (clock-class terminals): the record
// saving, relay and sound parts of the work-mode words (their step is tsRunMode's WorkModes), the
// ring times (cdsRing, with the weekday boxes of the current row), the backlight periods
// (cdsLight) and the WiFi group grp2. Its own steps: RingTimes and BacklightPeriods (the blocks
// remembered as hex text; a table the block cannot hold is refused with -1 and nothing is sent)
// and WifiParams (the entry chosen in cbwid; nothing of it is remembered, the password nowhere).
#pragma once
#include <QObject>
#include <QString>

#include "controls/forms.h"
#include "controls/page_pattern.h"
#include "setup/clock_blocks.h"

class QCheckBox;
class QTableView;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
void AttachWorkModeSheet(SetupSheet& sheet);

class WorkModeSheet final : public QObject {
  Q_OBJECT
 public:
  // The record-saving radio groups, the relay combos, the sound boxes and the WiFi widgets.
  static PageSpec Page();

  WorkModeSheet(TFDevSetup& control, QWidget* sheet);

  // The step bodies.
  CallResult ReadRingTimes();
  CallResult WriteRingTimes();
  CallResult ReadBacklight();
  CallResult WriteBacklight();
  CallResult LoadWifiEntry();
  CallResult SaveWifiEntry();
  CallResult LoadWifiInUse();
  CallResult SaveWifiInUse();

  DatasetModel* rings() const { return rings_; }
  DatasetModel* lights() const { return lights_; }
  QTableView* ringGrid() const { return ring_grid_; }
  QTableView* lightGrid() const { return light_grid_; }
  // The weekday boxes show the current ring row's days.
  void ShowRingWeekdays();

 private:
  std::vector<RingEntry> RingRows() const;
  void AddRing();
  void DeleteRing();
  void AddLight();
  void DeleteLight();

  TFDevSetup& control_;
  QWidget* sheet_;
  DatasetModel* rings_ = nullptr;
  DatasetModel* lights_ = nullptr;
  QTableView* ring_grid_ = nullptr;
  QTableView* light_grid_ = nullptr;
  QCheckBox* weekdays_[7] = {};
};

}  // namespace qv::controls
