// End to end: the advanced door setup in the control host on the real device server, against a
// simulated K95 door controller running as its own program on loopback UDP: the door and linkage
// configuration read and written back unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "simulated_device_host.h"
#include "support/controlhost_run.h"

namespace qv::devserver::testing {
namespace {

class AdvSetupRealServer : public SimulatedDeviceHost {
 protected:
  void SetUp() override { StartDevice({"--model", "K95"}, QStringLiteral("Door K95")); }
};

TEST_F(AdvSetupRealServer, ReadAndWrittenBackUnchanged) {
  const test::HostRun run =
      RunRealHost({"--class", "FAdvSetup", "--control-only", "--set", "Dev_id=1", "--call", "ReadSetup||", "--get",
                   "GroupBox1.enabled", "--get", "GroupBox2.enabled", "--call", "WriteSetup||", "--quit"});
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
