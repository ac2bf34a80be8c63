// The consumption terminal's card-result and format sheets in the control host, filled from a
// scripted K57 and rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <initializer_list>

#include "sheet_host_support.h"

namespace qv::controls {
namespace {

using test::Rule;

// A format text: one character per code.
QString Codes(std::initializer_list<int> codes) {
  QString text;
  // Appending a QChar per code keeps values above 0x7F, such as 0x97, as one character each; bytes
  // in a plain literal would be decoded as UTF-8.
  for (int code : codes) text += QChar(static_cast<char16_t>(code));
  return text;
}

QByteArray K57Script() {
  // Canned replies for the terminal's reads. The result texts are split by carriage returns and
  // count by position: the two blanks after 锁卡 hold their places, so 余额不足 stays thirteenth.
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
  return test::Script(rules);
}

TEST(ConsumePagesHost, TheConsumptionSheetsRenderFilled) {
  test::SheetHost host;
  // The script has to be on disk before the first render, and without it no sheet could be filled,
  // so a failure ends the test here.
  ASSERT_TRUE(host.WriteScript("k57.json", K57Script()));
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
  // Each sheet gets a host run and an image of its own. The expected values are JSON strings
  // because the properties read are texts, so "8" would not equal the number 8.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    const test::HostRun run = host.Render({1000, 680}, test::CheckShowRead(row.sheet), {row.get}, png);
    // The checks below rely on the run's output, so a bad exit code stops the whole test, later
    // sheets included, and prints the host's error output.
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonObject read = test::LastCall(run, "ReadCurPageSetup");
    EXPECT_EQ(read.value("Result"), QJsonValue(0)) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(read.value("ErrMsg"), QJsonValue("")) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(test::GotValue(run, row.get), row.value) << run.out.toStdString();
    // A missing or unreadable image loads as a null QImage of size 0 by 0, so this also proves
    // that the file was written.
    EXPECT_EQ(QImage(png).size(), QSize(1000, 680));
  }
}

}  // namespace
}  // namespace qv::controls
