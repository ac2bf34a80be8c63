// The UI services' event loop and clock: the Qt implementation lets posted events through, the
// scripted one hands each ProcessEvents to the test and keeps a clock that only the test moves.
// The Qt save dialogs: the one for a file that is appended to asks nothing about an existing file;
// Qt's own texts are Chinese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

#include "uiservices/ui_services.h"
#include "scriptedui/scripted_ui_services.h"
#include "uiservices/removable_media.h"

namespace qv::controls {
namespace {

// A record loop as the management controls run them: one short pause and one ProcessEvents per
// record; it ends when the stop action has disabled itself or the control is gone.
int RunRecords(IUiServices& ui, QPointer<QWidget> control, QAction& stop, int records) {
  int done = 0;
  while (done < records) {
    ui.Pause(1);
    ui.ProcessEvents();
    if (!control || !stop.isEnabled()) break;
    ++done;
  }
  return done;
}

TEST(ScriptedUiServices, ProcessEventsHookStopsOrClosesMidLoop) {
  enum class Act { kNone, kStop, kClose };
  struct Row {
    const char* name;
    Act act;
    int at_call;
    int done;  // records the loop finished
  };
  const Row rows[] = {
      {"no hook action", Act::kNone, 0, 10},
      {"stop pressed during the third record", Act::kStop, 3, 2},
      {"control closed during the first record", Act::kClose, 1, 0},
      {"stop pressed during the last record", Act::kStop, 10, 9},
  };
  for (const Row& r : rows) {
    sim::ScriptedUiServices scripted;
    auto* control = new QWidget;
    QPointer<QWidget> alive(control);
    auto* start = new QAction(QStringLiteral("开始下载"), control);
    auto* stop = new QAction(QStringLiteral("停止下载"), control);
    start->setEnabled(false);
    QObject::connect(stop, &QAction::triggered, control, [&] {
      start->setEnabled(true);
      stop->setEnabled(false);
    });
    std::vector<int> calls;
    scripted.SetProcessEventsHook([&](int call) {
      calls.push_back(call);
      if (call != r.at_call) return;
      if (r.act == Act::kStop) stop->trigger();
      if (r.act == Act::kClose) delete control;
    });
    const int done = RunRecords(scripted, alive, *stop, 10);
    EXPECT_EQ(done, r.done) << r.name;
    EXPECT_EQ(scripted.process_events_calls(), r.act == Act::kNone ? 10 : r.at_call) << r.name;
    EXPECT_EQ(calls.size(), static_cast<size_t>(scripted.process_events_calls())) << r.name;
    if (!calls.empty()) {
      EXPECT_EQ(calls.back(), scripted.process_events_calls()) << r.name;
    }
    EXPECT_EQ(alive.isNull(), r.act == Act::kClose) << r.name;
    if (alive) {
      EXPECT_EQ(start->isEnabled(), r.act == Act::kStop) << r.name;
      delete control;
    }
  }
}

TEST(ScriptedUiServices, ClockMovesOnlyByPauseAndAdvance) {
  sim::ScriptedUiServices scripted;
  IUiServices& ui = scripted;
  const QDateTime start = ui.Now();
  EXPECT_EQ(start, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
  EXPECT_EQ(ui.Now(), start) << "nothing moves it by itself";

  ui.Pause(250);
  EXPECT_EQ(start.msecsTo(ui.Now()), 250);
  scripted.Advance(60'000);
  EXPECT_EQ(start.msecsTo(ui.Now()), 60'250);
  ui.Pause(0);
  ui.Pause(-5);
  EXPECT_EQ(start.msecsTo(ui.Now()), 60'250) << "no time for a pause of none";
  EXPECT_EQ(scripted.paused_ms(), 250);

  // A thousand records of 1 ms pauses measure one second, as "每下载1000条耗时%.2f秒" reports.
  const QDateTime batch = ui.Now();
  for (int i = 0; i < 1000; ++i) ui.Pause(1);
  EXPECT_EQ(batch.msecsTo(ui.Now()), 1000);

  scripted.SetNow(QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59)));
  scripted.Advance(1000);
  EXPECT_EQ(ui.Now(), QDateTime(QDate(2025, 7, 1), QTime(0, 0)));
}

TEST(QtUiServices, ProcessEventsLetsPostedEventsThrough) {
  auto ui = MakeQtUiServices();
  QObject receiver;
  int delivered = 0;
  QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection);
  EXPECT_EQ(delivered, 0);
  ui->ProcessEvents();
  EXPECT_EQ(delivered, 2);
  ui->Pause(0);
  ui->ProcessEvents();
  EXPECT_EQ(delivered, 2) << "nothing waits for more";
}

// A sysfs tree as the kernel lays it out: whole disks under block/ with their removable mark,
// partitions as folders inside their disk's folder.
TEST(RemovableMedia, KernelMarkOfTheMountsBlockDevice) {
  QTemporaryDir sys;
  ASSERT_TRUE(sys.isValid());
  const auto disk = [&](const QString& name, const QByteArray& mark, const QStringList& partitions) {
    const QString folder = sys.path() + "/block/" + name;
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!mark.isNull()) {
      QFile f(folder + "/removable");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(mark);
    }
    for (const QString& p : partitions) ASSERT_TRUE(QDir().mkpath(folder + "/" + p));
  };
  disk("sda", "0\n", {"sda1", "sda2"});
  disk("sdb", "1\n", {"sdb1"});
  disk("mmcblk0", "1\n", {"mmcblk0p1"});
  disk("sdc", QByteArray(), {"sdc1"});  // no mark at all
  disk("sdd", "yes\n", {});            // a mark that is no "1"
  // A device path that is a link (as /dev/disk/by-label/STICK is) names the device it leads to.
  QTemporaryDir dev;
  ASSERT_TRUE(dev.isValid());
  {
    QFile node(dev.path() + "/sdb1");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(dev.path() + "/sdb1", dev.path() + "/STICK"));

  struct Row {
    QString device;
    bool removable;
  };
  const Row rows[] = {
      {"/dev/sdb1", true},       // partition of a removable disk
      {"/dev/sdb", true},        // the whole removable disk
      {"/dev/mmcblk0p1", true},  // a card reader's partition
      {"/dev/sda1", false},      // partition of a fixed disk
      {"/dev/sda", false},
      {"/dev/sdc1", false},      // disk without a mark
      {"/dev/sdd", false},       // a mark that is no "1"
      {"/dev/sde1", false},      // no such device
      {"/dev/..", false},
      {"", false},
      {"tmpfs", false},
      {dev.path() + "/STICK", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(IsRemovableBlockDevice(r.device, sys.path()), r.removable) << r.device.toStdString();

  // Only roots in the media folders count, and only on a removable device.
  const std::vector<MountedVolume> volumes = {
      {"/", "/dev/sda1"},
      {"/media/user/STICK", "/dev/sdb1"},
      {"/media/user/DATA", "/dev/sda2"},
      {"/run/media/user/CARD", "/dev/mmcblk0p1"},
      {"/mnt/stick", "/dev/sdb1"},
      {"/media/user/RAM", "tmpfs"},
  };
  EXPECT_EQ(RemovableRoots(volumes, sys.path()), QStringList({"/media/user/STICK", "/run/media/user/CARD"}));
}


// Saved for a look when the run names a screenshot folder.
void Shoot(QWidget& w, const char* name) {
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) w.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

// The exports append to the file chosen: picking an existing one must not ask whether to replace
// it. The plain save dialog still asks, in Chinese.
TEST(QtUiServices, TheAppendDialogAsksNothingAboutAnExistingFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("names.txt"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("100200\t7000\t张三\r\n");
  }
  std::shared_ptr<IUiServices> ui = MakeQtUiServices();
  EXPECT_TRUE(LoadQtChineseTexts());
  for (const bool append : {true, false}) {
    SCOPED_TRACE(append ? "append" : "save");
    QStringList questions;
    bool chosen = false;
    // Plays the user from the event loop the dialog runs: the existing file, then yes to a question.
    QTimer user;
    user.setInterval(10);
    int ticks = 0;
    QObject::connect(&user, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible()) continue;
        questions << box->text();
        Shoot(*box, "qt_replace_question_zh.png");
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
        else box->accept();
        return;
      }
      QWidget* modal = QApplication::activeModalWidget();
      if (++ticks > 500 && modal != nullptr) {  // stuck: give up rather than hang
        ADD_FAILURE() << "a dialog stayed open";
        static_cast<QDialog*>(modal)->reject();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && !chosen) {
        chosen = true;
        dialog->selectFile(path);
        Shoot(*dialog, append ? "qt_append_file_dialog_zh.png" : "qt_save_file_dialog_zh.png");
        // From the event loop, not from this timer: a question the dialog asks runs a loop of
        // its own, in which this timer must fire again. (QFileDialog keeps accept protected.)
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
      }
    });
    user.start();
    const QString filter = QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)");
    const QString answer = append ? ui->AppendFileName(nullptr, QString(), dir.path(), filter)
                                  : ui->SaveFileName(nullptr, QString(), dir.path(), filter);
    user.stop();
    EXPECT_EQ(answer, path);
    if (append) {
      EXPECT_TRUE(questions.isEmpty()) << questions.join(' ').toStdString();
    } else {
      ASSERT_EQ(questions.size(), 1);
      EXPECT_TRUE(questions[0].contains(QStringLiteral("存在"))) << questions[0].toStdString();
    }
  }
}

}  // namespace
}  // namespace qv::controls
