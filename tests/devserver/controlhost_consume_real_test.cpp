// End to end: the simulated K57 consumption terminal as its own program on loopback UDP, a device
// table naming it, and the control host running the setup control on the real device server:
// the consumption setup sheet filled by ReadSetup, the step without a device counterpart
// reported with its text, and the menu sheet read.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "simulated_device_host.h"
#include "support/controlhost_run.h"

namespace qv::devserver::testing {
namespace {

using test::HostRun;

class ConsumptionTerminalHost : public SimulatedDeviceHost {
 protected:
  void SetUp() override { StartDevice({"--model", "K57"}, QStringLiteral("Canteen K57")); }
  HostRun RunHost(const QStringList& args) {
    return RunRealHost(
        QStringList{"--class", "FDevSetup", "--control-only", "--set", "Dev_id=1", "--call", "CheckModel|"} + args);
  }
};

// The terminal's limits and period flags replace what the sheet showed; the amount mode with the
// trade kind has no device counterpart: its step answers 11 with its text, the others succeed.
TEST_F(ConsumptionTerminalHost, ReadSetupFillsTheConsumptionSheet) {
  const HostRun run = RunHost({"--show", "tsConsumeSetup", "--set", "edperMaxExpend.text=9", "--set",
                               "edDayMaxExpend.text=9", "--set", "cballowtime.checked=true", "--call", "ReadSetup||",
                               "--get", "edperMaxExpend.text", "--get", "edDayMaxExpend.text", "--get",
                               "cballowtime.checked", "--get", "lvmealtime.topLevelItemCount", "--show",
                               "tsMenuAIDSetup", "--call", "ReadCurPageSetup||", "--get",
                               "lvPriceList.topLevelItemCount", "--quit"});
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 3) << run.out.toStdString();
  EXPECT_EQ(calls[0].value("Result"), QJsonValue(0)) << run.out.toStdString();
  EXPECT_EQ(calls[1].value("Result"), QJsonValue(11)) << run.out.toStdString();
  EXPECT_TRUE(calls[1].value("ErrMsg").toString().startsWith(QStringLiteral("消费模式读取失败,"))) << run.out.toStdString();
  EXPECT_EQ(calls[2].value("Result"), QJsonValue(0)) << run.out.toStdString();
  EXPECT_EQ(calls[2].value("ErrMsg").toString(), QString()) << run.out.toStdString();
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 5) << run.out.toStdString();
  EXPECT_EQ(gets[0].value("value"), QJsonValue("0")) << run.out.toStdString();
  EXPECT_EQ(gets[1].value("value"), QJsonValue("0")) << run.out.toStdString();
  EXPECT_EQ(gets[2].value("value"), QJsonValue(false)) << run.out.toStdString();
  EXPECT_EQ(gets[3].value("value"), QJsonValue(0)) << run.out.toStdString();
  EXPECT_EQ(gets[4].value("value"), QJsonValue(10)) << run.out.toStdString();
}

}  // namespace
}  // namespace qv::devserver::testing
