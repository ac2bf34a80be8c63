// The manager-card control in the control host, read from a scripted fake server and rendered
// alone, as a page screenshot is taken.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/golden_image.h"

namespace qv::controls {
namespace {

// Starts the control host as a separate process, feeds it this script in place of a device and
// checks both its JSON output and its screenshot. Group 3 answers with an error and group 4 is
// still scripted, so the picture shows a read that failed in the middle.
const char kScript[] = R"({"rules": [
  {"method": "IDevControl.ReadManagerCard", "args": ["1", "1"], "outs": {"out_menu_entry": 144, "out_card_no": "12345678"}},
  {"method": "IDevControl.ReadManagerCard", "args": ["1", "2"], "outs": {"out_menu_entry": 0, "out_card_no": "87654321"}},
  {"method": "IDevControl.ReadManagerCard", "args": ["1", "3"], "code": 10060},
  {"method": "IDevControl.ReadManagerCard", "args": ["1", "4"], "outs": {"out_menu_entry": 255, "out_card_no": ""}}
]})";

TEST(ManageCardHost, AReadPageMatchesItsGolden) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("script.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(kScript);
  // Closed before the host starts, so that buffered text is on disk when the other process reads
  // it.
  script.close();
  const QString png = dir.filePath("fmanagecard.png");

  QProcess host;
  host.start(QStringLiteral(QV_CONTROLHOST),
             {"--class", "FManageCard", "--control-only", "--size", "420x260", "--script", script.fileName(), "--set",
              "Dev_id=1", "--call", "ReadSetup||", "--screenshot", png});
  // Waits without a time limit, since QProcess would otherwise give up after its default timeout.
  ASSERT_TRUE(host.waitForFinished(-1));
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  QJsonObject read;
  // The output holds one JSON object per line; other lines parse to an empty object and are passed
  // over.
  for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.value("call").toString() == "ReadSetup") read = o;
  }
  EXPECT_EQ(read.value("Result").toInt(), 10060);
  EXPECT_EQ(read.value("ErrMsg").toString(), QStringLiteral("第3组管理卡读取失败."));
  EXPECT_TRUE(test::MatchesGolden(QImage(png), "controlhost_fmanagecard"));
}

}  // namespace
}  // namespace qv::controls
