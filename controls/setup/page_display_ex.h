// The extended display sheet tsDisplaySetupEx of the setup control: month, weekday and AM/PM
// names, the scheduling texts with their key control word and the current scheduling, the
// card-result texts and their display mode, the four LOGO icons with their editor, and (device
// version 4.12 and later, by the step table's gate) the power-on and login texts.
//
// Texts exchanged with the device go through the device-text conversion (traditional characters
// under the traditional-text setting), except the weekday and AM/PM names. Name lists are one
// name a line in their memo and CR-separated on the device.
//
// Icons: a size read from a device that is odd or above 256 bytes (wider than the 128-column
// grid) counts as a failed read of that icon (code -1); an icon whose read failed, or that was
// never read, is not written. Each written icon goes only when its bytes differ from those last
// read or written.
//
// Power-on texts are remembered trimmed, so a write sends them even when nothing changed.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "controls/control_frame.h"
#include "controls/device_server.h"
#include "setup/logo_editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace qv::controls {

class SetupSheet;
class SettingCache;

// A text split into lines as a line list reads it: at CR LF, CR or LF; a break at the very end
// makes no empty last line.
QStringList SplitTextLines(const QString& text);

// Builds tsDisplaySetupEx into the setup control's sheet and registers its steps.
void AttachDisplayExSheet(SetupSheet& sheet);

class DisplayExSheet final : public QObject {
  Q_OBJECT
 public:
  // Name-list kinds on the device.
  static constexpr int32_t kMonths = 1;
  static constexpr int32_t kWeekdays = 2;
  static constexpr int32_t kAmPm = 3;
  static constexpr int32_t kSchedulingKeysOff = 0x80;

  DisplayExSheet(ControlFrame& control, SettingCache& cache, QWidget* sheet, std::function<int32_t()> dev_id);

  // The step bodies.
  CallResult ReadNames(int32_t kind);
  CallResult WriteNames(int32_t kind);
  CallResult ReadScheduling();
  CallResult WriteScheduling();
  CallResult ReadCardResults();
  CallResult WriteCardResults();
  CallResult ReadCardResultMode();
  CallResult WriteCardResultMode();
  CallResult ReadIcons();
  CallResult WriteIcons();
  CallResult ReadPowerOn();
  CallResult WritePowerOn();
  CallResult ReadLogin();
  CallResult WriteLogin();

  // The icons (the editor's and the steps' state) and whether each was read successfully.
  std::array<IconGrid, kIconCount>& icons() { return icons_; }
  bool IconRead(int index) const { return icon_read_[static_cast<size_t>(index)]; }
  LogoEditor* logoEditor() const { return logo_; }
  QTabWidget* innerPages() const { return inner_; }

  // The names of the card-result, power-on and card-result-mode widgets, in their order.
  static const std::array<const char*, 8>& CardResultEdits();
  static const std::array<const char*, 5>& PowerOnEdits();

 private:
  QPlainTextEdit* NamesMemo(int32_t kind) const;
  QString NamesKey(int32_t kind) const;
  void RebuildSchedulingNow();

  ControlFrame& control_;
  SettingCache& cache_;
  QWidget* sheet_;
  std::function<int32_t()> dev_id_;
  QTabWidget* inner_ = nullptr;
  LogoEditor* logo_ = nullptr;
  std::array<IconGrid, kIconCount> icons_{};
  std::array<bool, kIconCount> icon_read_{};
};

}  // namespace qv::controls
