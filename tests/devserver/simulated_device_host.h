// The end-to-end host tests' device: the simulator as its own program serving one current-protocol
// device on loopback UDP, a device table in a temporary folder naming it as Dev_id 1, and the
// control host run on the real device server with that folder as its settings folder.
#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/controlhost_run.h"

namespace qv::devserver::testing {

class SimulatedDeviceHost : public ::testing::Test {
 protected:
  // Starts the simulator with `sim_options` (say "--model", "K95") and writes the table: the
  // device as Dev_id 1 named `name`, then `more_lines` as they are. The simulator serves until
  // its input closes; port 0 for both of its ports picks free ones.
  void StartDevice(const QStringList& sim_options, const QString& name, const QByteArray& more_lines = {}) {
    ASSERT_TRUE(dir_.isValid());
    sim_.start(QStringLiteral(QV_SIM), QStringList{"aeproto-udp", "0", "0"} + sim_options);
    ASSERT_TRUE(sim_.waitForStarted());
    ASSERT_TRUE(sim_.waitForReadyRead(10000));
    const QStringList where = QString::fromLatin1(sim_.readLine()).split(' ');  // "udp ADDRESS PORT ..."
    ASSERT_GE(where.size(), 3);
    ASSERT_EQ(where[0], "udp");
    table_ = dir_.filePath("devices.txt");
    QFile file(table_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Dev_id|name|link|clock id\r\n");
    file.write(QStringLiteral("1|%1|udp %2 %3|1\r\n").arg(name, where[1], where[2]).toUtf8());
    file.write(more_lines);
  }
  void TearDown() override {
    sim_.closeWriteChannel();
    if (!sim_.waitForFinished(5000)) sim_.kill();
  }

  // Runs the control host on the real server with the table and `args`. The simulator is a
  // program of its own: a bound on the wait keeps a host stuck on it from holding the suite.
  test::HostRun RunRealHost(const QStringList& args) {
    test::HostRunOptions options{.wait_ms = 60000};
    options.env << QStringLiteral("QV_SETTINGS_DIR=") + dir_.path();
    return test::RunControlHost(QStringLiteral(QV_CONTROLHOST),
                                QStringList{"--server", "real", "--devices", table_} + args, options);
  }

  QTemporaryDir dir_;
  QProcess sim_;
  QString table_;
};

}  // namespace qv::devserver::testing
