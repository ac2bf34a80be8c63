// The card-list manager in the control host, with its tool panel shown, over three devices of
// a scripted fake server; rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace qv::controls {
namespace {

// Runs the control host as a separate process on a device script written to a temporary folder,
// then judges it by its exit code, the JSON lines it prints and the size of the PNG it saves.
const char kScript[] = R"({"rules": [], "devices": [
  {"dev_id": 1, "name": "前门考勤机"},
  {"dev_id": 2, "name": "后门门禁"},
  {"dev_id": 15, "name": "二楼食堂"}
]})";

TEST(ListCardMgrHost, ThreeScriptedDevicesWithTheToolPanel) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("devices.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(kScript);
  // Closing flushes the buffered text, so the host process finds the whole script on disk.
  script.close();
  const QString png = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path()) + "/flistcardmgr_host.png";
  QProcess host;
  host.setWorkingDirectory(dir.path());
  host.start(QStringLiteral(QV_CONTROLHOST),
             {"--class", "FListCardMgr", "--control-only", "--size", "1024x600", "--script", script.fileName(), "--set",
              "ShowTool=true", "--get", "LvDevice.topLevelItemCount", "--get", "PanelTool.visible", "--screenshot", png});
  // -1 waits without a time limit; a host that fails to start gives false here.
  ASSERT_TRUE(host.waitForFinished(-1));
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  QStringList got;
  for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    // Lines that are not JSON objects, such as the empty piece after a final newline, parse to an
    // empty object and are skipped. Going through QVariant turns the number 3 into "3" and a
    // boolean into "true".
    if (o.contains("get")) got << o.value("get").toString() + "=" + o.value("value").toVariant().toString();
  }
  EXPECT_EQ(got, (QStringList{"LvDevice.topLevelItemCount=3", "PanelTool.visible=true"}));
  // A missing or unreadable PNG loads as a null image of size 0x0, so it fails here too.
  EXPECT_EQ(QImage(png).size(), QSize(1024, 600));
}

}  // namespace
}  // namespace qv::controls
