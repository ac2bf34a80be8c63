// The name-list manager in the control host over a fixture database in the settings folder and
// three scripted devices: the page "所有名单" of the download list and of the first device's
// rows, rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "manage/namelist_db.h"
#include "platform/settings.h"

namespace qv::controls {
namespace {

using F = NameListField;

// Written to devices.json and handed to the host with --script. Device 1 has to stay in the list,
// because the fixture database stores device rows under that id.
const char kScript[] = R"({"rules": [], "devices": [
  {"dev_id": 1, "name": "前门考勤机"},
  {"dev_id": 2, "name": "后门门禁"},
  {"dev_id": 15, "name": "二楼食堂"}
]})";

// card and emp_no go through fromLatin1 and so must be plain ASCII; name is read as UTF-8 and may
// be Chinese. The caller sets other fields.
NameListEntry Entry(int32_t type, const char* card, const char* emp_no, const char* name) {
  NameListEntry e;
  e[F::kListType] = type;
  e[F::kCardNo] = QString::fromLatin1(card);
  e[F::kEmpNo] = QString::fromLatin1(emp_no);
  e[F::kEmpName] = QString::fromUtf8(name);
  return e;
}

// A few rows of each list type in the download list, and rows read back from device 1.
void WriteFixtureDatabase(const QString& folder) {
  platform::SetSettingsDirOverride(folder.toStdString());
  {
    // The inner block closes the database before the override is lifted and before the host
    // process opens the same file.
    NameListDb db;
    ASSERT_TRUE(db.Open(folder + "/basedata.db")) << db.LastError().toStdString();
    NameListEntry white = Entry(kListWhite, "10001", "A01", "张三");
    white[F::kWeek] = 62;
    white[F::kBeginPass] = "08001330";
    white[F::kEndPass] = "12001730";
    white[F::kCustomInfo1] = QStringLiteral("行政部");
    NameListEntry black = Entry(kListBlack, "20001", "", "");
    black[F::kBlackNameTimes] = 3;
    NameListEntry allowance = Entry(kListAllowance, "30001", "C01", "王小明");
    allowance[F::kAllowance] = 150;
    allowance[F::kAllowanceType] = 0;
    allowance[F::kAllowanceTime] = 1;
    allowance[F::kAllowanceStart] = "2026-12-01";
    allowance[F::kAllowanceEnd] = "2026-12-31";
    NameListEntry pass = Entry(kListPass, "40001", "D01", "赵六");
    pass[F::kWeek] = 127;
    pass[F::kBeginPass] = "0000";
    pass[F::kEndPass] = "2359";
    pass[F::kPassword] = "5807";
    pass[F::kRight] = kRightAdvanced;
    NameListEntry both = Entry(kListAttendanceDoor, "50001", "E01", "孙七");
    both[F::kPassword] = "1234";
    both[F::kRight] = kRightOrdinary;
    for (NameListEntry e : {white, Entry(kListWhite, "10002", "A02", "李四"), black, allowance, pass, both})
      ASSERT_TRUE(db.Insert(e));
    // Device 1 gets rows of three list types, so its view on the page of all lists is a mixed one,
    // as the download list is.
    ASSERT_TRUE(db.ReplaceDeviceRows(1, {white, pass, black}));
  }
  platform::SetSettingsDirOverride({});
}

// Runs the host to its end and returns one "name=value" text for each --get, in the order printed.
QStringList RunHost(const QString& folder, const QStringList& actions) {
  QProcess host;
  host.setWorkingDirectory(folder);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The override in WriteFixtureDatabase holds in this process only; the child learns the folder
  // from this variable.
  env.insert("QV_SETTINGS_DIR", folder);
  host.setProcessEnvironment(env);
  host.start(QStringLiteral(QV_CONTROLHOST), QStringList{"--class", "FNameListMgr", "--control-only", "--size", "1017x642",
                                                         "--script", folder + "/devices.json"} + actions);
  // -1 waits without a time limit.
  EXPECT_TRUE(host.waitForFinished(-1));
  EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  QStringList got;
  for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
    // A line that is no JSON object, such as the empty piece after the last newline, parses to an
    // empty object and is passed over.
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.contains("get")) got << o.value("get").toString() + "=" + o.value("value").toVariant().toString();
  }
  return got;
}

TEST(NameListMgrHost, TheDownloadListAndADevicesRowsOnPageAll) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  WriteFixtureDatabase(dir.path());
  QFile script(dir.filePath("devices.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(kScript);
  script.close();
  // Without the variable the pictures land in the temporary folder and vanish with it.
  const QString shots = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path());

  const QString all = shots + "/fnamelistmgr_all.png";
  // Nothing is set before the read, so this also pins the download list as the view the control
  // starts with.
  EXPECT_EQ(RunHost(dir.path(), {"--show", "所有名单", "--get", "Radio1.checked", "--screenshot", all}),
            QStringList{"Radio1.checked=true"});
  EXPECT_EQ(QImage(all).size(), QSize(1017, 642));

  const QString device = shots + "/fnamelistmgr_device.png";
  // Radio1 is read although Radio2 is set: its change to false shows that the two buttons exclude
  // each other and the view has switched.
  EXPECT_EQ(RunHost(dir.path(), {"--show", "所有名单", "--set", "Radio2.checked=true", "--get", "Radio1.checked",
                                 "--screenshot", device}),
            QStringList{"Radio1.checked=false"});
  EXPECT_EQ(QImage(device).size(), QSize(1017, 642));
}

}  // namespace
}  // namespace qv::controls
