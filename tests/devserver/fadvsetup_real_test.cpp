// End to end: the advanced door setup in the control host on the real device server, against a
// simulated K95 door controller running as its own program on loopback UDP: the door and linkage
// configuration read and written back unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/controlhost_run.h"

namespace qv::devserver::testing {
namespace {

TEST(AdvSetupRealServer, ReadAndWrittenBackUnchanged) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess sim;
  sim.start(QStringLiteral(QV_SIM), {"aeproto-udp", "0", "0", "--model", "K95"});
  ASSERT_TRUE(sim.waitForStarted());
  ASSERT_TRUE(sim.waitForReadyRead(10000));
  const QStringList where = QString::fromLatin1(sim.readLine()).split(' ');  // "udp ADDRESS PORT ..."
  ASSERT_GE(where.size(), 3);
  const QString table = dir.filePath("devices.txt");
  QFile file(table);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("1|Door K95|udp %1 %2|1\r\n").arg(where[1], where[2]).toUtf8());
  file.close();

  const test::HostRun run = test::RunControlHost(
      QStringLiteral(QV_CONTROLHOST),
      {"--server", "real", "--devices", table, "--class", "FAdvSetup", "--control-only", "--set", "Dev_id=1",
       "--call", "ReadSetup||", "--get", "GroupBox1.enabled", "--get", "GroupBox2.enabled", "--call", "WriteSetup||",
       "--quit"},
      {.env = {QStringLiteral("QV_SETTINGS_DIR=") + dir.path()}, .wait_ms = 60000});
  sim.closeWriteChannel();
  if (!sim.waitForFinished(5000)) sim.kill();
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 2) << run.out.toStdString();
  for (const QJsonObject& c : calls) EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 2) << run.out.toStdString();
  for (const QJsonObject& g : gets) EXPECT_EQ(g.value("value"), QJsonValue(true)) << run.out.toStdString();
}

}  // namespace
}  // namespace qv::devserver::testing
