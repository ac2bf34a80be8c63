/*
 * Runs the font page: it reads and sets the device language, and downloads a font library on a
 * background thread so the window keeps responding. DownLoad checks the file, locks the pages and
 * starts a detached worker with its own server wrappers; the worker posts its result back through
 * a shared Relay, and Finish unlocks the pages on the sheet's thread. The Relay lets the sheet be
 * destroyed while a worker still runs. A process-wide counter of workers lets WaitForWorkers hold
 * until the threads are through with their wrappers.
 */
#include "setup/page_fonts.h"

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/font_file.h"
#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

const QString kLanguage = QStringLiteral("cbLanguageID");
const QString kFontLib = QStringLiteral("cbFontLib");

// The font workers still running in the process.
std::mutex g_workers_mutex;
std::condition_variable g_workers_done;
// Guarded by g_workers_mutex. It is raised before a thread starts and lowered as that thread's
// last step.
int g_workers = 0;

QToolButton* ActionButton(QAction* action, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // The button takes its text and enabled state from the action, so disabling act_download_ during
  // a download also greys its button.
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(96);
  return button;
}

// Why the file cannot be a font library (empty when it can be). A file that cannot be read here
// is left to the server, which reports it.
QString FontFileProblemText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Only the head is loaded, however large the library is; the length goes to the check separately
  // from file.size().
  const QByteArray head = file.read(static_cast<qint64>(kFontFileHeadBytes));
  const FontFileCheck check =
      CheckFontFile(std::string_view(head.constData(), static_cast<size_t>(head.size())), static_cast<uintmax_t>(file.size()));
  switch (check.problem) {
    case FontFileProblem::kNone: return {};
    case FontFileProblem::kEmpty: return QStringLiteral("字库文件%1是空文件,未下载.").arg(path);
    case FontFileProblem::kNotWholeCharacters:
      return QStringLiteral("文件%1不是字库文件(长度不是32字节点阵字符的整数倍),未下载.").arg(path);
    case FontFileProblem::kOtherKind:
      // Both values are filled in by one arg() call, so a "%2" inside the path isn't taken for the
      // second placeholder. The kind is copied with its length, as a string view needn't end in a
      // zero.
      return QStringLiteral("文件%1是%2文件,不是字库文件,未下载.")
          .arg(path, QString::fromLatin1(check.other_kind.data(), static_cast<qsizetype>(check.other_kind.size())));
  }
  return {};
}

}  // namespace

// The worker's way back: the sheet while it lives, nothing once it is gone. A worker posts its
// report under the lock, so the sheet cannot be half destroyed while the call is posted; a report
// posted but not yet run dies with the sheet.
struct FontsSheet::Relay {
  // Guards target, which the sheet's destructor clears while a worker may be about to use it.
  std::mutex mutex;
  FontsSheet* target = nullptr;
};

PageSpec FontsSheet::Page() {
  PageSpec page;
  page.sheet = QStringLiteral("tsFonts");
  page.caption = QStringLiteral("字库管理");
  // The order counts: the constructor puts the action and button name of the same position beside
  // each widget. The pick numbers are the values read and sent.
  page.widgets = {
      WidgetSpec(kLanguage, WidgetKind::kComboIndex, QStringLiteral("设备语言:"))
          .Picks({{0, QStringLiteral("简体")}, {1, QStringLiteral("繁体")}, {2, QStringLiteral("英语")}}),
      WidgetSpec(kFontLib, WidgetKind::kComboIndex, QStringLiteral("字库类型:"))
          .Picks({{0, QStringLiteral("小字库")}, {1, QStringLiteral("大字库")}}),
  };
  page.read_steps = {StepSpec(QStringLiteral("ReadDeviceLanguage"), QString()).NotReported()};
  page.write_steps = {StepSpec(QStringLiteral("SetDeviceLanguage"), QString()).NotReported()};
  return page;
}

FontsSheet::FontsSheet(ControlFrame& control, PageControl& pages, QWidget* sheet, std::function<int32_t()> dev_id)
    : QObject(sheet), control_(control), pages_(pages), sheet_(sheet), dev_id_(std::move(dev_id)),
      relay_(std::make_shared<Relay>()) {
  relay_->target = this;
  const PageSpec page = Page();
  act_download_ = MakeAction(sheet, QStringLiteral("ActDownLoad"), QStringLiteral("下载字库"), [this] { DownLoad(); });
  act_change_language_ =
      MakeAction(sheet, QStringLiteral("ActChangLanguage"), QStringLiteral("切换简繁体"), [this] { ChangeLanguage(); });

  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  // Indexed by row in step with page.widgets, so another widget there needs an entry in both
  // arrays.
  QAction* row_actions[] = {act_change_language_, act_download_};
  const QString button_names[] = {QStringLiteral("btnChangLanguage"), QStringLiteral("btnDownLoad")};
  int row = 0;
  for (const WidgetSpec& spec : page.widgets) {
    QWidget* w = MakeWidget(spec, sheet);
    auto* label = new QLabel(spec.label, sheet);
    label->setObjectName(QStringLiteral("lbl") + spec.name);
    label->setBuddy(w);
    grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(w, row, 1);
    grid->addWidget(ActionButton(row_actions[row], button_names[row], sheet), row, 2);
    ++row;
  }
  SetWidgetValue(FindWidget(sheet, kFontLib), WidgetKind::kComboIndex, kBigFont);
  animate_ = new QLabel(QStringLiteral("正在下载字库，请稍候..."), sheet);
  animate_->setObjectName(QStringLiteral("Animate"));
  animate_->hide();
  grid->addWidget(animate_, row++, 0, 1, 3);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
}

FontsSheet::~FontsSheet() {
  // Waits for a worker that is just posting its report. One that finishes later finds a null
  // target and posts nothing.
  std::lock_guard<std::mutex> lock(relay_->mutex);
  relay_->target = nullptr;
}

CallResult FontsSheet::ReadLanguage() {
  int32_t language = 0;
  const CallResult call = control_.server().Dev.ReadDeviceLanguage(dev_id_(), language);
  if (call.ok()) {
    FillGuard filling(sheet_);
    SetWidgetValue(FindWidget(sheet_, kLanguage), WidgetKind::kComboIndex, language);
  }
  return call;
}

CallResult FontsSheet::WriteLanguage() {
  QWidget* combo = FindWidget(sheet_, kLanguage);
  int32_t language = WidgetValue(combo, WidgetKind::kComboIndex).toInt();
  // Nothing chosen is written as 0, and the combo is set to match, so the page shows what was
  // sent.
  if (language < 0) {
    FillGuard filling(sheet_);
    SetWidgetValue(combo, WidgetKind::kComboIndex, 0);
    language = 0;
  }
  return control_.server().Dev.SetDeviceLanguage(dev_id_(), language);
}

void FontsSheet::ChangeLanguage() {
  IUiServices& ui = control_.ui();
  const int32_t dev = dev_id_();
  // A failed connection test ends here, before the change command is sent.
  if (BeepResult(ui, StepCode(control_.server().Dev.TestConnect(dev), -1)) != 0) return;
  // An empty choice counts as 0 here too, but the combo is left as it is.
  const int32_t language = std::max(0, WidgetValue(FindWidget(sheet_, kLanguage), WidgetKind::kComboIndex).toInt());
  BeepResult(ui, StepCode(control_.server().Dev.ChangeDeviceLanguage(dev, language), -1));
}

void FontsSheet::DownLoad() {
  if (running_) return;
  // No item chosen counts as the default, the big library.
  const bool big = WidgetValue(FindWidget(sheet_, kFontLib), WidgetKind::kComboIndex).toInt() != kSmallFont;
  // The default file is used when it exists; otherwise the user is asked, and cancelling ends the
  // download before anything is locked.
  QString file = FontFilePath(control_.context(), big);
  if (!text::FileExists(file.toStdString())) {
    file = control_.ui().OpenFileName(&control_, QString(), CurrentFolder(control_.context()),
                                      QStringLiteral("字库文件 (*.bin *.fon);;所有文件 (*)"));
    if (file.isEmpty()) return;
  }
  if (const QString problem = FontFileProblemText(file); !problem.isEmpty()) {
    ShowMsg(control_.ui(), problem, QStringLiteral("ERR"));
    return;
  }
  // Device id and kind are settled here and copied into the thread, which must not touch the sheet
  // or its widgets. The kind sent is the item value plus 1.
  const int32_t dev = dev_id_();
  const int32_t kind = big ? kBigFont + 1 : kSmallFont + 1;

  running_ = true;
  animate_->show();
  pages_.setEnabled(false);
  act_download_->setEnabled(false);
  {
    // Counted before the thread exists; counting inside it would let WaitForWorkers see 0 and
    // return while the thread is just starting.
    std::lock_guard<std::mutex> lock(g_workers_mutex);
    ++g_workers;
  }
  // The set connects on its first call, inside the worker.
  std::thread([relay = relay_, own = control_.MakeWorkerWrappers(), dev, kind, file]() mutable {
    const int32_t code = StepCode(own->Dev.DownLoadFontLibrary(dev, kind, file), -1);
    // Captures would otherwise live until after the count is lowered. Releasing the wrappers by
    // hand means they are gone once WaitForWorkers returns.
    own.reset();
    {
      std::lock_guard<std::mutex> lock(relay->mutex);
      if (FontsSheet* target = relay->target)
        QMetaObject::invokeMethod(target, [target, code] { target->Finish(code); }, Qt::QueuedConnection);
    }
    relay.reset();
    std::lock_guard<std::mutex> lock(g_workers_mutex);
    --g_workers;
    g_workers_done.notify_all();
  }).detach();
}

// Runs on the sheet's thread through the queued call. running_ stays true while the message is up,
// so DownLoad can't start again, and is cleared before the signal, so a receiver may start the
// next download.
void FontsSheet::Finish(int32_t code) {
  IUiServices& ui = control_.ui();
  BeepResult(ui, code);
  if (code != 0)
    ui.MessageBox(nullptr, QStringLiteral("字库下载失败"), QStringLiteral("通知"), MsgIcon::kNone);
  else
    ShowMsg(ui, QStringLiteral("字库下载成功!"), QStringLiteral("OK"));
  animate_->hide();
  pages_.setEnabled(true);
  act_download_->setEnabled(true);
  running_ = false;
  emit DownloadReported(code);
}

void AttachFontsSheet(SetupSheet& setup) {
  TFDevSetup& control = setup.control();
  // The lambda refers to the control itself, not to the local reference, and asks for the device
  // id at each use.
  auto* fonts = new FontsSheet(control, *control.pages(), setup.sheet(), [&control] { return control.devId(); });
  setup.RegisterRead(QStringLiteral("DeviceLanguage"), [fonts] { return fonts->ReadLanguage(); });
  setup.RegisterWrite(QStringLiteral("DeviceLanguage"), [fonts] { return fonts->WriteLanguage(); });
}

void FontsSheet::WaitForWorkers() {
  std::unique_lock<std::mutex> lock(g_workers_mutex);
  // Returns at once when no worker runs. It waits for the threads only; a report they posted still
  // needs the event loop to reach Finish.
  g_workers_done.wait(lock, [] { return g_workers == 0; });
}

}  // namespace qv::controls
