// The font download's worker beside the UI thread: its report arrives on the UI thread, the page
// control and the action stay disabled until then, and a control destroyed mid-download lets the
// worker finish while its report is dropped.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"
#include "setup/fdevsetup.h"
#include "setup/page_fonts.h"

namespace qv::controls {
namespace {

// Holds the worker inside its server call until opened.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Arrive() {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void AwaitArrival() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return arrived_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool arrived_ = false;
};

class FontDownload : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    context.current_folder = folder.path();
    auto* setup = qobject_cast<TFDevSetup*>(createControl(QStringLiteral("FDevSetup"), nullptr, context));
    control.reset(setup);
    ASSERT_NE(setup, nullptr);
    setup->setDevId(1);
    pages = setup->pages();
    sheet = pages->Sheet(QStringLiteral("tsFonts"))->findChild<FontsSheet*>();
    ASSERT_NE(sheet, nullptr);
  }
  void TearDown() override { FontsSheet::WaitForWorkers(); }

  // Makes font/<name> in the current folder: two characters of 32 bytes, or `bytes`.
  void MakeFontFile(const char* name, const QByteArray& bytes = QByteArray(64, '\x18')) {
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("font")));
    QFile file(folder.path() + "/font/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Runs the UI thread's event loop until the sheet reports (no timer: the worker's posted call
  // wakes it).
  static void AwaitReport(QSignalSpy& spy) {
    while (spy.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  QTemporaryDir folder;
  std::shared_ptr<sim::FakeDeviceServer> server = sim::FakeDeviceServer::Create();
  std::shared_ptr<sim::ScriptedUiServices> ui = std::make_shared<sim::ScriptedUiServices>();
  ControlContext context{server->Factory(), ui};
  std::unique_ptr<ControlFrame> control;
  PageControl* pages = nullptr;
  FontsSheet* sheet = nullptr;
};

TEST_F(FontDownload, SuccessIsReportedOnTheUiThreadAfterEverythingWasDisabled) {
  MakeFontFile("big_font.bin");
  Gate gate;
  sim::ScriptRule rule;
  rule.method = QStringLiteral("IDevControl.DownLoadFontLibrary");
  rule.on_call = [&gate](const sim::ServerCallRecord&) { gate.Arrive(); };
  server->Script(rule);
  QSignalSpy spy(sheet, &FontsSheet::DownloadReported);
  bool on_ui_thread = false;
  QObject::connect(sheet, &FontsSheet::DownloadReported, sheet,
                   [&on_ui_thread] { on_ui_thread = QThread::currentThread() == qApp->thread(); });

  sheet->downloadAction()->trigger();
  gate.AwaitArrival();
  EXPECT_FALSE(pages->isEnabled());
  EXPECT_FALSE(sheet->downloadAction()->isEnabled());
  EXPECT_TRUE(sheet->downloading());
  sheet->downloadAction()->trigger();  // a disabled action starts nothing
  gate.Open();
  AwaitReport(spy);

  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 0);
  EXPECT_TRUE(on_ui_thread);
  EXPECT_TRUE(pages->isEnabled());
  EXPECT_TRUE(sheet->downloadAction()->isEnabled());
  EXPECT_EQ(server->CallTexts(QStringLiteral("IDevControl.DownLoadFontLibrary")),
            QStringList{QStringLiteral("IDevControl.DownLoadFontLibrary(1, 2, \"%1/font/big_font.bin\")").arg(folder.path())});
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"Beep: 2500: 100", "SystemBeep: : ", "MessageBox: 通知: 字库下载成功!"}));
  EXPECT_EQ(server->connections(), 1) << "the worker's own connection; the UI thread's set was never used";
}

TEST_F(FontDownload, AFailureOrAnUnreachableServerIsShownAndAllIsEnabledAgain) {
  // No font file: the open dialog names one (Chinese characters reach the server unchanged).
  const QString chosen = folder.path() + QStringLiteral("/字库.bin");
  ui->Answer(sim::UiAnswer::Text(chosen));
  qobject_cast<QComboBox*>(FindWidget(pages, QStringLiteral("cbFontLib")))->setCurrentIndex(FontsSheet::kSmallFont);
  server->ScriptCode(QStringLiteral("IDevControl.DownLoadFontLibrary"), 5);
  QSignalSpy spy(sheet, &FontsSheet::DownloadReported);
  sheet->downloadAction()->trigger();
  AwaitReport(spy);
  EXPECT_EQ(spy.takeFirst().at(0).toInt(), 5);
  EXPECT_EQ(server->CallTexts(QStringLiteral("IDevControl.DownLoadFontLibrary")),
            QStringList{QStringLiteral("IDevControl.DownLoadFontLibrary(1, 1, \"%1\")").arg(chosen)});
  const QStringList failed = {"Beep: 2500: 1000", "MessageBox: 通知: 字库下载失败"};
  EXPECT_EQ(ui->RecordTexts().mid(1), failed);
  EXPECT_TRUE(pages->isEnabled());
  EXPECT_TRUE(sheet->downloadAction()->isEnabled());

  // A server that cannot be reached counts as a failure.
  MakeFontFile("small_font.bin");
  server->FailConnections(QStringLiteral("no server"));
  ui->ClearRecords();
  sheet->downloadAction()->trigger();
  AwaitReport(spy);
  EXPECT_NE(spy.takeFirst().at(0).toInt(), 0);
  EXPECT_EQ(ui->RecordTexts(), failed);
  EXPECT_TRUE(pages->isEnabled());

  // A cancelled dialog starts nothing.
  QFile::remove(folder.path() + "/font/small_font.bin");
  ui->ClearRecords();
  ui->Answer(sim::UiAnswer::Cancel());
  sheet->downloadAction()->trigger();
  EXPECT_FALSE(sheet->downloading());
  EXPECT_EQ(ui->RecordTexts().size(), 1);
}

// A file that holds no font (nothing, a picture, bytes that are no whole 32-byte characters) is
// refused with a message naming why; the server is not called.
TEST_F(FontDownload, AFileThatHoldsNoFontIsRefusedWithoutCallingTheServer) {
  const struct {
    QByteArray bytes;
    QString says;
  } files[] = {
      {QByteArray(), QStringLiteral("是空文件")},
      {QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(56, '\0'), QStringLiteral("是PNG文件,不是字库文件")},
      {QByteArray(1000, '\x5A'), QStringLiteral("长度不是32字节点阵字符的整数倍")},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.says.toStdString());
    MakeFontFile("big_font.bin", f.bytes);
    ui->ClearRecords();
    sheet->downloadAction()->trigger();
    EXPECT_FALSE(sheet->downloading());
    const QStringList shown = ui->RecordTexts().filter("MessageBox");
    ASSERT_EQ(shown.size(), 1) << ui->RecordTexts().join('|').toStdString();
    EXPECT_TRUE(shown[0].contains(f.says)) << shown[0].toStdString();
    EXPECT_TRUE(pages->isEnabled());
    EXPECT_TRUE(sheet->downloadAction()->isEnabled());
  }
  EXPECT_TRUE(server->CallTexts(QStringLiteral("IDevControl.DownLoadFontLibrary")).isEmpty());
}

TEST_F(FontDownload, DestroyingTheControlMidDownloadLetsTheWorkerFinishAndDropsItsReport) {
  MakeFontFile("big_font.bin");
  Gate gate;
  sim::ScriptRule rule;
  rule.method = QStringLiteral("IDevControl.DownLoadFontLibrary");
  rule.on_call = [&gate](const sim::ServerCallRecord&) { gate.Arrive(); };
  server->Script(rule);
  sheet->downloadAction()->trigger();
  gate.AwaitArrival();
  control.reset();
  gate.Open();
  FontsSheet::WaitForWorkers();
  QCoreApplication::processEvents();
  EXPECT_EQ(server->CallTexts(QStringLiteral("IDevControl.DownLoadFontLibrary")).size(), 1);
  EXPECT_TRUE(ui->RecordTexts().isEmpty()) << "the report is dropped";
}

}  // namespace
}  // namespace qv::controls
