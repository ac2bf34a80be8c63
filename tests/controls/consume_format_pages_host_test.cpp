// The consumption terminal's card-result and format sheets in the control host, filled from a
// scripted K57 and rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <initializer_list>

namespace qv::controls {
namespace {

QJsonObject Rule(const char* method, QJsonObject outs) { return QJsonObject{{"method", method}, {"outs", outs}}; }

// A format text: one character per code.
QString Codes(std::initializer_list<int> codes) {
  QString text;
  for (int code : codes) text += QChar(static_cast<char16_t>(code));
  return text;
}

QByteArray K57Script() {
  const QJsonArray rules = {
      Rule("IDevControl.ReadDeviceModel", {{"out_type", 57}}),
      Rule("IDevControl.OpenDevice", {{"out_version", 4.12}}),
      Rule("IMealControl.ReadCardResultString",
           {{"out_text", QStringLiteral("正常消费\r黑名单卡\r非允许时间刷卡\r灰名单卡\r刷卡时间短\r组别错误\r存储满\r"
                                        "未启用\r已过有效期\r锁卡\r\r\r余额不足\r")}}),
      Rule("IMealControl.ReadSoundSet", {{"out_error_tone", 1}, {"out_warning_tone", 1}, {"out_key_tone", 0}}),
      Rule("IMealControl.ReadConsumeRunMode", {{"out_mode4", 5}, {"out_mode8", 6}}),
      Rule("IMealControl.ReadCardTimeInterval", {{"out_first", 3}, {"out_second", 1500}}),
      Rule("IMealControl.ReadRecordSaveFormat",
           {{"out_length", 40}, {"out_format", Codes({0x06, 0x03, 0x05, 0x14, 0x15, 0x17, 0x18, 0x77, 0x97, 0xA7, 0x56})}}),
      Rule("IMealControl.ReadRecordReturnFormat",
           {{"out_length", 32}, {"out_format", Codes({0x02, 0x03, 0x04, 0x05, 0x06, 0x15, 0x51, 0x52, 0x77, 0xA7})}}),
      Rule("IMealControl.ReadNameListFormat",
           {{"out_length", 40}, {"out_format", Codes({0x10, 0x11, 0x52, 0x77, 0x97, 0xA7, 0xF0, 0xF1})}}),
  };
  return QJsonDocument(QJsonObject{{"rules", rules}}).toJson();
}

TEST(ConsumePagesHost, TheConsumptionSheetsRenderFilled) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("k57.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(K57Script());
  script.close();
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path());
  struct Row {
    const char* sheet;
    const char* get;
    QJsonValue value;
  };
  const Row rows[] = {
      {"tsConsumeCardResult", "se11.text", QJsonValue("1.50")},
      {"tsConsumeRecordFmt", "cbCard_len.currentText", QJsonValue("8")},
      {"tsConsumeNameListFmt", "cbEmpnonamelist_len.currentText", QJsonValue("8")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = folder + QStringLiteral("/fdevsetup_%1.png").arg(row.sheet);
    QStringList args = {"--class",     "FDevSetup",       "--control-only", "--size",   "1000x680",
                        "--script",    script.fileName(), "--set",          "Dev_id=1", "--call",
                        "CheckModel|", "--show",          row.sheet,        "--call",   "ReadCurPageSetup||"};
    args << "--get" << row.get << "--screenshot" << png;
    QProcess host;
    host.start(QStringLiteral(QV_CONTROLHOST), args);
    ASSERT_TRUE(host.waitForFinished(-1));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    QJsonObject got;
    QJsonObject read;
    for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      if (o.contains("get")) got = o;
      if (o.value("call").toString().startsWith("ReadCurPageSetup")) read = o;
    }
    EXPECT_EQ(read.value("Result"), QJsonValue(0)) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(read.value("ErrMsg"), QJsonValue("")) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(got.value("value"), row.value) << QJsonDocument(got).toJson().toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1000, 680));
  }
}

}  // namespace
}  // namespace qv::controls
