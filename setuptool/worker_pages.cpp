// The main window's pages that run a worker: "设备升级" (firmware upgrade) and "内部测试"
// (memory dump), and the busy entries: while a worker runs on an entry, every other operation on
// it is refused and the list cannot lose it.
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <utility>

#include "input_checks.h"
#include "main_window.h"
#include "text/text_file.h"
#include "workers.h"

namespace qv::setuptool {

// Waiting here, while the members still exist, matters because the handlers of finished workers
// use `workers_` and the widgets.
TFrmClockMain::~TFrmClockMain() { WaitForWorkers(); }

// The map is keyed by worker, so finding an entry means scanning its values.
bool TFrmClockMain::IsBusy(const DeviceItem* item) const {
  for (const auto& [worker, busy] : workers_)
    if (busy == item) return true;
  return false;
}

// Stops at the first busy entry and names only that one; an empty list is not refused.
bool TFrmClockMain::RefuseBusy(const std::vector<DeviceItem*>& items) {
  for (const DeviceItem* item : items) {
    if (!IsBusy(item)) continue;
    ShowStatus(QStringLiteral("设备[%1]正忙，请稍候！").arg(item->text(kColClockId)), 2);
    return true;
  }
  return false;
}

// Runs a nested event loop instead of blocking on the threads: the upgrade's progress call waits
// for this thread to answer, and the finished handlers also run here, so a plain wait could hang.
void TFrmClockMain::WaitForWorkers() {
  if (workers_.empty()) return;
  QEventLoop loop;
  waiting_for_workers_ = &loop;
  loop.exec();
  // The loop is a local, so the pointer is cleared before StartWorker's handler could use it after
  // its end.
  waiting_for_workers_ = nullptr;
}

// Registers the entry as busy, connects the clean-up and only then starts the thread, so even a
// worker that ends at once is cleaned up. `ended` runs on the window's thread, after success and
// failure alike.
void TFrmClockMain::StartWorker(QThread* worker, DeviceItem* item, std::function<void()> ended) {
  workers_[worker] = item;
  ui_->SetBusy(true);
  connect(worker, &QThread::finished, this, [this, worker, ended = std::move(ended)] {
    // The finished signal is sent from the thread just before it ends, so this waits for the real
    // end before the object is deleted.
    worker->wait();
    worker->deleteLater();
    // Removed before `ended` runs, so the entry is already free for the callback and the emptiness
    // test below counts only the others.
    workers_.erase(worker);
    ended();
    ui_->SetBusy(false);
    if (workers_.empty() && waiting_for_workers_) waiting_for_workers_->quit();
  });
  worker->start();
}

// ---- upgrade ------------------------------------------------------------------------------------

void TFrmClockMain::ChooseFirmwareFile() {
  const QString folder = QFileInfo(firmware_path->text().trimmed()).path();
  const QString file = ui_->OpenFileName(this, QString(), folder, QStringLiteral("*.dwn (*.dwn);;*.xdwn (*.xdwn)"));
  // A cancelled dialog gives an empty name and keeps the current path.
  if (!file.isEmpty()) firmware_path->setText(file);
}

// With a total of 400 and 100 done the bar shows 25. The answer goes back to the library and is
// always true, so the window never stops an upgrade.
bool TFrmClockMain::UpgradeProgress(int32_t total, int32_t done) {
  upgrade_progress->setRange(0, 100);
  upgrade_progress->setValue(ProgressPercent(total, done));
  return true;
}

void TFrmClockMain::StartUpgrade() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  const QString path = firmware_path->text().trimmed();
  if (path.isEmpty()) {
    ShowStatus(QStringLiteral("请选择升级文件！"), 1);
    return;
  }
  if (!text::FileExists(QFile::encodeName(path).toStdString())) {
    ShowStatus(QStringLiteral("文件不存在！"), 1);
    return;
  }
  // The path is remembered only once the file is known to exist.
  text::WriteIniText(ConfFile(), "CLOCK", "UPDATEFILE", path.toStdString());
  auto* worker = new TUpgradeThread(api_, item->info, path, this,
                                    [this](int32_t total, int32_t done) { return UpgradeProgress(total, done); });
  // The worker's copy takes over a link the entry still held.
  item->info.handle = 0;
  connect(worker, &TUpgradeThread::Status, this, [this](const QString& text, int kind) { ShowStatus(text, kind); });
  upgrade_button->setEnabled(false);
  // The button was disabled before the start, and the callback enables it again however the
  // upgrade ended.
  StartWorker(worker, item, [this] { upgrade_button->setEnabled(true); });
}

// ---- memory dump --------------------------------------------------------------------------------

void TFrmClockMain::StartDump() {
  DeviceItem* item = GetSelectedDevice();
  if (!item) return;
  const auto start = ParseHexAddress(dump_start->text());
  const auto end = ParseHexAddress(dump_end->text());
  // Addresses that are not hexadecimal end the dump before it starts.
  if (!start || !end) return;
  // Equal addresses are refused too, so a plan covers at least one byte: 100 to 101 reads one.
  if (*end <= *start) {
    ui_->MessageBox(this, QStringLiteral("结束地址必须大于开始地址"), windowTitle(), controls::MsgIcon::kWarning);
    return;
  }
  // Text that is not a number gives 256, while a number outside 1 to 595 is refused below rather
  // than adjusted.
  const int chunk = NumberOr(dump_chunk->text(), kDefaultDumpChunk);
  if (chunk < 1 || chunk > kMaxDumpChunk) {
    ui_->MessageBox(this, QStringLiteral("每包大小须为1到%1字节").arg(kMaxDumpChunk), windowTitle(),
                    controls::MsgIcon::kWarning);
    return;
  }
  // The file stays empty unless saving is ticked and a path is typed; the dump then goes to the
  // memo only.
  DumpPlan plan{*start, *end, chunk, {}};
  if (dump_save->isChecked() && !dump_path->text().trimmed().isEmpty())
    plan.file = QFile::encodeName(dump_path->text().trimmed()).toStdString();

  auto* worker = new TReadFlash(api_, item->info, std::move(plan));
  // Started comes only after the link is open, so a failed connection leaves the previous dump in
  // the memo.
  connect(worker, &TReadFlash::Started, this, [this] {
    dump_progress->setRange(1, 100);
    dump_progress->setValue(1);
    dump_memo->clear();
  });
  connect(worker, &TReadFlash::Lines, this, [this](const QStringList& lines) {
    for (const QString& line : lines) dump_memo->appendPlainText(line);
  });
  connect(worker, &TReadFlash::Percent, this, [this](int percent) {
    dump_progress->setValue(percent);
    dump_percent->setText(QStringLiteral("完成百分比: %1% .").arg(percent));
  });
  connect(worker, &TReadFlash::Status, this, [this](const QString& text, int kind) { ShowStatus(text, kind); });
  dump_button->setEnabled(false);
  StartWorker(worker, item, [this] { dump_button->setEnabled(true); });
}

}  // namespace qv::setuptool
