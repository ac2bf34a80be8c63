// The setup control's display sheets in the control host, read from a scripted fake server at the
// host's scripted clock (2024-01-01 08:00) and rendered alone into the screenshot folder: the
// screens with the designer and one preview tick, and each inner tab of the extended display page
// (the LOGO editor holding an icon).
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include "sheet_host_support.h"

namespace qv::controls {
namespace {

// A 16-column icon: a face in a ring.
const char kScript[] = R"({"rules": [
  {"method": "IDevControl.OpenDevice", "outs": {"out_version": 4.12}},
  {"method": "IDisplayControl.ReadDisplaySetup", "args": ["1", "1"],
   "outs": {"out_text": "$M欢迎光临\r\n\r\n[yyyy]-[mm]-[dd] [24h]:[nn]\r\n\r\n\r\n\r\n${[ename]${\r\n\r\n"}},
  {"method": "IDisplayControl.ReadTimeDisplayString", "args": ["1", "1"],
   "outs": {"out_text": "一月\r二月\r三月\r四月\r五月\r六月\r七月\r八月\r九月\r十月\r十一月\r十二月"}},
  {"method": "IDisplayControl.ReadTimeDisplayString", "args": ["1", "2"],
   "outs": {"out_text": "星期日\r星期一\r星期二\r星期三\r星期四\r星期五\r星期六"}},
  {"method": "IDisplayControl.ReadTimeDisplayString", "args": ["1", "3"], "outs": {"out_text": "上午\r下午"}},
  {"method": "IDisplayControl.ReadSchedulingDisplayString",
   "outs": {"out_control_word": 0, "out_count": 4, "out_text": "早班\r中班\r晚班\r加班"}},
  {"method": "IDevControl.ReadCurrentScheduling", "outs": {"out_number": 2}},
  {"method": "IDisplayControl.ReadCardResult", "outs": {"out_text": "正常\r黑名单卡\r非允许时间刷卡\r灰名单卡\r刷卡时间短\r请重刷\r\r"}},
  {"method": "IDisplayControl.ReadCardResultType", "outs": {"out_mode": 1, "out_bits": 17}},
  {"method": "IDisplayControl.ReadDeviceLogoBmp", "args": ["1", "1"],
   "outs": {"out_size": 32, "out_bitmap": "e01804023231010101013132020418e007182042448888888888884442201807"}},
  {"method": "IDisplayControl.ReadPowerOnString",
   "outs": {"out_text": "初始化成功\r\n网络初始化\r\n名单记录初始化\r\n射频初始化\r\n时钟初始化\r\n"}},
  {"method": "IDisplayControl.ReadLoginDisplayString", "outs": {"out_online": "联机", "out_offline": "脱机"}}
]})";

TEST(DisplayPagesHost, TheDisplaySheetsRender) {
  test::SheetHost host;
  ASSERT_TRUE(host.WriteScript("script.json", kScript));
  // One run of the host: the picture's name, the actions in order, and one property to read
  // afterwards with its expected value. The value's JSON type counts too: ticks is the number 1,
  // while the width is the text "16".
  struct Row {
    const char* png;
    QStringList actions;
    const char* get;
    QJsonValue value;
  };
  // A sheet is shown before it is read, because the call reads the current page; an inner tab is
  // chosen after that. The expected values follow from the script: scheduling number 2 picks 中班,
  // the sixth card result 请重刷 lands in Ecard1, and an icon of 32 bytes at two bytes a column is 16
  // wide. The login text 脱机 is read only because the scripted device reports version 4.12.
  const Row rows[] = {
      {"tsDisplaySetup",
       {"--show", "tsDisplaySetup", "--call", "ReadCurPageSetup||", "--set", "DisplayPage.ticks=1"},
       "DisplayPage.ticks", QJsonValue(1)},
      {"tsDisplaySetupEx_names", {"--show", "tsDisplaySetupEx", "--call", "ReadCurPageSetup||", "--show", "时间显示"},
       "meAMPM.plainText", QJsonValue("上午\n下午")},
      {"tsDisplaySetupEx_scheduling",
       {"--show", "tsDisplaySetupEx", "--call", "ReadCurPageSetup||", "--show", "排班显示"},
       "cbSchedulingNow.currentText", QJsonValue("中班")},
      {"tsDisplaySetupEx_cardresult",
       {"--show", "tsDisplaySetupEx", "--call", "ReadCurPageSetup||", "--show", "打卡结果显示"},
       "Ecard1.text", QJsonValue("请重刷")},
      {"tsDisplaySetupEx_logo", {"--show", "tsDisplaySetupEx", "--call", "ReadCurPageSetup||", "--show", "LOGO"},
       "cbICONWidth.currentText", QJsonValue("16")},
      {"tsDisplaySetupEx_poweron",
       {"--show", "tsDisplaySetupEx", "--call", "ReadCurPageSetup||", "--show", "上电字符串"},
       "edDisconnection.text", QJsonValue("脱机")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.png);
    const QString png = host.Png(row.png);
    const test::HostRun run = host.Render({800, 600}, row.actions, {row.get}, png);
    // A failed run leaves nothing worth checking, so the test stops here, with the host's output
    // and errors in the message.
    ASSERT_EQ(run.exit_code, 0) << run.out.toStdString() << run.err.toStdString();
    const auto calls = run.With("call");
    ASSERT_EQ(calls.size(), 1) << run.out.toStdString();
    // Result 0 means that the page read met no failing step. Without this check a picture of
    // half-filled default texts could pass for a good one.
    EXPECT_EQ(calls[0].value("Result"), QJsonValue(0)) << run.out.toStdString();
    const auto gets = run.With("get");
    ASSERT_EQ(gets.size(), 1) << run.out.toStdString();
    EXPECT_EQ(gets[0].value("value"), row.value) << run.out.toStdString();
    // Loads the file back from disk. A missing or unreadable picture gives an empty image, whose
    // size is not 800 by 600, so this also proves that the file was written.
    EXPECT_EQ(QImage(png).size(), QSize(800, 600));
  }
}

}  // namespace
}  // namespace qv::controls
