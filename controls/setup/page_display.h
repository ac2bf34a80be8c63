// The display sheet tsDisplaySetup of the setup control: the three display screens of a device
// (1 power-on, 2 standby, 3 swipe; the list LBdispRow), the designer PanelDisplay1 that edits the
// four lines of the screen chosen in the list, and the live preview drawn by the renderer.
//
// A screen travels as one text: its four lines, each followed by CR LF CR LF. Read back it is cut
// into text lines L0, L1, ...: line 1 = L0, line 2 = L1 L2, line 3 = L3 L4, line 4 = L5 L6 (a
// missing text line counts as empty). Texts go through the device-text conversion both ways.
//
// The preview timer (500 ms, off at creation) calls Tick with the UI services' clock: when the
// list still selects the screen the designer shows, the designer's lines are copied into that
// screen; otherwise the designer is cleared and loaded with the selected screen (the shown screen
// -1 makes the next tick reload). Then the renderer draws the four lines. Reading the screens
// starts the timer, writing them stops it, a click in the list restarts it.
//
// One screen goes to and comes from a file of exactly four GBK lines (ActExportScreen,
// ActImportScreen); an import of another line count shows "显示文件格式不正确!" and changes nothing.
#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/device_server.h"

class QAction;
class QLabel;
class QListWidget;
class QTimer;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
class TPanelDisplay;
class TExecuteView;
// Builds tsDisplaySetup into the setup control's sheet and registers its steps.
void AttachDisplaySheet(SetupSheet& sheet);

// The sheet's state object is named "DisplayPage"; its property "ticks" counts the preview ticks
// run, and setting it runs that many more at once (hosts and scripts that step the preview
// without waiting for the timer).
class DisplaySheet final : public QObject {
  Q_OBJECT
  Q_PROPERTY(int ticks READ ticks WRITE RunTicks)
 public:
  static constexpr int kScreens = 3;
  static constexpr int kLines = 4;
  static constexpr int kTickMs = 500;

  DisplaySheet(TFDevSetup& control, QWidget* sheet);
  ~DisplaySheet() override;

  // The step bodies.
  CallResult ReadScreens();
  CallResult WriteScreens();

  // One preview tick at the UI services' time.
  void Tick();
  int ticks() const { return ticks_; }
  void RunTicks(int count);
  // The screen files.
  void ExportScreen();
  void ImportScreen();
  // A screen file's four lines; none for a file that cannot be read or holds another count.
  static std::optional<std::array<QString, kLines>> ReadScreenFile(const std::string& path);
  // The control's handlers of the designer's delete action and device tool button.
  void PanelDisplay1ActDelExecute();
  void PanelDisplay1btnDeviceClick();
  // Frees the renderer (the control's destruction); the preview stops.
  void FreeRenderer();

  // Line 0-3 of screen 0-2.
  QString ScreenLine(int screen, int line) const;
  void SetScreenLine(int screen, int line, const QString& text);
  // The screen the designer shows, -1 when the next tick reloads it.
  int ShownScreen() const { return shown_; }
  // The screen text as the device gets it.
  QString ScreenText(int screen) const;
  // Splits a screen text into the four lines.
  static std::array<QString, kLines> ScreenLines(const QString& text);

  TPanelDisplay* designer() const { return designer_; }
  TExecuteView* renderer() const { return renderer_.get(); }
  QListWidget* screenList() const { return list_; }
  QTimer* timer() const { return timer_; }
  QLabel* preview() const { return preview_; }
  QAction* exportAction() const { return act_export_; }
  QAction* importAction() const { return act_import_; }

 private:
  // The screen the file actions work on: the one shown, else the one selected.
  int FileScreen() const;

  TFDevSetup& control_;
  QWidget* sheet_;
  std::array<std::array<QString, kLines>, kScreens> lines_{};
  int shown_ = 0;
  int ticks_ = 0;
  TPanelDisplay* designer_ = nullptr;
  std::unique_ptr<TExecuteView> renderer_;
  QListWidget* list_ = nullptr;
  QTimer* timer_ = nullptr;
  QLabel* preview_ = nullptr;
  QAction* act_export_ = nullptr;
  QAction* act_import_ = nullptr;
};

}  // namespace qv::controls
