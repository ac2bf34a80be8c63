// The setup control's initialisation and font sheets in the control host, rendered alone into
// the screenshot folder; the font sheet after its own read from a scripted fake server.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace qv::controls {
namespace {

const char kScript[] = R"({"rules": [
  {"method": "IDevControl.ReadDeviceLanguage", "outs": {"out_language": 1}}
]})";

TEST(SetupSheetsHost, TheInitialisationAndFontSheetsRender) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("script.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(kScript);
  script.close();
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path());
  struct Row {
    const char* sheet;
    QStringList calls;
    const char* get;
    QJsonValue value;
  };
  const Row rows[] = {
      {"tsInitSetup", {}, "CinitAllparm.visible", QJsonValue(false)},
      {"tsFonts", {"--call", "ReadCurPageSetup||"}, "cbLanguageID.currentIndex", QJsonValue(1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = folder + QStringLiteral("/fdevsetup_%1.png").arg(row.sheet);
    QStringList args = {"--class", "FDevSetup", "--control-only", "--size", "640x420", "--script",
                        script.fileName(), "--set", "Dev_id=1", "--show", row.sheet};
    args << row.calls << "--get" << row.get << "--screenshot" << png;
    QProcess host;
    host.start(QStringLiteral(QV_CONTROLHOST), args);
    ASSERT_TRUE(host.waitForFinished(-1));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    QJsonObject got;
    for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      if (o.contains("get")) got = o;
    }
    EXPECT_EQ(got.value("value"), row.value) << QJsonDocument(got).toJson().toStdString();
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(640, 420));
  }
}

}  // namespace
}  // namespace qv::controls
