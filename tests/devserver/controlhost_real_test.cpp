// End to end: the simulated K63 clock as its own program on loopback UDP, a device table naming
// it, and the control host running the manager-card control on the real device server: a read,
// a changed group written, and the group read back as written. Also the device table dialog.
#include <gtest/gtest.h>

#include <QDir>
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

// The simulator is a program of its own: a bound on the wait keeps a host stuck on it from holding
// the suite. `settings_dir`, when given, is the host's settings folder.
HostRun RunHost(const QStringList& args, const QString& settings_dir = QString()) {
  test::HostRunOptions options{.wait_ms = 60000};
  if (!settings_dir.isEmpty()) options.env << QStringLiteral("QV_SETTINGS_DIR=") + settings_dir;
  return test::RunControlHost(QStringLiteral(QV_CONTROLHOST), args, options);
}

// Where screenshots go (the build's screenshot folder, or the test's own folder).
QString ScreenshotPath(const QTemporaryDir& dir, const QString& name) {
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  return (folder.isEmpty() ? dir.path() : folder) + "/" + name;
}

class RealServerHost : public SimulatedDeviceHost {
 protected:
  void SetUp() override {
    StartDevice({}, QStringLiteral("Front door K63"),
                "2|Canteen line 1|com 1 9600|1\r\n3|Canteen line 2|com 1 9600|2\r\n");
  }
};

TEST_F(RealServerHost, ManagerCardGroupWrittenAndReadBack) {
  const QString png = ScreenshotPath(dir_, "devserver_fmanagecard_read.png");
  const HostRun run = RunHost({"--server", "real", "--devices", table_, "--class", "FManageCard", "--control-only",
                               "--set", "Dev_id=1", "--call", "ReadSetup||",
                               // Group 2: entered by card, card 1234567890, password 2468.
                               "--set", "cbMenuType2.currentIndex=1", "--set", "edManageCard2.text=1234567890",
                               "--set", "edPwd21.text=2468", "--set", "edPwd22.text=2468",
                               // Groups 1, 3 and 4 keep no password: confirmed.
                               "--answer", "yes", "--answer", "yes", "--answer", "yes", "--call", "WriteSetup||",
                               // Cleared on screen, so only the read can bring the group back.
                               "--set", "edManageCard2.text=", "--set", "cbMenuType2.currentIndex=0",
                               "--call", "ReadSetup||", "--get", "cbMenuType2.currentIndex",
                               "--get", "edManageCard2.text", "--show", "第2组管理卡", "--screenshot", png});
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 3) << run.out.toStdString();
  for (const QJsonObject& c : calls) {
    EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
    EXPECT_EQ(c.value("ErrMsg").toString(), QString()) << run.out.toStdString();
  }
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 2) << run.out.toStdString();
  EXPECT_EQ(gets[0].value("value"), QJsonValue(1));
  EXPECT_EQ(gets[1].value("value").toString(), "1234567890");
  const QImage image(png);
  EXPECT_FALSE(image.isNull());
}

// The setup control on the clock: CheckModel picks the clock's pages, the language page (7) is
// written and the font sheet's own read runs. The device API keeps the language it was given in
// DevicePram.ini under the device's type and reads every language back as 0 (simplified).
TEST_F(RealServerHost, SetupControlWritesTheDeviceLanguage) {
  const QString png = ScreenshotPath(dir_, "devserver_fdevsetup_fonts.png");
  const HostRun run =
      RunHost({"--server", "real", "--devices", table_, "--class", "FDevSetup", "--control-only", "--set", "Dev_id=1",
               "--call", "CheckModel|", "--set", "cbLanguageID.currentIndex=2", "--call", "WritePageSetup|7||",
               "--show", "tsFonts", "--call", "ReadCurPageSetup||", "--get", "cbLanguageID.currentIndex",
               "--screenshot", png},
              dir_.path());
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 3) << run.out.toStdString();
  for (const QJsonObject& c : calls) EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
  QFile ini(dir_.filePath("DevicePram.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << run.out.toStdString();
  EXPECT_EQ(ini.readAll(), QByteArray("[063CT]\r\nDeviceLanguage=2\r\n\r\n"));
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 1) << run.out.toStdString();
  EXPECT_EQ(gets[0].value("value"), QJsonValue(0));
  EXPECT_FALSE(QImage(png).isNull());
}

// The clock's run-mode page by number: read, written back unchanged, and the interface page of a
// version below 4.05 refused. Every step of the page reads, and nothing of the unchanged page is
// sent.
TEST_F(RealServerHost, SetupControlReadsTheRunModePageAndWritesItBackUnchanged) {
  const HostRun run = RunHost({"--server", "real", "--devices", table_, "--class", "FDevSetup", "--control-only",
                               "--set", "Dev_id=1", "--call", "CheckModel|", "--call", "ReadPageSetup|0||",
                               "--get", "laDevSn.text", "--get", "meDeviceGroup.plainText",
                               "--get", "edBrushSpace.text", "--get", "edRepeatSpace.text",
                               "--call", "WritePageSetup|0||", "--call", "ReadPageSetup|6||",
                               // Read again: the device holds what it held.
                               "--call", "ReadPageSetup|0||", "--get", "meDeviceGroup.plainText",
                               "--get", "edBrushSpace.text", "--get", "edRepeatSpace.text", "--quit"},
                              dir_.path());
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 5) << run.out.toStdString();
  EXPECT_EQ(calls[0].value("Result"), QJsonValue(0));
  EXPECT_EQ(calls[1].value("Result"), QJsonValue(0)) << run.out.toStdString();
  EXPECT_EQ(calls[1].value("ErrMsg").toString(), QString());
  EXPECT_EQ(calls[2].value("Result"), QJsonValue(0)) << run.out.toStdString();
  EXPECT_EQ(calls[2].value("ErrMsg").toString(), QString());
  EXPECT_EQ(calls[3].value("Result"), QJsonValue(11));
  EXPECT_EQ(calls[3].value("ErrMsg").toString(), QString::fromUtf8("该版本不允许"));
  EXPECT_EQ(calls[4].value("Result"), QJsonValue(0)) << run.out.toStdString();
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 7) << run.out.toStdString();
  EXPECT_TRUE(gets[0].value("value").toString().startsWith(QString::fromUtf8("设备序列号:")));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(gets[i].value("value"), gets[i + 3].value("value")) << run.out.toStdString();
}

// The display pages by number on the clock: both read, then written back unchanged. The
// simulator's version 2.10 is below 4.12, so the power-on and login texts are left out.
TEST_F(RealServerHost, SetupControlDisplayPagesReadAndWrittenBack) {
  const QString png = ScreenshotPath(dir_, "devserver_fdevsetup_display.png");
  const HostRun run =
      RunHost({"--server", "real", "--devices", table_, "--class", "FDevSetup", "--control-only", "--size", "800x600",
               "--set", "Dev_id=1", "--call", "ReadPageSetup|2||", "--call", "ReadPageSetup|3||", "--call",
               "WritePageSetup|2||", "--call", "WritePageSetup|3||", "--show", "tsDisplaySetup", "--set",
               "DisplayPage.ticks=1", "--screenshot", png},
              dir_.path());
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 4) << run.out.toStdString();
  for (const QJsonObject& c : calls) {
    EXPECT_EQ(c.value("Result"), QJsonValue(0)) << run.out.toStdString();
    EXPECT_EQ(c.value("ErrMsg").toString(), QString()) << run.out.toStdString();
  }
  EXPECT_FALSE(QImage(png).isNull());
}

// The card reading sheet read with the whole setup on the clock: the read mode comes from the
// clock's card control flag (0 here: the card number); the clock holds no block sets yet, so the
// 2.0 and 1.0 layouts stay empty and unchecked, and the silent row reports nothing.
TEST_F(RealServerHost, CardReadingSheetReadsTheClocksControlFlag) {
  const QString png = ScreenshotPath(dir_, "devserver_fdevsetup_tsICCardSetup.png");
  const HostRun run =
      RunHost({"--server", "real", "--devices", table_, "--class", "FDevSetup", "--control-only", "--set", "Dev_id=1",
               "--size", "1000x680", "--set", "rbReadSn.checked=true", "--set", "cbPermit2.checked=true",
               "--show", "tsICCardSetup", "--call", "ReadSetup||", "--show", "tsICCardSetup",
               "--get", "rbReadCardNo.checked", "--get", "cbPermit2.checked",
               "--screenshot", png},
              dir_.path());
  ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 1) << run.out.toStdString();
  EXPECT_EQ(calls[0].value("Result"), QJsonValue(0)) << run.out.toStdString();
  const auto gets = run.With("get");
  ASSERT_EQ(gets.size(), 2) << run.out.toStdString();
  EXPECT_EQ(gets[0].value("value"), QJsonValue(true));
  EXPECT_EQ(gets[1].value("value"), QJsonValue(false));
  EXPECT_FALSE(QImage(png).isNull());
}

TEST_F(RealServerHost, UnknownDeviceIdReadFails) {
  const HostRun run = RunHost({"--server", "real", "--devices", table_, "--class", "FManageCard", "--control-only",
                               "--set", "Dev_id=9", "--call", "ReadSetup||", "--quit"});
  const auto calls = run.With("call");
  ASSERT_EQ(calls.size(), 1) << run.out.toStdString();
  EXPECT_EQ(calls[0].value("Result"), QJsonValue(12));
}

TEST_F(RealServerHost, DeviceTableDialogShowsTheTable) {
  const QString png = ScreenshotPath(dir_, "devserver_device_table.png");
  const HostRun run = RunHost({"--devices", table_, "--device-table", "--screenshot", png});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_FALSE(QImage(png).isNull());
  // A table file that does not read is refused with its line.
  QFile bad(dir_.filePath("bad.txt"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("1|a|udp 127.0.0.1 5005|1\r\n2|b|tcp 1 2|1\r\n");
  bad.close();
  const HostRun refused = RunHost({"--devices", bad.fileName(), "--device-table", "--quit"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.indexOf("(line 2)"), -1) << refused.err.toStdString();
  // The same for the table of the settings folder, which the real server reads by default.
  QTemporaryDir settings;
  ASSERT_TRUE(QFile::copy(bad.fileName(), settings.filePath("devices.txt")));
  const HostRun by_default = RunHost({"--server", "real", "--class", "FManageCard", "--quit"}, settings.path());
  EXPECT_EQ(by_default.exit_code, 2);
  EXPECT_NE(by_default.err.indexOf("(line 2)"), -1) << by_default.err.toStdString();
}

}  // namespace
}  // namespace qv::devserver::testing
