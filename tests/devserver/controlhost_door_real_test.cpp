// End to end: the simulated K95 door controller as its own program on loopback UDP, a device
// table naming it, and the control host running the setup control on the real device server:
// the timetable sheet read by ReadSetup and the door sheets read and written back unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "simulated_device_host.h"
#include "support/controlhost_run.h"

namespace qv::devserver::testing {
namespace {

using test::HostRun;

class DoorControllerHost : public SimulatedDeviceHost {
 protected:
  void SetUp() override { StartDevice({"--model", "K95"}, QStringLiteral("Door K95")); }
  HostRun RunHost(const QStringList& args) {
    return RunRealHost(
        QStringList{"--class", "FDevSetup", "--control-only", "--set", "Dev_id=1", "--call", "CheckModel|"} + args);
  }
};

TEST_F(DoorControllerHost, TheTimetableSheetIsReadAndWrittenBack) {
  const HostRun run = RunHost({"--show", "tsTimeGroup", "--call", "ReadSetup||", "--get", "GroupBox28.enabled",
                               "--get", "GroupBox29.enabled", "--get", "GroupBox30.enabled", "--get",
                               "GroupBox31.enabled", "--call", "WriteSetup||", "--quit"});
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 3) << run.out.toStdString();
  for (const QJsonObject& c : calls) {
    EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
    EXPECT_EQ(c.value("ErrMsg").toString(), QString()) << run.out.toStdString();
  }
  // Every list was read: its box is enabled.
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 4) << run.out.toStdString();
  for (const QJsonObject& g : gets) EXPECT_EQ(g.value("value"), QJsonValue(true)) << run.out.toStdString();
}

TEST_F(DoorControllerHost, TheDoorSheetsAreReadAndWrittenBack) {
  for (const char* sheet : {"tsDoorSetup", "tsDoorWorkMode"}) {
    SCOPED_TRACE(sheet);
    const HostRun run = RunHost({"--show", sheet, "--call", "ReadCurPageSetup||", "--call", "WriteCurPageSetup||",
                                 "--call", "ReadCurPageSetup||", "--quit"});
    ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
    const auto calls = run.With("call");
    ASSERT_EQ(calls.size(), 4) << run.out.toStdString();
    for (const QJsonObject& c : calls) {
      EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
      EXPECT_EQ(c.value("ErrMsg").toString(), QString()) << run.out.toStdString();
    }
  }
}

}  // namespace
}  // namespace qv::devserver::testing
