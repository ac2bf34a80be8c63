// The record-format, list-format and interface-module sheets in the control host, filled from a
// scripted clock and rendered alone into the screenshot folder.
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
  {"method": "IDevControl.OpenDevice", "outs": {"out_version": 4.12}},
  {"method": "IDataControl.ReadRecordSaveFormat", "outs": {"out_format": "06 03 05 84 90 a8 30 00 "}},
  {"method": "IDataControl.ReadRecordReturnFormat", "outs": {"out_format": "84 03 05 02 04 06 30 00 "}},
  {"method": "IListControl.ReadListCardSaveFormat", "outs": {"out_format": "10 84 98 a8 b4 11 00 "}},
  {"method": "IDevControl.ReadInterfaceParam", "outs": {"out_in1": 185, "out_in2": 18, "out_in3": 131}}
]})";

TEST(ClockFormatPagesHost, TheFormatAndInterfaceSheetsRenderFilled) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("script.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(kScript);
  script.close();
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path());
  struct Row {
    const char* sheet;
    const char* call;
    const char* get;
    QJsonValue value;
  };
  const Row rows[] = {
      {"tsClockRecordFmt", "ReadPageSetup|4||", "CBnamelen.currentText", QJsonValue("9")},
      {"tsClockListCardFmt", "ReadPageSetup|4||", "CB_cardemplen.currentText", QJsonValue("9")},
      {"tsInterfaceParam", "ReadCurPageSetup||", "rbIN1OpenDoor.checked", QJsonValue(true)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = folder + QStringLiteral("/fdevsetup_%1.png").arg(row.sheet);
    const QStringList args = {"--class", "FDevSetup", "--control-only", "--size", "760x640", "--script",
                              script.fileName(), "--set", "Dev_id=1", "--show", row.sheet, "--call", row.call,
                              "--get", row.get, "--screenshot", png};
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
    EXPECT_EQ(QImage(png).size(), QSize(760, 640));
  }
}

}  // namespace
}  // namespace qv::controls
