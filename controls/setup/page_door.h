// The door controller's common settings tsDoorSetup and its work mode tsDoorWorkMode.
//
// tsDoorSetup: one step per setting, each remembering in the setting cache, under the names of
// its controls, what it read (spin edits their text, combo boxes their item index; the card count
// its combo text, read and written alike, so an unchanged page sends nothing). A step's group box
// is disabled while it loads and stays so after a failed load; its write then sends nothing. A
// kind or type whose combo has nothing selected is not written. The card intervals are shown in
// seconds (the other-card interval with two decimals) and remembered as the device's numbers
// under "TheSaveCard" and "BetweenToCard": an edit still showing what the read put there stands
// for the value read. The page also holds the real-time door commands (ActSendAction,
// ActReadDoorState), the door passwords and the open-door card groups.
//
// tsDoorWorkMode: five radio groups making one mode word (bits 0, 1-2, 3, 4 and 7; bits 5 and 6
// always 0), remembered under "DoorMode" when read.
#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "controls/device_server.h"
#include "setup/interval_edit.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
void AttachDoorSheet(SetupSheet& sheet);
void AttachDoorWorkModeSheet(SetupSheet& sheet);

class DoorSheet final : public QObject {
  Q_OBJECT
 public:
  DoorSheet(TFDevSetup& control, QWidget* sheet);

  // The step bodies.
  CallResult LoadDoorTimes();
  CallResult SaveDoorTimes();
  CallResult LoadAutoCorrect();
  CallResult SaveAutoCorrect();
  CallResult LoadReaderTypes();
  CallResult SaveReaderTypes();
  CallResult LoadOpenKind();
  CallResult SaveOpenKind();
  CallResult LoadRecordWarning();
  CallResult SaveRecordWarning();
  CallResult LoadCardCount();
  CallResult SaveCardCount();
  CallResult LoadDoorBacklight();
  CallResult SaveDoorBacklight();
  CallResult LoadDoorCardInterval();
  CallResult SaveDoorCardInterval();

  // The door command of cbSendActioin (item index + 1) and the state read-out into Memo6.
  void SendAction();
  void ReadDoorState();

 private:
  QSpinBox* Spin(const char* name) const;
  QComboBox* Combo(const char* name) const;
  QGroupBox* Group(const char* name) const;
  // One combo's item index read and written (another value read leaves the combo as it was).
  CallResult LoadIndex(const char* box, const char* combo, const std::function<CallResult(int32_t&)>& read);
  CallResult SaveIndex(const char* box, const char* combo, const std::function<CallResult(int32_t)>& write);
  CallResult SaveSpin(const char* spin, const std::function<CallResult(int32_t)>& write);

  TFDevSetup& control_;
  QWidget* sheet_;
  QLineEdit* same_card_ = nullptr;
  QLineEdit* between_cards_ = nullptr;
  QLabel* action_result_ = nullptr;
  QPlainTextEdit* state_ = nullptr;
  SwipeIntervalEdits intervals_{1};  // seconds, and seconds with milliseconds
};

class DoorWorkModeSheet final : public QObject {
  Q_OBJECT
 public:
  DoorWorkModeSheet(TFDevSetup& control, QWidget* sheet);

  int32_t GatherMode() const;
  void ShowMode(int32_t word);
  CallResult LoadDoorWorkMode();
  CallResult SaveDoorWorkMode();

 private:
  TFDevSetup& control_;
  QRadioButton* radios_[13] = {};  // Radio1 .. Radio12
};

}  // namespace qv::controls
