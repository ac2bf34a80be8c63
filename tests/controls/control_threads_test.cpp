// A control's worker thread: the worker makes its own wrappers on the control's factory and
// talks to the device server beside the UI thread's set, then hands its result back through a
// queued report, which the UI thread receives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <memory>
#include <thread>

#include "controls/control_frame.h"
#include "controls/server_wrappers.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::controls {
namespace {

// Lives on the UI thread; a worker reports through it with a queued call.
class Report : public QObject {
  Q_OBJECT
 signals:
  void Arrived(int code, int calls, bool on_ui_thread);
};

TEST(ControlWorker, AWorkerUsesItsOwnWrappersAndItsReportArrivesOnTheUiThread) {
  auto server = sim::FakeDeviceServer::Create();
  server->ScriptCode("IDevControl.DownLoadFontLibrary", 0);
  ControlContext context{server->Factory(), std::make_shared<sim::ScriptedUiServices>()};
  std::unique_ptr<ControlFrame> control(createControl("FManageCard", nullptr, context));
  ASSERT_NE(control, nullptr);
  Report report;
  QSignalSpy spy(&report, &Report::Arrived);

  constexpr int kCalls = 100;
  std::thread worker([&control, &report] {
    std::unique_ptr<ServerWrappers> own = control->MakeWorkerWrappers();
    int32_t last = -1;
    int calls = 0;
    for (int i = 0; i < kCalls; ++i, ++calls) last = own->Dev.DownLoadFontLibrary(1, 2, QStringLiteral("font.bin")).code();
    QMetaObject::invokeMethod(
        &report,
        [&report, last, calls] { emit report.Arrived(last, calls, QThread::currentThread() == qApp->thread()); },
        Qt::QueuedConnection);
  });
  ServerWrappers& ui_side = control->server();
  for (int i = 0; i < kCalls; ++i) {
    ui_side.Dev.SetDeviceLanguage(1, i % 3);
    int32_t language = -1;
    ui_side.Dev.ReadDeviceLanguage(1, language);
    EXPECT_EQ(language, i % 3);
  }
  EXPECT_EQ(spy.count(), 0) << "a queued report waits for the UI thread's event loop";
  // The UI thread's event loop runs until the report is there (no timer: it sleeps until the
  // worker's posted call wakes it).
  while (spy.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
  ASSERT_EQ(spy.count(), 1);
  const QList<QVariant> args = spy.takeFirst();
  EXPECT_EQ(args[0].toInt(), 0);
  EXPECT_EQ(args[1].toInt(), kCalls);
  EXPECT_TRUE(args[2].toBool()) << "the report runs on the UI thread";
  EXPECT_EQ(server->connections(), 2) << "one connection per thread's device wrapper";
  EXPECT_EQ(server->CallTexts("IDevControl.DownLoadFontLibrary").size(), kCalls);
}

}  // namespace
}  // namespace qv::controls

#include "control_threads_test.moc"
