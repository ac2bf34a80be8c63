// End to end: the simulated K57 consumption terminal as its own program on loopback UDP, a device
// table naming it, and the control host running the setup control on the real device server:
// the consumption setup sheet filled by ReadSetup and the menu sheet read; the card-result and
// run-mode sheet and the card format sheet read, written, cleared and read back.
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

// The terminal's limits and period flags replace what the sheet showed; every step succeeds.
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
  EXPECT_EQ(calls[1].value("Result"), QJsonValue(0)) << run.out.toStdString();
  EXPECT_EQ(calls[1].value("ErrMsg").toString(), QString()) << run.out.toStdString();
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

// What the pages write reaches the terminal: the widgets are cleared after the write and the
// read brings the written values back (a card-result text and two run-mode bits; the reader
// bitmap, the search priority and the CPU card authentication mode).
TEST_F(ConsumptionTerminalHost, CardResultAndCardFormatSheetsReachTheTerminal) {
  const HostRun run = RunHost(
      {"--show", "tsConsumeCardResult", "--call", "ReadCurPageSetup||", "--set", "edtNormal.text=欢迎用餐", "--set",
       "cbchk4.checked=true", "--set", "cbblacknamelist.checked=true", "--call", "WriteCurPageSetup||", "--set",
       "edtNormal.text=", "--set", "cbchk4.checked=false", "--set", "cbblacknamelist.checked=false", "--call",
       "ReadCurPageSetup||", "--get", "edtNormal.text", "--get", "cbchk4.checked", "--get", "cbblacknamelist.checked",
       "--show", "tsConsumeCardFormat", "--call", "ReadCurPageSetup||", "--set", "ckcardtype.checked=true", "--set",
       "cbsetbmp.currentIndex=3", "--set", "edsetpirty.text=7", "--set", "cbCPUAuthorMode.currentIndex=2", "--call",
       "WriteCurPageSetup||", "--set", "cbsetbmp.currentIndex=0", "--set", "edsetpirty.text=", "--set",
       "cbCPUAuthorMode.currentIndex=0", "--call", "ReadCurPageSetup||", "--get", "cbsetbmp.currentIndex", "--get",
       "edsetpirty.text", "--get", "cbCPUAuthorMode.currentIndex", "--quit"});
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 7) << run.out.toStdString();
  for (const QJsonObject& c : calls) {
    EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
    EXPECT_EQ(c.value("ErrMsg").toString(), QString()) << run.out.toStdString();
  }
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 6) << run.out.toStdString();
  EXPECT_EQ(gets[0].value("value"), QJsonValue(QStringLiteral("欢迎用餐"))) << run.out.toStdString();
  EXPECT_EQ(gets[1].value("value"), QJsonValue(true)) << run.out.toStdString();
  EXPECT_EQ(gets[2].value("value"), QJsonValue(true)) << run.out.toStdString();
  EXPECT_EQ(gets[3].value("value"), QJsonValue(3)) << run.out.toStdString();
  EXPECT_EQ(gets[4].value("value"), QJsonValue("7")) << run.out.toStdString();
  EXPECT_EQ(gets[5].value("value"), QJsonValue(2)) << run.out.toStdString();
}

}  // namespace
}  // namespace qv::devserver::testing
