// The setup control's core: its sheets, the read and write dispatchers by sheet name and by page
// number, read marks and the setting cache, the page set of each device class and the page
// members. Steps of the sheets are stood in for by steps the tests register under the step names
// of the tables.
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

// CheckModel leaves these sheets shown for a clock, for type 0 and after a failed model read. Keep
// them in tab order: VisibleSheets walks the tabs by index and the tests compare whole lists, so a
// swapped pair fails. tsTakePhoto can simply be appended for kModelK91 because it is the last tab.
const QStringList kClockSheets{"tsRunMode",        "tsDisplaySetup",     "tsWorkMode",    "tsDisplaySetupEx",
                               "tsClockRecordFmt", "tsClockListCardFmt", "tsInitSetup",   "tsFonts",
                               "tsInterfaceParam", "tsICCardSetup"};

class DevSetupTest : public test::ControlFixture {
 protected:
  // A device id is set but no model is read yet, so the first ReadSetup of a test still runs the
  // model check unless Model was called before it. The control is shown because some tests click
  // its tabs and ask for real widget visibility.
  void SetUp() override {
    setup = MakeControl<TFDevSetup>("FDevSetup");
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(Set("Dev_id", 1));
    setup->show();
  }

  // Makes the server answer ReadDeviceModel with this type and code. Tests script the method again
  // to change the answer, and the newest rule is the one they rely on. With a code other than 0
  // the type is still filled in, which lets a test prove that the control ignores it.
  void ScriptModel(int32_t type, int32_t code = 0) {
    sim::ScriptRule rule;
    rule.method = "IDevControl.ReadDeviceModel";
    rule.outs = {{"out_type", type}};
    rule.code = code;
    server->Script(rule);
  }
  // The version given here becomes the control's device version after a successful open, and the
  // version gates of the steps compare against it. For a failing open, pass the error as `code`;
  // the version then plays no part.
  void ScriptOpen(double version, int32_t code = 0) {
    sim::ScriptRule rule;
    rule.method = "IDevControl.OpenDevice";
    rule.outs = {{"out_version", version}};
    rule.code = code;
    server->Script(rule);
  }
  // Runs CheckModel for that type (then forgets the calls).
  void Model(int32_t type) {
    // Reading the model here also settles the type for the current Dev_id, so a later ReadSetup
    // does not ask for it again. The calls are cleared afterwards so that ReadDeviceModel does not
    // turn up in the lists the tests compare.
    ScriptModel(type);
    ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
    server->ClearCalls();
  }
  // Stand-in steps: each run is logged as "R:step" or "W:step" and gives codes["R:step"] (0 when
  // not set).
  void StandIn(StepKind kind, const QStringList& names) {
    for (const QString& name : names) {
      const QString key = (kind == StepKind::kRead ? "R:" : "W:") + name;
      // The key is captured by value because the step outlives this loop. The code is looked up at
      // each run, not at registration, so a test may change `codes` after StandInAll. QMap::value
      // gives 0 for a missing key, which means success.
      setup->steps().Register(kind, name, [this, key] {
        ran << key;
        return CallResult::Code(codes.value(key));
      });
    }
  }
  // Takes the place of the steps the control registered for its own sheets. After this a page run
  // reaches the server only through what the dispatchers do themselves, such as OpenDevice and
  // CloseDevice.
  void StandInAll() {
    StandIn(StepKind::kRead, AllStepNames(StepKind::kRead));
    StandIn(StepKind::kWrite, AllStepNames(StepKind::kWrite));
  }
  // Asks the tab bar, not the page widgets: a page that is not the current one is an invisible
  // widget even though its tab is shown.
  QStringList VisibleSheets() const {
    QStringList names;
    for (int i = 0; i < setup->pages()->count(); ++i)
      if (setup->pages()->isTabVisible(i)) names << setup->pages()->widget(i)->objectName();
    return names;
  }
  void Select(const QString& sheet) { setup->SelectSheet(SheetPosition(sheet)); }
  // What a table's rows run, with their gates open (all rows of a read, or of a write after a
  // read of every step).
  static QStringList Expected(const SetupTable& table, const char* prefix) {
    // Gates are not looked at here. Where one is shut the caller has to take that row out itself,
    // as CurrentPageMembersOnEveryVisibleSheet does with WifiParams.
    QStringList names;
    for (const SetupRow& r : table.rows) names << QString::fromLatin1(prefix) + r.step;
    return names;
  }

  TFDevSetup* setup = nullptr;
  QStringList ran;
  QMap<QString, int32_t> codes;
};

TEST_F(DevSetupTest, TheSheetsAreThoseOfThePageControlInOrder) {
  const QStringList names{"tsRunMode",          "tsDisplaySetup",      "tsWorkMode",         "tsDisplaySetupEx",
                          "tsClockRecordFmt",   "tsClockListCardFmt",  "tsDoorSetup",        "tsDoorWorkMode",
                          "tsTimeGroup",        "tsInitSetup",         "tsFonts",            "tsSendMsg",
                          "tsInterfaceParam",   "tsConsumeSetup",      "tsMenuAIDSetup",     "tsConsumeRecordFmt",
                          "tsICCardSetup",      "tsConsumeNameListFmt", "tsConsumeCardResult", "tsConsumeCardFormat",
                          "tsTakePhoto"};
  const QStringList captions{"运行模式", "显示设置", "工作参数", "扩展显示设置", "记录格式", "名单格式",
                             "门禁机常用设置", "门禁机工作模式", "时间段设置", "初始化设定", "字库管理",
                             "发送实时消息", "接口模块参数", "消费设置", "菜单和AID设置", "刷卡记录格式", "刷卡",
                             "名单存储格式", "运行模式和打卡结果", "卡格式控制", "拍照考勤设置"};
  ASSERT_EQ(setup->pages()->objectName(), "PC1");
  EXPECT_EQ(setup->pages()->SheetNames(), names);
  // The position of a sheet is its tab index, and SelectSheet and the Hide properties work with
  // these numbers. Inserting a sheet in the middle would shift every later one. Marks start at 0,
  // meaning that no page has been read.
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(setup->pages()->tabText(i), captions[i]);
    EXPECT_EQ(SheetPosition(names[i]), i);
    EXPECT_EQ(setup->PageReadMark(names[i]), 0);
  }
  EXPECT_FALSE(setup->pages()->isTabVisible(11)) << "tsSendMsg is never shown";
  // Version 0.0 keeps the version-gated steps shut until a device has been opened successfully.
  EXPECT_EQ(setup->deviceVersion(), 0.0);
  EXPECT_TRUE(server->Calls().empty()) << "creation calls no server";
}

// Every step of every table has its code from a sheet's file. A step without code is skipped: a
// read of its sheet runs only the steps that have code and calls the server only to close.
TEST_F(DevSetupTest, EveryStepHasCodeAndOneWithoutIsSkipped) {
  // An empty list means that each step named in the tables found a registered body. A step added
  // to a table without its code, or with a misspelt name, would be listed here.
  EXPECT_EQ(setup->steps().Unregistered(StepKind::kRead), QStringList{});
  EXPECT_EQ(setup->steps().Unregistered(StepKind::kWrite), QStringList{});
  // The run-mode sheet's steps taken away again (a step without a body counts as unregistered).
  for (const SetupRow& row : ReadTableOf("tsRunMode").rows) setup->steps().Register(StepKind::kRead, row.step, {});
  setup->steps().Register(StepKind::kWrite, "DoorTimeParams", {});
  EXPECT_TRUE(setup->steps().Unregistered(StepKind::kRead).contains("WorkModes"));
  EXPECT_EQ(setup->steps().Unregistered(StepKind::kWrite), QStringList{"DoorTimeParams"});
  // Only WorkModes gets a body back, so the read below has exactly one step it can run.
  StandIn(StepKind::kRead, {"WorkModes"});
  EXPECT_FALSE(setup->steps().Unregistered(StepKind::kRead).contains("WorkModes"));
  QString text;
  EXPECT_EQ(setup->ReadPageByName("tsRunMode", text), 0);
  EXPECT_EQ(ran, QStringList{"R:WorkModes"}) << "the other five steps have no code and are skipped";
  // ReadPageByName does not open the device, yet it closes it at the end. Opening is left to the
  // members that call it.
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.CloseDevice(1)"});
}

TEST_F(DevSetupTest, SettingCacheUpperCasesKeysAndComparesValuesExactly) {
  SettingCache cache;
  // A key that was never remembered does not count as unchanged, even against an empty text.
  // Otherwise a first write of an empty value would be dropped.
  EXPECT_FALSE(cache.IsUnchanged("WorkMode", ""));
  cache.Remember("WorkMode", "Ab");
  cache.Remember("ringControl", "1");
  // The same key in other letters replaces the value but keeps its first place: WorkMode=Ab,
  // ringControl=1, WORKMODE=Cd gives the lines WORKMODE, Cd, RINGCONTROL, 1.
  cache.Remember("WORKMODE", "Cd");
  EXPECT_EQ(cache.Lines(), (QStringList{"WORKMODE", "Cd", "RINGCONTROL", "1"}));
  EXPECT_TRUE(cache.IsUnchanged("workmode", "Cd"));
  EXPECT_FALSE(cache.IsUnchanged("workmode", "cd")) << "values are case-sensitive";
  EXPECT_FALSE(cache.IsUnchanged("RecordSave", "Cd"));
}

// --- ReadSetup / WriteSetup ------------------------------------------------------------------

TEST_F(DevSetupTest, ReadSetupOfADeviceTheServerCannotOpen) {
  Model(kModelK63);
  // An entry is put in beforehand to show that ReadSetup empties the cache even when the open
  // fails, so values of an earlier read cannot suppress a later write.
  setup->cache().Remember("WorkMode", "1");
  ScriptOpen(0, 12);
  const test::MemberCall read = Call("ReadSetup", {"old", -1});
  ASSERT_TRUE(read.status.ok());
  // The failure text replaces the host's "old" instead of being added to it, and the server's own
  // code 12 is passed through as the result.
  EXPECT_EQ(read.ErrMsg(), "连接设备失败");
  EXPECT_EQ(read.Result(), 12);
  EXPECT_EQ(setup->PageReadMark("tsRunMode"), 0);
  EXPECT_TRUE(setup->cache().Lines().isEmpty());
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.OpenDevice(1)"}) << "not closed after a failed open";
}

TEST_F(DevSetupTest, ASuccessfulRunModeReadAndTheModelCheckOfANewId) {
  StandInAll();
  // Model is not used here on purpose: ReadSetup has to find out the type of a device id it has
  // not seen, so ReadDeviceModel must come before OpenDevice in the list below.
  ScriptModel(kModelK63);
  ScriptOpen(4.20);
  const test::MemberCall read = Call("ReadSetup", {"old", -1});
  EXPECT_EQ(read.Result(), 0);
  EXPECT_EQ(read.ErrMsg(), "");
  EXPECT_EQ(setup->deviceType(), kModelK63);
  EXPECT_EQ(setup->deviceVersion(), 4.20);
  EXPECT_EQ(setup->pages()->ActiveSheetName(), "tsRunMode") << "the first shown tab of a clock";
  EXPECT_EQ(setup->PageReadMark("tsRunMode"), 1);
  EXPECT_EQ(ran, Expected(ReadTableOf("tsRunMode"), "R:"));
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.ReadDeviceModel(1)", "IDevControl.OpenDevice(1)",
                                              "IDevControl.CloseDevice(1)"}));

  // Clearing the calls leaves the scripted rules in force, so device 2 is answered as a clock as
  // well. Setting Dev_id to the value it already has must not count as a new device.
  server->ClearCalls();
  ASSERT_TRUE(Set("Dev_id", 1));
  Call("ReadSetup", {"", 0});
  EXPECT_TRUE(server->CallTexts("IDevControl.ReadDeviceModel").isEmpty()) << "the same id keeps the type";
  ASSERT_TRUE(Set("Dev_id", 2));
  Call("ReadSetup", {"", 0});
  EXPECT_EQ(server->CallTexts("IDevControl.ReadDeviceModel"), QStringList{"IDevControl.ReadDeviceModel(2)"});
}

// No page has a read mark yet, so WriteSetup passes over all of them. That is a success with code
// 0, unlike a marked page whose steps were not read, which gives a failure. The device is still
// opened and closed.
TEST_F(DevSetupTest, WriteSetupRightAfterCreationWritesNothing) {
  StandInAll();
  const test::MemberCall write = Call("WriteSetup", {"", -1});
  EXPECT_EQ(write.Result(), 0);
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(1)", "IDevControl.CloseDevice(1)"}));
}

TEST_F(DevSetupTest, WriteSetupChecksTheSwipeIntervalOnlyWhenItIsANumber) {
  Model(kModelK63);
  StandInAll();
  auto* interval = new QLineEdit(setup->pages()->Sheet("tsRunMode"));
  interval->setObjectName("edBrushSpace");
  QString text;
  // The page is read first because WriteSetup handles only pages with a read mark, and a step is
  // sent only after its own read succeeded.
  setup->ReadPageByName("tsRunMode", text);
  ran.clear();
  server->ClearCalls();

  // 2.5 is above the limit of 2 seconds. The check comes before OpenDevice, so one bad interval
  // stops the whole write with code 1, and only the closing call reaches the server.
  interval->setText("2.5");
  const test::MemberCall refused = Call("WriteSetup", {"", -1});
  EXPECT_EQ(refused.Result(), 1);
  EXPECT_EQ(refused.ErrMsg(), "两次刷卡时间间隔不能超过2秒");
  EXPECT_TRUE(ran.isEmpty());
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.CloseDevice(1)"}) << "nothing written";

  // The same text with the run-mode sheet hidden passes.
  ASSERT_TRUE(Set("HideWorkMode", false));
  EXPECT_EQ(Call("WriteSetup", {"", -1}).Result(), 0);
  ASSERT_TRUE(Set("HideWorkMode", true));
  EXPECT_TRUE(ran.isEmpty()) << "a hidden sheet is not written";

  // A text that is not a number gets past the limit check, and all six steps of the page run.
  interval->setText("abc");
  const test::MemberCall written = Call("WriteSetup", {"", -1});
  EXPECT_EQ(written.Result(), 0);
  EXPECT_EQ(ran, (QStringList{"W:WorkModes", "W:DoorLockTimes", "W:SwipeIntervals", "W:StatusLamps",
                               "W:WorkPeriods", "W:DeviceGroups"}));
  EXPECT_EQ(setup->PageReadMark("tsRunMode"), 1) << "written, the page may be written again";

  // A second write after another edit, with no read between, is sent again.
  ran.clear();
  EXPECT_EQ(Call("WriteSetup", {"", -1}).Result(), 0);
  EXPECT_EQ(ran.size(), 6);
}

TEST_F(DevSetupTest, WriteSetupKeepsTheEarlierFailureAndAppendsToTheHostsText) {
  Model(kModelK63);
  StandInAll();
  QString text;
  setup->ReadPageByName("tsRunMode", text);
  setup->ReadPageByName("tsDisplaySetup", text);
  // WorkModes fails on the first page while the display page after it succeeds. The result must
  // stay 7: a later success may not overwrite an earlier failure, and a failure on one page does
  // not stop the next.
  codes["W:WorkModes"] = 7;
  const test::MemberCall write = Call("WriteSetup", {"old:", -1});
  EXPECT_EQ(write.Result(), 7);
  EXPECT_EQ(write.ErrMsg(), "old:工作模式写入失败,");
  EXPECT_TRUE(ran.contains("W:DisplayScreens")) << "the later page is written";

  // Step failures are added after the host's "old:", but a failed open puts its own text in place
  // of it.
  ScriptOpen(0, 10060);
  const test::MemberCall closed = Call("WriteSetup", {"old:", -1});
  EXPECT_EQ(closed.ErrMsg(), "连接设备失败");
  EXPECT_EQ(closed.Result(), 10060);
}

// --- the tables by sheet name ---------------------------------------------------------------

TEST_F(DevSetupTest, PageTablesTextsMarksAndGates) {
  StandInAll();
  QString text;
  // Ring times and backlight periods fail with the same words.
  codes["W:RingTimes"] = 7;
  codes["W:BacklightPeriods"] = 9;
  setup->ReadPageByName("tsWorkMode", text);
  EXPECT_EQ(setup->WritePageByName("tsWorkMode", text), 9);
  EXPECT_EQ(text, "打铃时间写入失败,打铃时间写入失败,");
  EXPECT_EQ(setup->PageReadMark("tsWorkMode"), 1) << "a write leaves the mark";

  // The record format: a failed save stops the page; the mark stays.
  setup->ReadPageByName("tsClockRecordFmt", text);
  ran.clear();
  // This page differs from the others: once the save format fails, the return format is not run,
  // so `ran` holds a single entry. With the save format at 0 the return format gets its turn, and
  // its code 6 comes back.
  codes["W:RecordSaveFormat"] = 5;
  EXPECT_EQ(setup->WritePageByName("tsClockRecordFmt", text), 5);
  EXPECT_EQ(text, "记录存储格式写入失败,");
  EXPECT_EQ(ran, QStringList{"W:RecordSaveFormat"});
  EXPECT_EQ(setup->PageReadMark("tsClockRecordFmt"), 1);
  codes["W:RecordSaveFormat"] = 0;
  codes["W:RecordReturnFormat"] = 6;
  EXPECT_EQ(setup->WritePageByName("tsClockRecordFmt", text), 6);
  EXPECT_EQ(text, "记录返回格式读取失败,");
  EXPECT_EQ(setup->PageReadMark("tsClockRecordFmt"), 1);
  codes["W:RecordReturnFormat"] = 0;
  EXPECT_EQ(setup->WritePageByName("tsClockRecordFmt", text), 0);
  EXPECT_EQ(setup->PageReadMark("tsClockRecordFmt"), 1);

  // Sheets without write steps keep their marks; a not-reported failure is dropped.
  setup->ReadPageByName("tsICCardSetup", text);
  EXPECT_EQ(setup->WritePageByName("tsICCardSetup", text), 0);
  EXPECT_EQ(setup->PageReadMark("tsICCardSetup"), 1);
  // The failure of CardParams is not reported: code 3 becomes 0 and the text stays empty. The mark
  // is set all the same, because it records that the page was run, not that it succeeded.
  codes["R:CardParams"] = 3;
  EXPECT_EQ(setup->ReadPageByName("tsICCardSetup", text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(setup->PageReadMark("tsICCardSetup"), 1) << "set after a run, successful or not";

  // Version gates, on the version of the last successful open (0.0 until then).
  ran.clear();
  // The device has not been opened in this test, so the version is still 0.0. A page whose gate is
  // shut gives 11 with a text of its own, whereas a gated step within a larger page is silently
  // left out.
  EXPECT_EQ(setup->ReadPageByName("tsInterfaceParam", text), 11);
  EXPECT_EQ(text, "该版本不允许");
  setup->ReadPageByName("tsDisplaySetupEx", text);
  EXPECT_FALSE(ran.contains("R:PowerOnTexts"));
  ScriptOpen(4.12);
  // ReadPageByName never opens the device, so ReadPageSetup is called just to bring in the new
  // version. Page 5 will do, since any page number opens the device for reading. At 4.12 both the
  // interface parameters and the power-on texts are allowed.
  Call("ReadPageSetup", {5, "", 0});
  ran.clear();
  EXPECT_EQ(setup->ReadPageByName("tsInterfaceParam", text), 0);
  setup->ReadPageByName("tsDisplaySetupEx", text);
  EXPECT_EQ(ran, QStringList{"R:InterfaceParams"} + Expected(ReadTableOf("tsDisplaySetupEx"), "R:"));
  codes["R:PowerOnTexts"] = 4;
  codes["R:LoginTexts"] = 4;
  EXPECT_EQ(setup->ReadPageByName("tsDisplaySetupEx", text), 4);
  EXPECT_EQ(text, "上电字符串读取失败,上电字符串读取失败,");
}

// The gate is the visible state of the WiFi group, not the type itself. CheckModel shows the group
// for kModelK63 and hides it for kModelK57, so the same table runs four steps for the clock and
// three for the consumption terminal.
TEST_F(DevSetupTest, TheWifiReadFollowsTheWifiGroup) {
  StandInAll();
  QString text;
  Model(kModelK63);
  setup->ReadPageByName("tsWorkMode", text);
  EXPECT_TRUE(ran.contains("R:WifiParams"));
  ran.clear();
  Model(kModelK57);
  setup->ReadPageByName("tsWorkMode", text);
  EXPECT_EQ(ran, (QStringList{"R:WorkModes", "R:RingTimes", "R:BacklightPeriods"}));
}

TEST_F(DevSetupTest, OpeningAnUnreadPageReadsItAndReportsItsFailure) {
  Model(kModelK63);
  StandInAll();
  codes["R:RingTimes"] = 7;
  QSignalSpy spy(setup, &TFDevSetup::OnPageChangeError);
  QTabBar* bar = setup->pages()->tabBar();
  // A real click on the tab is needed, since this is the path on which opening an unread page
  // reads it. A failure there has no caller to return to, so it is reported through
  // OnPageChangeError.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(SheetPosition("tsWorkMode")).center());
  ASSERT_EQ(setup->pages()->ActiveSheetName(), "tsWorkMode");
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toBool(), true);
  EXPECT_EQ(spy[0][1].toString(), "打铃时间读取失败,");
  EXPECT_EQ(setup->PageReadMark("tsWorkMode"), 1);
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.CloseDevice(1)"}) << "read without opening";

  // Back and forth: a page read since it was last written is not read again.
  ran.clear();
  // tsRunMode was the current tab after CheckModel but had not been read, so coming back to it
  // reads it. tsWorkMode keeps its mark although RingTimes failed, so it is not read again and no
  // second error is signalled.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(SheetPosition("tsRunMode")).center());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(SheetPosition("tsWorkMode")).center());
  EXPECT_EQ(ran, Expected(ReadTableOf("tsRunMode"), "R:"));
  EXPECT_EQ(spy.count(), 1);
}

// Each page's read and write run their steps in the order of the page tables, with their failure
// texts: every read failing (code 3); every write failing after successful reads (code 5), where
// the steps not reported add nothing; every write after failed reads, left out with its text and
// the read's code.
TEST_F(DevSetupTest, EveryPageRunsItsStepsWithTheirTexts) {
  // Each row gives the sheet, the type to show it under, and three expected texts: all reads
  // failing, all writes failing after good reads, and all writes left out after failed reads. An
  // empty text also means that code 0 is expected. For tsConsumeSetup a failed write adds nothing
  // and gives 0, but a write that was left out gives its text and code 3.
  struct Page {
    const char* sheet;
    int32_t type;
    const char* reads;
    const char* writes;
    const char* writes_not_read;
  };
  const char* const run_writes =
      "工作模式写入失败,门禁设置写入失败,打卡时间间隔设置写失败,外设接口写入失败,工作时间段写入失败,设备分组标识写入失败,";
  const char* const display_ex_writes =
      "月份显示设置写入失败,星期显示设置写入失败,上下午显示设置写入失败,排班显示写入失败,打卡结果显示写入失败,"
      "打卡结果显示写入失败,图标设置失败.上电字符串设置失败上电字符串设置失败";
  const char* const door_writes =
      "时间设置设置失败,自动调整时间设置失败,进出门类型设置失败,开门方式设置失败,记录预警值设置失败,开门卡组设置失败,"
      "背光方式设置失败,打卡间隔设置失败,";
  const char* const time_group_writes = "时间段设置失败,时间组设置失败,星期属性设置失败,日属性设置失败,";
  const Page pages[] = {
      {"tsDisplaySetup", kModelK63, "显示设置读取失败,", "显示设置写入失败,", "显示设置写入失败,"},
      {"tsRunMode", kModelK63,
       "工作模式读取失败,门禁设置读取失败,打卡时间间隔设置读取失败,外设接口读取失败,工作时间段读取失败,设备分组标识读取失败,",
       run_writes, run_writes},
      {"tsWorkMode", kModelK63, "工作模式读取失败,打铃时间读取失败,背光读取失败,读取设备WIFI参数失败,",
       "工作模式写入失败,打铃时间写入失败,打铃时间写入失败,设置WIFI参数失败",
       "工作模式写入失败,打铃时间写入失败,打铃时间写入失败,设置WIFI参数失败"},
      {"tsWorkMode", kModelK57, "工作模式读取失败,打铃时间读取失败,背光读取失败,",
       "工作模式写入失败,打铃时间写入失败,打铃时间写入失败,", "工作模式写入失败,打铃时间写入失败,打铃时间写入失败,"},
      {"tsDisplaySetupEx", kModelK63,
       "月份显示设置读取失败,星期显示设置读取失败,上下午显示设置读取失败,排班显示读取失败,打卡结果显示读取失败,"
       "打卡结果显示读取失败,图标读取错误.上电字符串读取失败,上电字符串读取失败,",
       display_ex_writes, display_ex_writes},
      {"tsClockRecordFmt", kModelK63, "记录存储格式读取失败,记录返回格式读取失败,", "记录存储格式写入失败,",
       "记录存储格式写入失败,记录返回格式读取失败,"},
      {"tsClockListCardFmt", kModelK63, "记录存储格式读取失败,", "记录存储格式写入失败,", "记录存储格式写入失败,"},
      {"tsICCardSetup", kModelK63, "", "", ""},
      {"tsInitSetup", kModelK63, "", "", ""},
      {"tsFonts", kModelK63, "", "", ""},
      {"tsInterfaceParam", kModelK63, "读取失败", "接口模块设置失败", "接口模块设置失败"},
      {"tsDoorSetup", kModelK95,
       "时间设置读取失败,自动调整时间读取失败,进出门类型读取失败,开门方式读取失败,记录预警值读取失败,开门卡组读取失败,"
       "显示屏背光读取失败,打卡时间间隔设置读取失败,",
       door_writes, door_writes},
      {"tsTimeGroup", kModelK95, "时间段读取失败,时间组读取失败,星期属性读取失败,日属性读取失败,", time_group_writes,
       time_group_writes},
      {"tsDoorWorkMode", kModelK95, "门禁机工作模式读取失败.", "门禁机工作模式设置失败.", "门禁机工作模式设置失败."},
      {"tsConsumeSetup", kModelK57,
       "消费模式读取失败,最底消费金额读取失败,消费时间段读取失败,读取企业ID失败,读取消费认证模式失败,联机交易读卡方式设置失败", "",
       "消费设置写入失败,"},
      {"tsMenuAIDSetup", kModelK57, "读取消费菜单失败读取AID失败", "", "设置消费菜单和AID失败"},
      {"tsConsumeCardResult", kModelK57,
       "读取消费机打卡结果失败读取消费机提示音控制失败读取消费机运行模式失败读取消费机打卡时间间隔失败", "",
       "设置消费机打卡结果失败设置消费机提示音控制失败设置消费机运行模式失败设置消费机打卡时间间隔失败"},
      {"tsConsumeCardFormat", kModelK57, "读取卡格式控制失败读取CPU卡参数失败", "",
       "设置卡格式控制失败设置CPU卡认证模式失败"},
      {"tsConsumeRecordFmt", kModelK57, "读取卡记录存储格式失败读取卡记录返回格式失败", "",
       "设置卡记录返回格式失败设置卡记录存储格式失败"},
      {"tsConsumeNameListFmt", kModelK57, "读取名单存储格式失败", "", "设置名单存储格式失败"},
      {"tsTakePhoto", kModelK91, "读取照片存储参数失败读取照片类型失败读取照片失败", "设置照片类型失败", "设置照片类型失败"},
  };
  StandInAll();
  for (const Page& page : pages) {
    SCOPED_TRACE(page.sheet);
    ASSERT_NO_FATAL_FAILURE(Model(page.type));
    ScriptOpen(4.20);
    Call("ReadPageSetup", {5, "", 0});  // the version of the gates
    // Changing the device id and back makes the control forget which steps were read, so nothing
    // from the previous row or from the version read above lets a write through. The version
    // itself is kept for the gates.
    ASSERT_TRUE(Set("Dev_id", 2));       // no read so far
    ASSERT_TRUE(Set("Dev_id", 1));
    QString text;
    codes.clear();
    for (const QString& step : AllStepNames(StepKind::kRead)) codes["R:" + step] = 3;
    for (const QString& step : AllStepNames(StepKind::kWrite)) codes["W:" + step] = 5;
    // The first character is tested: an empty text is a lone terminator, hence 0, and the page is
    // expected to give code 0 because its failures are not reported.
    EXPECT_EQ(setup->ReadPageByName(page.sheet, text), *page.reads ? 3 : 0);
    EXPECT_EQ(text, QString::fromUtf8(page.reads));
    EXPECT_EQ(setup->WritePageByName(page.sheet, text), *page.writes_not_read ? 3 : 0);
    EXPECT_EQ(text, QString::fromUtf8(page.writes_not_read)) << "after failed reads";

    // The write codes stay at 5 while the reads now succeed, so this time the writes do run and
    // fail on their own. On tsClockRecordFmt only the first text appears, because its first
    // failure stops the page.
    for (const QString& step : AllStepNames(StepKind::kRead)) codes["R:" + step] = 0;
    setup->ReadPageByName(page.sheet, text);
    EXPECT_EQ(setup->WritePageByName(page.sheet, text), *page.writes ? 5 : 0);
    EXPECT_EQ(text, QString::fromUtf8(page.writes));
  }
}

// --- the read-success rule and the cache ----------------------------------------------------

TEST_F(DevSetupTest, AFailedReadIsNeverWrittenBack) {
  Model(kModelK63);
  StandInAll();
  Select("tsRunMode");
  // One step of six fails. The other five keep their right to be written, because success is
  // recorded for each step and not for the page.
  codes["R:WorkModes"] = 7;
  const test::MemberCall read = Call("ReadSetup", {"", 0});
  EXPECT_EQ(read.Result(), 7);
  EXPECT_EQ(read.ErrMsg(), "工作模式读取失败,");
  EXPECT_EQ(setup->PageReadMark("tsRunMode"), 1);
  ran.clear();
  const test::MemberCall write = Call("WriteSetup", {"", 0});
  EXPECT_EQ(write.Result(), 7) << "values left out are a failure, with the read's code";
  EXPECT_EQ(write.ErrMsg(), "工作模式写入失败,");
  EXPECT_EQ(ran, (QStringList{"W:DoorLockTimes", "W:SwipeIntervals", "W:StatusLamps", "W:WorkPeriods",
                              "W:DeviceGroups"}))
      << "the work modes were not read";

  // Reads of another device do not count for this one.
  codes.clear();
  QString text;
  setup->ReadPageByName("tsRunMode", text);
  ASSERT_TRUE(Set("Dev_id", 2));
  ran.clear();
  // The type is set directly, so the new id is treated as a clock without a CheckModel call.
  setup->setDeviceType(kModelK63);
  const test::MemberCall other = Call("WriteSetup", {"", 0});
  EXPECT_TRUE(ran.isEmpty());
  // For device 2 there was no read at all and therefore no read code to pass on, so kNotRead is
  // used, and each of the six steps adds its text.
  EXPECT_EQ(other.Result(), TFDevSetup::kNotRead);
  EXPECT_EQ(other.ErrMsg(), "工作模式写入失败,门禁设置写入失败,打卡时间间隔设置写失败,外设接口写入失败,工作时间段写入失败,"
                            "设备分组标识写入失败,");
}

TEST_F(DevSetupTest, InterfaceParametersGoWithTheWorkParametersOnlyOnceRead) {
  Model(kModelK63);
  StandInAll();
  QString text;
  setup->ReadPageByName("tsWorkMode", text);
  // The table of tsWorkMode also holds a write step for the interface parameters, whose read
  // belongs to another page. Without that read the step is left out, or unread values would go to
  // the device.
  setup->WritePageByName("tsWorkMode", text);
  EXPECT_FALSE(ran.contains("W:InterfaceParams"));
  // Page 6 reads the interface parameters, and 4.05 is enough for their gate, while
  // ReadPageSetupByNumber finds it shut at 4.04. Reading by page number leaves the page mark alone
  // but does count as a read of the step.
  ScriptOpen(4.05);
  Call("ReadPageSetup", {6, "", 0});
  ran.clear();
  setup->WritePageByName("tsWorkMode", text);
  EXPECT_TRUE(ran.contains("W:InterfaceParams"));
}

// A write that succeeds remembers what it sent: A read, X written, A written again is sent.
TEST_F(DevSetupTest, WritingBackTheFirstValueIsSent) {
  int32_t language = 0;
  setup->steps().Register(StepKind::kRead, "DeviceLanguage", [this] {
    int32_t value = 0;
    const CallResult call = setup->server().Dev.ReadDeviceLanguage(setup->devId(), value);
    // Remembered only after a successful call, so a value that never arrived cannot make a later
    // write look unnecessary.
    if (call.ok()) setup->cache().Remember("Language", QString::number(value));
    return call;
  });
  setup->steps().Register(StepKind::kWrite, "DeviceLanguage", [this, &language] {
    const QString value = QString::number(language);
    // An unchanged value is reported as success without a server call.
    if (setup->cache().IsUnchanged("Language", value)) return CallResult::Code(0);
    const CallResult call = setup->server().Dev.SetDeviceLanguage(setup->devId(), language);
    if (call.ok()) setup->cache().Remember("Language", value);
    return call;
  });
  sim::ScriptRule rule;
  rule.method = "IDevControl.ReadDeviceLanguage";
  rule.outs = {{"out_language", 1}};
  server->Script(rule);
  QString text;
  setup->ReadPageByName("tsFonts", text);
  // The device gives 1 and the cache holds 1. Writing 1 is skipped, 2 is sent and remembered, 1
  // differs from 2 and is sent, and the last 1 is skipped. If the cache kept the value first read,
  // the return to 1 would be lost and the device would stay at 2.
  for (int value : {1, 2, 1, 1}) {
    language = value;
    setup->WritePageByName("tsFonts", text);
  }
  EXPECT_EQ(server->CallTexts("IDevControl.SetDeviceLanguage"),
            (QStringList{"IDevControl.SetDeviceLanguage(1, 2)", "IDevControl.SetDeviceLanguage(1, 1)"}));
}

// A raised call that a step or member does not handle itself is the member's error; the page
// members still close the device.
TEST_F(DevSetupTest, RaisedCallsBecomeTheMembersError) {
  // The model check runs before OpenDevice, so when it raises there is nothing open and no
  // CloseDevice is expected.
  server->ScriptRaised("IDevControl.ReadDeviceModel", "gone");
  const test::MemberCall read = Call("ReadSetup", {"", 0});
  EXPECT_FALSE(read.status.ok());
  EXPECT_EQ(read.status.message, "gone");
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.ReadDeviceModel(1)"}) << "nothing opened";

  Model(kModelK63);
  // With `true` as the second option the step lets a raised call through to the member, which
  // reports it as an error status. CloseDevice must still follow, or the device would stay open
  // after the error.
  setup->steps().Register(StepKind::kRead, "WorkModes", [] { return CallResult::Raised("lost"); },
                          StepOptions{-1, true});
  const test::MemberCall page = Call("ReadPageSetup", {0, "", 0});
  EXPECT_FALSE(page.status.ok());
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(1)", "IDevControl.CloseDevice(1)"}));

  // A step that handles a raised call itself reports its failure value.
  setup->steps().Register(StepKind::kRead, "WorkModes", [] { return CallResult::Raised("lost"); }, StepOptions{-3});
  const test::MemberCall handled = Call("ReadPageSetup", {0, "", 0});
  EXPECT_TRUE(handled.status.ok());
  EXPECT_EQ(handled.Result(), -3);
  EXPECT_EQ(handled.ErrMsg(), "工作模式读取失败,");

  server->ScriptRaised("IDevControl.OpenDevice", "no server");
  EXPECT_FALSE(Call("WriteSetup", {"", 0}).status.ok());
}

// --- members by page number -----------------------------------------------------------------

TEST_F(DevSetupTest, ReadPageSetupByNumber) {
  Model(kModelK63);
  StandInAll();
  const test::MemberCall ok = Call("ReadPageSetup", {0, "old", -1});
  EXPECT_EQ(ok.Result(), 0);
  EXPECT_EQ(ok.ErrMsg(), "");
  EXPECT_EQ(ran, Expected(ReadTableOf("tsRunMode"), "R:"));
  EXPECT_EQ(setup->PageReadMark("tsRunMode"), 0) << "page numbers leave the marks";

  // Both steps fail, the texts are joined in table order, and the code of the last failure, 10060,
  // replaces the 7.
  codes["R:WorkModes"] = 7;
  codes["R:DeviceGroups"] = 10060;
  const test::MemberCall failed = Call("ReadPageSetup", {0, "", -1});
  EXPECT_EQ(failed.ErrMsg(), "工作模式读取失败,设备分组标识读取失败,");
  EXPECT_EQ(failed.Result(), 10060);

  // 4.04 is just below what the interface parameters on page 6 need. The numbers 9, -1 and 7 get
  // the same answer, so a caller cannot tell a shut gate from a number that has no page to read.
  ScriptOpen(4.04);
  for (int page : {6, 9, -1, 7}) {
    const test::MemberCall r = Call("ReadPageSetup", {page, "", -1});
    EXPECT_EQ(r.ErrMsg(), "该版本不允许") << page;
    EXPECT_EQ(r.Result(), 11) << page;
  }
  ran.clear();
  // Writing behaves differently from reading here: the shut page 6 is no failure. The result is 0,
  // the host's "x" is emptied and no step runs.
  const test::MemberCall w = Call("WritePageSetup", {6, "x", -1});
  EXPECT_EQ(w.Result(), 0);
  EXPECT_EQ(w.ErrMsg(), "");
  EXPECT_TRUE(ran.isEmpty());

  // Page 0 of a consumption device reads display screen 1; of a door device nothing.
  ran.clear();
  Model(kModelK57);
  Call("ReadPageSetup", {0, "", -1});
  Model(kModelK95);
  Call("ReadPageSetup", {0, "", -1});
  EXPECT_EQ(ran, QStringList{"R:DisplayScreenOne"});
}

TEST_F(DevSetupTest, WritePageSetupOpensOnlyForPageZero) {
  StandInAll();
  // Every step read, so every write is sent.
  ScriptOpen(4.20);
  // Pages 0 to 6 are read first because steps that were not read would be left out of the writes
  // below. Version 4.20 keeps the gates open during these reads.
  for (int page = 0; page <= 6; ++page) Call("ReadPageSetup", {page, "", 0});
  server->ClearCalls();
  ran.clear();
  const test::MemberCall display_ex = Call("WritePageSetup", {3, "", -1});
  EXPECT_EQ(display_ex.Result(), 0);
  EXPECT_EQ(ran, Expected(WriteTableOfPage(3), "W:"));
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.CloseDevice(1)"});

  // Page 0 opens the device; the version it gives gates the pages written after it.
  ScriptOpen(4.11);
  // WritePageSetup opens the device for page 0 only, so this call is what lowers the known version
  // to 4.11. Page 3 then goes by the remembered version and drops the power-on and login texts,
  // which need a newer device.
  Call("WritePageSetup", {0, "", -1});
  ran.clear();
  Call("WritePageSetup", {3, "", -1});
  EXPECT_FALSE(ran.contains("W:PowerOnTexts"));
  EXPECT_FALSE(ran.contains("W:LoginTexts"));

  ran.clear();
  Call("WritePageSetup", {1, "", -1});
  EXPECT_EQ(ran, (QStringList{"W:RingTimes", "W:BacklightPeriods", "W:InterfaceParams"}));
  // All three steps fail with different codes. The result is 4 and there are only two texts, so
  // the failure of InterfaceParams with 5 is left unreported on this page.
  codes["W:RingTimes"] = 3;
  codes["W:BacklightPeriods"] = 4;
  codes["W:InterfaceParams"] = 5;
  const test::MemberCall ring = Call("WritePageSetup", {1, "", -1});
  EXPECT_EQ(ring.ErrMsg(), "打铃时间写入失败,打铃时间写入失败,");
  EXPECT_EQ(ring.Result(), 4);

  ran.clear();
  Call("WritePageSetup", {7, "", -1});
  EXPECT_EQ(ran, QStringList{"W:DeviceLanguage"});

  server->ClearCalls();
  // After a failed open this member still calls CloseDevice, whereas ReadSetup does not.
  ScriptOpen(0, 16);
  const test::MemberCall run = Call("WritePageSetup", {0, "", -1});
  EXPECT_EQ(run.ErrMsg(), "连接设备失败");
  EXPECT_EQ(run.Result(), 16);
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(1)", "IDevControl.CloseDevice(1)"}));
}

// ReadCurPageSetup and WriteCurPageSetup act on the sheet shown, inside one open/close bracket.
TEST_F(DevSetupTest, CurrentPageMembersOnEveryVisibleSheet) {
  for (int32_t type : {kModelK63, kModelK57, kModelK95}) {
    Model(type);
    StandInAll();
    ScriptOpen(4.20);
    for (const QString& sheet : VisibleSheets()) {
      Select(sheet);
      ran.clear();
      server->ClearCalls();
      const test::MemberCall read = Call("ReadCurPageSetup", {"", -1});
      ASSERT_TRUE(read.status.ok());
      EXPECT_EQ(read.Result(), 0) << sheet.toStdString();
      QStringList reads = Expected(ReadTableOf(sheet), "R:");
      // Expected lists the rows with every gate open. Version 4.20 opens the version gates, so the
      // WiFi row is the one that may have to go.
      if (!setup->wifiGroupShown()) reads.removeAll("R:WifiParams");
      EXPECT_EQ(ran, reads) << sheet.toStdString();
      EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(1)", "IDevControl.CloseDevice(1)"}));
      // The mark is still 0, so neither choosing the sheet from code nor this member counts as a
      // page read. A later WriteSetup would pass over the page.
      EXPECT_EQ(setup->PageReadMark(sheet), 0);
      ran.clear();

      // Right after the read every value may be sent: nothing is left out (the steps each page
      // writes are checked by EveryPageRunsItsStepsWithTheirTexts).
      const test::MemberCall write = Call("WriteCurPageSetup", {"", -1});
      // A step left out because it was not read would bring a code and a text, so 0 and an empty
      // text show that the read through the current-page member unlocked the writes.
      EXPECT_EQ(write.Result(), 0) << sheet.toStdString();
      EXPECT_EQ(write.ErrMsg(), "") << sheet.toStdString();
    }
  }
}

// --- page sets, visibility, the driver ------------------------------------------------------

TEST_F(DevSetupTest, CheckModelShowsThePagesOfTheDeviceClass) {
  // grp1 is the expected state of the sector group and grp2 that of the WiFi group. The cases run
  // on one control, so their order matters: type 0 expects true and true as first case, but false
  // and false after kModelK57 has hidden both groups. Moving or adding a case changes what the
  // following ones must expect.
  struct Case {
    int32_t type;
    QStringList sheets;
    bool grp1;
    bool grp2;
  };
  const QStringList consumption{"tsRunMode",      "tsDisplaySetup",     "tsWorkMode",          "tsDisplaySetupEx",
                                "tsInitSetup",    "tsFonts",            "tsConsumeSetup",      "tsMenuAIDSetup",
                                "tsConsumeRecordFmt", "tsICCardSetup", "tsConsumeNameListFmt", "tsConsumeCardResult",
                                "tsConsumeCardFormat"};
  const QStringList door{"tsDoorSetup", "tsDoorWorkMode", "tsTimeGroup", "tsInitSetup", "tsFonts", "tsICCardSetup"};
  // The groups: the clock hides grp1 and shows grp2; another type leaves them as they were.
  for (const Case& c : {Case{0, kClockSheets, true, true}, Case{kModelK63, kClockSheets, false, true},
                        Case{kModelK57, consumption, false, false}, Case{0, kClockSheets, false, false},
                        Case{kModelK95, door, false, false}, Case{kModelK91, kClockSheets + QStringList{"tsTakePhoto"}, false, true}}) {
    ScriptModel(c.type);
    const test::MemberCall check = Call("CheckModel", {-1});
    ASSERT_TRUE(check.status.ok());
    EXPECT_EQ(check.Result(), 0);
    EXPECT_EQ(setup->deviceType(), c.type);
    EXPECT_EQ(VisibleSheets(), c.sheets) << c.type;
    EXPECT_EQ(setup->sectorGroupShown(), c.grp1) << c.type;
    EXPECT_EQ(setup->wifiGroupShown(), c.grp2) << c.type;
    // isHidden tells whether the group itself was hidden. isVisible would also be false whenever
    // its page is not the current tab.
    EXPECT_EQ(setup->sectorGroup()->isHidden(), !c.grp1);
    EXPECT_EQ(setup->wifiGroup()->isHidden(), !c.grp2);
    EXPECT_TRUE(setup->pages()->isVisible());
    EXPECT_EQ(setup->pages()->currentIndex(), SheetPosition(c.sheets.front())) << "the first shown tab";
    // The time-period grid shows the fixed amount and count only for a consumption terminal.
    auto* periods = setup->findChild<QTableView*>("dbgTimePeriods");
    ASSERT_NE(periods, nullptr);
    // The header texts are checked together with the hidden state, so a column inserted before
    // them cannot make the test look at the wrong ones.
    for (int column : {6, 7}) {
      EXPECT_EQ(periods->model()->headerData(column, Qt::Horizontal).toString(), column == 6 ? "固定金额" : "固定次数");
      EXPECT_EQ(periods->isColumnHidden(column), c.type != kModelK57) << c.type;
    }
  }
  // A failed model read: its code, type 0 and the clock set.
  ScriptModel(kModelK95, 10060);
  const test::MemberCall failed = Call("CheckModel", {-1});
  EXPECT_EQ(failed.Result(), 10060);
  EXPECT_EQ(setup->deviceType(), 0);
  EXPECT_EQ(VisibleSheets(), kClockSheets);
}

TEST_F(DevSetupTest, HidePropertiesAreTheTabVisibilityOfFixedPositions) {
  // Each property is tied to a tab number, whatever its name suggests: HideWorkParam works on tab
  // 1, which is tsDisplaySetup, and HideDisplaySetup on tab 3. Hosts depend on these numbers, so
  // go by this list and not by the names.
  const std::pair<const char*, int> props[] = {{"HideWorkMode", 0},  {"HideWorkParam", 1},   {"HideDisplaySetup", 3},
                                               {"HideDisplaySetupEx", 4}, {"HideRecordFmt", 5}, {"HideICCardSetup", 6},
                                               {"HideIntSetup", 7},  {"HideFontSetup", 8}};
  for (const auto& [name, position] : props) {
    ASSERT_TRUE(Set(name, false));
    EXPECT_FALSE(setup->pages()->isTabVisible(position)) << name;
    EXPECT_EQ(setup->property(name), QVariant(false)) << name;
    ASSERT_TRUE(Set(name, true));
    EXPECT_TRUE(setup->pages()->isTabVisible(position)) << name << ": True shows the page";
    EXPECT_EQ(setup->property(name), QVariant(true)) << name;
  }
  EXPECT_TRUE(setup->pages()->isTabVisible(2)) << "no property for position 2";
  // Hiding tab 0 while it is current makes the tab widget move to another tab. That move must not
  // trigger the read that a click on an unread page does.
  EXPECT_TRUE(server->Calls().empty()) << "hiding the shown tab reads no page";
}

TEST_F(DevSetupTest, SetPageVisibleAndCloseIQuorvanex) {
  // A door controller hides most of the sheets, so if any of the flags were obeyed, further tabs
  // would appear in the second list.
  Model(kModelK95);
  const QStringList before = VisibleSheets();
  const test::MemberCall set = Call("SetPageVisible", {true, true, true, true, true, true, true, true, true, -1});
  EXPECT_EQ(set.Result(), 0);
  EXPECT_EQ(VisibleSheets(), before) << "the flags are not used";

  sim::ScriptRule rule;
  rule.method = "IDevControl.CloseDriver";
  // The driver's close raises, and the member must still end with an ok status. The single logged
  // call also shows that SetPageVisible sends nothing to the server.
  rule.raised = true;
  server->Script(rule);
  EXPECT_TRUE(Call("CloseIQuorvanex", {}).status.ok());
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.CloseDriver()"});
}

TEST_F(DevSetupTest, DestroyHooksRunBeforeOnDestroy) {
  QStringList order;
  setup->AddDestroyHook([&order] { order << "hook 1"; });
  // This hook throws after logging itself. The exception must stay inside the teardown, and
  // OnDestroy must still be signalled after it.
  setup->AddDestroyHook([&order] {
    order << "hook 2";
    throw std::runtime_error("a hook that fails");
  });
  QObject::connect(setup, &ControlFrame::OnDestroy, [&order] { order << "OnDestroy"; });
  // The control is destroyed here and not left to the fixture, because the hooks write to `order`,
  // a local that is gone once the test body ends.
  DestroyControl();
  EXPECT_EQ(order, (QStringList{"hook 1", "hook 2", "OnDestroy"}));
}

// Sheet files attach in page order whatever the order of their list; their destroy hooks run in
// the same order, before OnDestroy.
QStringList attached;
// Attach functions are passed by name and have no captures, so they log to a list at namespace
// level. The test empties it before use.
void AttachFonts(SetupSheet& s) {
  attached << s.sheet()->objectName();
  s.OnDestroy([] { attached << "destroy tsFonts"; });
}
void AttachRunMode(SetupSheet& s) {
  attached << s.sheet()->objectName();
  s.OnDestroy([] { attached << "destroy tsRunMode"; });
}
// Registered under a sheet name that does not exist. It must not be called, so "unknown" should
// not appear in the log.
void AttachNothing(SetupSheet&) { attached << "unknown"; }

TEST_F(DevSetupTest, SheetFilesAttachAndAreDestroyedInPageOrder) {
  attached.clear();
  // The fonts entry comes first although tsFonts is tab 10 and tsRunMode tab 0. The expected order
  // follows the tabs, and the unknown name is passed over without stopping the others.
  AttachSetupModules(*setup, {{"tsFonts", AttachFonts}, {"NoSheet", AttachNothing}, {"tsRunMode", AttachRunMode}});
  EXPECT_EQ(attached, (QStringList{"tsRunMode", "tsFonts"}));
  QObject::connect(setup, &ControlFrame::OnDestroy, [] { attached << "OnDestroy"; });
  DestroyControl();
  EXPECT_EQ(attached, (QStringList{"tsRunMode", "tsFonts", "destroy tsRunMode", "destroy tsFonts", "OnDestroy"}));
}

// --- screenshots ----------------------------------------------------------------------------

struct ShotCase {
  const char* name;
  int32_t type;
  const char* size;  // wide enough for every tab of the class
};

// Does not use the control fixture: the control runs in a separate host process, which gets its
// server answers from a script file.
class DevSetupShot : public testing::TestWithParam<ShotCase> {};

TEST_P(DevSetupShot, TheControlAfterCheckModel) {
  // Holds the script, and the picture too unless QV_SCREENSHOT_DIR names a folder. It is deleted
  // at the end of the test, so set that variable to keep the pictures.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("script.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The type takes the place of %1, so the host's server answers ReadDeviceModel the way
  // ScriptModel does in the other tests.
  script.write(QStringLiteral(R"({"rules": [{"method": "IDevControl.ReadDeviceModel", "outs": {"out_type": %1}}]})")
                   .arg(GetParam().type)
                   .toUtf8());
  script.close();
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path());
  const QString png = folder + "/fdevsetup_" + GetParam().name + ".png";
  QProcess host;
  host.start(QStringLiteral(QV_CONTROLHOST), {"--class", "FDevSetup", "--control-only", "--size", GetParam().size, "--script",
                                              script.fileName(), "--set", "Dev_id=1", "--call", "CheckModel|",
                                              "--screenshot", png});
  // -1 means no time limit. A host that cannot be started makes this return false, and its error
  // output is shown if it exits with a code other than 0.
  ASSERT_TRUE(host.waitForFinished(-1));
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  QJsonObject check;
  // The host's output is taken line by line. A line that is not a JSON object parses to an empty
  // one, has no "call" and is passed over.
  for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.value("call").toString() == "CheckModel") check = o;
  }
  EXPECT_EQ(check.value("Result").toInt(), 0);
  // QImage is null when the file is missing or cannot be decoded, so this proves that a readable
  // picture was written but says nothing about what it shows.
  EXPECT_FALSE(QImage(png).isNull()) << png.toStdString();
}

// The name becomes part of the test's name and of the picture's file name, so it has to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Classes, DevSetupShot,
                         testing::Values(ShotCase{"clock", kModelK63, "800x460"},
                                         ShotCase{"consumption", kModelK57, "1200x460"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::controls
