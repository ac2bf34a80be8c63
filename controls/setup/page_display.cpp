/*
 * Edits the three display screens of a terminal, four text lines each, with a live preview. The
 * lines_ array holds all the screens, while the designer holds only the one that shown_ names. A
 * timer tick joins them: it either copies the designer's lines back into lines_ or, when another
 * screen is selected, loads that screen into the designer, and then draws the preview. Code that
 * replaces lines_ therefore stops the timer first and sets shown_ to -1 afterwards, or the next
 * tick would overwrite the new lines with the designer's old ones. Reading and writing go through
 * the setting cache, so unchanged screens are not sent again.
 */
#include "setup/page_display.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/execute_view.h"
#include "setup/fdevsetup.h"
#include "setup/page_display_ex.h"
#include "setup/panel_display.h"
#include "setup/setup_pages.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

// Each screen line is followed by an empty one in the device text; ScreenLines depends on this
// spacing when it joins the lines in pairs.
const QString kLineEnd = QStringLiteral("\r\n\r\n");
const QString kScreenFilter = QStringLiteral("配置文件 (*.ini);;所有文件 (*)");

// The button takes its text and enabled state from the action and triggers it when clicked, so it
// needs no handler of its own.
QToolButton* ActionButton(QAction* action, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(96);
  return button;
}

// The fixed picture the preview draws for an icon token: a small framed "LOGO" mark.
QImage PreviewLogo() {
  QImage logo(16, 16, QImage::Format_RGB32);
  logo.fill(Qt::white);
  // One pass draws the four border sides and both diagonals of the square.
  for (int i = 0; i < 16; ++i) {
    logo.setPixel(i, 0, qRgb(0, 0, 0));
    logo.setPixel(i, 15, qRgb(0, 0, 0));
    logo.setPixel(0, i, qRgb(0, 0, 0));
    logo.setPixel(15, i, qRgb(0, 0, 0));
    logo.setPixel(i, i, qRgb(0, 0, 0));
    logo.setPixel(15 - i, i, qRgb(0, 0, 0));
  }
  return logo;
}

}  // namespace

// Undoes ScreenText: lines A, B, C, D arrive as A, empty, B, empty, C, empty, D, so each later
// pair joins an empty line with a real one. Should the spacer hold text, it is kept in front of
// the line after it.
std::array<QString, DisplaySheet::kLines> DisplaySheet::ScreenLines(const QString& text) {
  const QStringList l = SplitTextLines(text);
  // Indexes past the end read as empty, so a short or empty text still gives four lines.
  auto at = [&l](qsizetype i) { return i < l.size() ? l[i] : QString(); };
  return {at(0), at(1) + at(2), at(3) + at(4), at(5) + at(6)};
}

// Builds the sheet but does not start the timer; the first tick comes after a read, an import or a
// click in the list. The renderer gets its logo before the first preview picture is taken from it.
DisplaySheet::DisplaySheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  setObjectName(QStringLiteral("DisplayPage"));
  // The renderer and its picture, the designer with its preset from the current folder.
  renderer_ = std::make_unique<TExecuteView>();
  renderer_->SetLogoImage(PreviewLogo());
  designer_ = new TPanelDisplay(sheet);
  designer_->setObjectName(QStringLiteral("PanelDisplay1"));
  designer_->InitDesigner(CurrentFolder(control_.context()));
  designer_->ResetEditors();
  designer_->BuildTokenTable();

  list_ = new QListWidget(sheet);
  list_->setObjectName(QStringLiteral("LBdispRow"));
  list_->addItems({QStringLiteral("1、开机显示屏"), QStringLiteral("2、待机显示屏"), QStringLiteral("3、刷卡显示屏")});
  list_->setCurrentRow(0);
  list_->setFixedWidth(150);
  // Makes the list just high enough for its three rows plus the frame.
  list_->setFixedHeight(list_->sizeHintForRow(0) * kScreens + 2 * list_->frameWidth() + 4);

  preview_ = new QLabel(sheet);
  preview_->setObjectName(QStringLiteral("imgPreview"));
  preview_->setFixedSize(TExecuteView::kWidth, TExecuteView::kHeight);
  preview_->setPixmap(QPixmap::fromImage(renderer_->PreviewImage()));

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(kTickMs);
  ConnectHandler(timer_, &QTimer::timeout, this, QStringLiteral("Timer1Timer"), [this] { Tick(); });
  // A click only restarts the timer. The change of screen itself happens in the next Tick, which
  // compares the list row with shown_.
  ConnectHandler(list_, &QListWidget::itemClicked, this, QStringLiteral("LBdispRowClick"), [this] { timer_->start(); });

  act_export_ = MakeAction(sheet, QStringLiteral("ActExportScreen"), QStringLiteral("导出一屏设置"),
                           [this] { ExportScreen(); });
  act_import_ = MakeAction(sheet, QStringLiteral("ActImportScreen"), QStringLiteral("导入一屏设置"),
                           [this] { ImportScreen(); });

  // The control's own handlers take the place of the designer's for its delete action and its
  // device tool button.
  QObject::disconnect(designer_->ActDel(), &QAction::triggered, designer_, nullptr);
  ConnectHandler(designer_->ActDel(), &QAction::triggered, this, QStringLiteral("PanelDisplay1ActDelExecute"),
                 [this] { PanelDisplay1ActDelExecute(); });
  if (QPushButton* device = designer_->btnDevice()) {
    QObject::disconnect(device, &QPushButton::clicked, designer_, nullptr);
    ConnectHandler(device, &QPushButton::clicked, this, QStringLiteral("PanelDisplay1btnDeviceClick"),
                   [this] { PanelDisplay1btnDeviceClick(); });
  }

  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(designer_);
  auto* bottom = new QHBoxLayout;
  auto* screens = new QVBoxLayout;
  screens->addWidget(new QLabel(QStringLiteral("显示屏:"), sheet));
  screens->addWidget(list_);
  screens->addWidget(ActionButton(act_export_, QStringLiteral("btnExportScreen"), sheet));
  screens->addWidget(ActionButton(act_import_, QStringLiteral("btnImportScreen"), sheet));
  screens->addStretch(1);
  bottom->addLayout(screens);
  auto* look = new QVBoxLayout;
  look->addWidget(new QLabel(QStringLiteral("预览:"), sheet));
  look->addWidget(preview_);
  look->addStretch(1);
  bottom->addLayout(look);
  bottom->addStretch(1);
  layout->addLayout(bottom);
  layout->addStretch(1);
}

// Defined here because deleting the renderer needs the complete TExecuteView type.
DisplaySheet::~DisplaySheet() = default;

// An index out of range reads as an empty line, and SetScreenLine ignores one, so callers need no
// check of their own.
QString DisplaySheet::ScreenLine(int screen, int line) const {
  if (screen < 0 || screen >= kScreens || line < 0 || line >= kLines) return {};
  return lines_[static_cast<size_t>(screen)][static_cast<size_t>(line)];
}

void DisplaySheet::SetScreenLine(int screen, int line, const QString& text) {
  if (screen < 0 || screen >= kScreens || line < 0 || line >= kLines) return;
  lines_[static_cast<size_t>(screen)][static_cast<size_t>(line)] = text;
}

// Builds the text in exactly the form that is sent and compared with the cache.
QString DisplaySheet::ScreenText(int screen) const {
  QString text;
  for (int i = 0; i < kLines; ++i) text += ScreenLine(screen, i) + kLineEnd;
  return text;
}

// Reads every screen even if one fails; the code of the last failure is returned. The pages are
// disabled and the timer is stopped meanwhile, so that no edit or tick changes lines_ during the
// read.
CallResult DisplaySheet::ReadScreens() {
  IUiServices& ui = control_.ui();
  timer_->stop();
  control_.pages()->setEnabled(false);
  ui.Pause(10);
  if (list_->currentRow() != 1 && list_->currentRow() != 2) list_->setCurrentRow(0);
  CallResult result = CallResult::Code(0);
  for (int s = 0; s < kScreens; ++s) {
    auto& screen = lines_[static_cast<size_t>(s)];
    // Cleared before the call, so a screen that fails to read ends up empty and does not show
    // older lines.
    screen.fill(QString());
    QString text;
    // The device counts screens from 1, while lines_ and the cache keys count from 0: DisplayInfo0
    // belongs to device screen 1.
    const CallResult call = control_.server().Display.ReadDisplaySetup(control_.devId(), s + 1, text);
    if (!call.ok()) {
      result = call;
      continue;
    }
    text = FromDeviceText(text);
    control_.cache().Remember(QStringLiteral("DisplayInfo%1").arg(s), text);
    screen = ScreenLines(text);
  }
  // Names no screen as loaded, so the next tick fills the designer from the lines just read.
  shown_ = -1;
  control_.pages()->setEnabled(true);
  if (renderer_) timer_->start();
  ui.Pause(10);
  return result;
}

// Unlike the read, this stops at the first failure. Screens sent before it are already in the
// cache, so a repeated write skips them if they have not changed and goes on with the failed one.
CallResult DisplaySheet::WriteScreens() {
  timer_->stop();
  control_.ui().Pause(100);
  for (int s = 0; s < kScreens; ++s) {
    const QString text = ScreenText(s);
    const QString key = QStringLiteral("DisplayInfo%1").arg(s);
    if (control_.cache().IsUnchanged(key, text)) continue;
    const CallResult call = control_.server().Display.SetDisplaySetup(control_.devId(), s + 1, ToDeviceText(text));
    if (!call.ok()) return call;
    // Remembered only after a good call; otherwise a failed screen would count as unchanged the
    // next time.
    control_.cache().Remember(key, text);
  }
  return CallResult::Code(0);
}

// Stops the timer on entry and starts it again at the end, so the interval runs from the end of
// one tick and ticks do not pile up. Once the renderer is gone it returns early and the timer
// stays stopped.
void DisplaySheet::Tick() {
  timer_->stop();
  if (!renderer_) return;
  int selected = list_->currentRow();
  if (selected < 0 || selected >= kScreens) {
    list_->setCurrentRow(0);
    selected = 0;
  }
  // Same screen as before: the designer is the newer side and its lines are stored. Otherwise
  // lines_ is the newer side; with shown_ 0 and row 2 clicked, the designer is emptied and gets
  // the lines of index 2. Designer lines count from 1.
  if (selected == shown_) {
    for (int i = 0; i < kLines; ++i) lines_[static_cast<size_t>(shown_)][static_cast<size_t>(i)] = designer_->GetLineText(i + 1);
  } else {
    shown_ = selected;
    designer_->ClearItems();
    for (int i = 0; i < kLines; ++i) designer_->SetLineText(i + 1, lines_[static_cast<size_t>(shown_)][static_cast<size_t>(i)]);
  }
  // Read back from the designer in both cases, so the preview draws what the designer really
  // holds.
  std::array<QString, kLines> shown;
  for (int i = 0; i < kLines; ++i) shown[static_cast<size_t>(i)] = designer_->GetLineText(i + 1);
  renderer_->Tick(control_.ui().Now(), shown, control_.devId());
  preview_->setPixmap(QPixmap::fromImage(renderer_->PreviewImage()));
  ++ticks_;
  timer_->start();
}

// Runs the ticks directly, one after the other, without waiting for the timer interval.
void DisplaySheet::RunTicks(int count) {
  for (int i = 0; i < count; ++i) Tick();
}

// Prefers the screen the designer holds, which can differ from the list row until the next tick.
// With shown_ at -1 the row decides, and a row of -1, no selection, becomes screen 0.
int DisplaySheet::FileScreen() const {
  if (shown_ >= 0 && shown_ < kScreens) return shown_;
  return std::clamp(list_->currentRow(), 0, kScreens - 1);
}

// Suggests the caption of the selected row as the file name. An empty answer means the dialog was
// cancelled, and .ini is added only to a name that has no suffix.
void DisplaySheet::ExportScreen() {
  const QListWidgetItem* row = list_->currentItem();
  const QString folder = CurrentFolder(control_.context()) + (row ? row->text() : QString());
  QString file = control_.ui().SaveFileName(&control_, QString(), folder, kScreenFilter);
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".ini");
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back(ScreenLine(FileScreen(), i).toStdString());
  if (!text::WriteGbkLines(file.toStdString(), lines))
    ShowMsg(control_.ui(), QStringLiteral("文件写入失败!"), QStringLiteral("ERR"));
}

// Accepts only a file of exactly four lines; an unreadable file and a wrong line count both give
// nullopt, so the caller shows one message for both.
std::optional<std::array<QString, DisplaySheet::kLines>> DisplaySheet::ReadScreenFile(const std::string& path) {
  const auto lines = text::ReadGbkLines(path);
  if (!lines || lines->size() != static_cast<size_t>(kLines)) return std::nullopt;
  std::array<QString, kLines> screen;
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = QString::fromStdString((*lines)[i]);
  return screen;
}

void DisplaySheet::ImportScreen() {
  const QString file = control_.ui().OpenFileName(&control_, QString(), CurrentFolder(control_.context()), kScreenFilter);
  if (file.isEmpty()) return;
  // Stopped before lines_ changes, so that no tick can store the designer's lines over the
  // imported ones.
  timer_->stop();
  if (const auto lines = ReadScreenFile(file.toStdString())) {
    // Must be asked before shown_ is reset below, since it goes by shown_ first.
    const int screen = FileScreen();
    for (int i = 0; i < kLines; ++i) SetScreenLine(screen, i, (*lines)[static_cast<size_t>(i)]);
    shown_ = -1;
  } else {
    ShowMsg(control_.ui(), QStringLiteral("显示文件格式不正确!"), QStringLiteral("ERR"));
  }
  if (renderer_) timer_->start();
}

void DisplaySheet::PanelDisplay1ActDelExecute() { designer_->DeleteSelected(); }
void DisplaySheet::PanelDisplay1btnDeviceClick() { designer_->DeviceToolClicked(); }

// Ends the preview for good: the timer is stopped before the renderer goes, and the checks on
// renderer_ elsewhere keep later reads and imports from starting it again.
void DisplaySheet::FreeRenderer() {
  timer_->stop();
  renderer_.reset();
}

// The sheet widget owns the DisplaySheet, so the callbacks hold only a plain pointer. The renderer
// is released early, when the setup sheet reports its destruction.
void AttachDisplaySheet(SetupSheet& setup) {
  auto* sheet = new DisplaySheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("DisplayScreens"), [sheet] { return sheet->ReadScreens(); });
  setup.RegisterWrite(QStringLiteral("DisplayScreens"), [sheet] { return sheet->WriteScreens(); });
  // Page 0 of a consumption terminal reads the text of screen 1 and keeps nothing of it.
  TFDevSetup& control = setup.control();
  setup.RegisterRead(QStringLiteral("DisplayScreenOne"), [&control] {
    QString text;
    return control.server().Display.ReadDisplaySetup(control.devId(), 1, text);
  });
  setup.OnDestroy([sheet] { sheet->FreeRenderer(); });
}

}  // namespace qv::controls
