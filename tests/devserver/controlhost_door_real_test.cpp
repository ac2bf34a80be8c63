// End to end: the simulated K95 door controller as its own program on loopback UDP, a device
// table naming it, and the control host running the setup control on the real device server:
// the timetable sheet read by ReadSetup and the door sheets read and written back unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/controlhost_run.h"

namespace qv::devserver::testing {
namespace {

using test::HostRun;

class DoorControllerHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    sim_.start(QStringLiteral(QV_SIM), {"aeproto-udp", "0", "0", "--model", "K95"});
    ASSERT_TRUE(sim_.waitForStarted());
    ASSERT_TRUE(sim_.waitForReadyRead(10000));
    const QStringList where = QString::fromLatin1(sim_.readLine()).split(' ');  // "udp ADDRESS PORT ..."
    ASSERT_GE(where.size(), 3);
    ASSERT_EQ(where[0], "udp");
    table_ = dir_.filePath("devices.txt");
    QFile file(table_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("1|Door K95|udp %1 %2|1\r\n").arg(where[1], where[2]).toUtf8());
  }
  void TearDown() override {
    sim_.closeWriteChannel();
    if (!sim_.waitForFinished(5000)) sim_.kill();
  }
  HostRun RunHost(const QStringList& args) {
    test::HostRunOptions options{.wait_ms = 60000};
    options.env << QStringLiteral("QV_SETTINGS_DIR=") + dir_.path();
    return test::RunControlHost(QStringLiteral(QV_CONTROLHOST),
                                QStringList{"--server", "real", "--devices", table_, "--class", "FDevSetup",
                                            "--control-only", "--set", "Dev_id=1", "--call", "CheckModel|"} +
                                    args,
                                options);
  }

  QTemporaryDir dir_;
  QProcess sim_;
  QString table_;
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
