// The font sheet tsFonts of the setup control: the device language (read and written with the
// sheet's steps, switched at once by ActChangLanguage) and the font library download
// (ActDownLoad), which runs on a worker thread of its own.
//
// The download: the action disables itself and the page control and starts one worker. The
// worker makes its own wrapper set, calls IDevControl.DownLoadFontLibrary, drops the set and
// hands its code to the UI thread by a queued call; it touches no widget. On the UI thread the
// code beeps and is shown ("字库下载失败" or "字库下载成功!"), and the page control and the
// action are enabled again. When the sheet goes away while a worker runs, the worker still
// finishes its call on its own connection; its report is dropped.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "controls/page_pattern.h"

class QAction;
class QLabel;

namespace qv::controls {

class SetupSheet;
// Builds tsFonts into the setup control's sheet and registers its DeviceLanguage steps.
void AttachFontsSheet(SetupSheet& sheet);

class FontsSheet final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSmallFont = 0;  // cbFontLib items: "小字库", "大字库"
  static constexpr int kBigFont = 1;

  // The sheet's table: cbLanguageID ("简体", "繁体", "英语") and cbFontLib; its read step
  // ReadDeviceLanguage and write step SetDeviceLanguage, neither reported.
  static PageSpec Page();

  // Builds the sheet's widgets and actions into `sheet` (a sheet of `pages`). `dev_id` gives the
  // control's Dev_id at the time of each call.
  FontsSheet(ControlFrame& control, PageControl& pages, QWidget* sheet, std::function<int32_t()> dev_id);
  ~FontsSheet() override;

  // The step bodies: the language into cbLanguageID; cbLanguageID (0 when none is chosen) to the
  // device.
  CallResult ReadLanguage();
  CallResult WriteLanguage();

  QAction* downloadAction() const { return act_download_; }
  QAction* changeLanguageAction() const { return act_change_language_; }
  bool downloading() const { return running_; }

  // Blocks until every font worker of the process has ended (its call returned and its
  // connection released); for hosts and tests that must not end while one runs.
  static void WaitForWorkers();

 signals:
  // The worker's code, on the UI thread, after its message was shown and all was enabled again.
  void DownloadReported(int code);

 private:
  struct Relay;
  void DownLoad();
  void ChangeLanguage();
  void Finish(int32_t code);

  ControlFrame& control_;
  PageControl& pages_;
  QWidget* sheet_;
  std::function<int32_t()> dev_id_;
  QAction* act_download_ = nullptr;
  QAction* act_change_language_ = nullptr;
  QLabel* animate_ = nullptr;
  bool running_ = false;
  std::shared_ptr<Relay> relay_;
};

}  // namespace qv::controls
