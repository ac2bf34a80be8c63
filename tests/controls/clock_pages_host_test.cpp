// The clock pages tsRunMode and tsWorkMode (WiFi group shown) in the control host, filled from a
// scripted clock and rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "setup/clock_blocks.h"
#include "sheet_host_support.h"

namespace qv::controls {
namespace {

using test::Rule;

// Answers for the whole page read, one rule per method, with blocks as hex text because JSON holds
// no raw bytes. The work-time words carry one bit per half hour: 0xff in the third is slots 16-23,
// 08:00-12:00; 0xf8 in the fourth and 0x0f in the fifth join to slots 27-35, 13:30-18:00.
QByteArray ClockScript() {
  QString groups(256, '0');
  // Group n is the character at index n - 1. These nine numbers form three runs, which is where
  // the expected "1-5,12-12,250-252," comes from.
  for (int n : {1, 2, 3, 4, 5, 12, 250, 251, 252}) groups[n - 1] = '1';
  // Each entry is weekday mask, hour, minute, second, duration. 0x3e has bits 1-5 set, 0x41 bits 0
  // and 6. The encoder's result is dereferenced unchecked, which holds as long as the list stays
  // within 33 entries.
  const QByteArray rings = *EncodeRingBlock(
      {{0x3e, 8, 0, 0, 10}, {0x3e, 12, 0, 0, 10}, {0x3e, 13, 30, 0, 10}, {0x3e, 18, 0, 0, 15}, {0x41, 9, 0, 0, 5}});
  // Brightness, then start and end in minutes of the day: 420 is 07:00, 720 is 12:00, 1080 is
  // 18:00 and 1320 is 22:00.
  const QByteArray lights = *EncodeLightBlock({{100, 420, 720}, {60, 720, 1080}, {20, 1080, 1320}});
  const QJsonArray rules = {
      Rule("IDevControl.ReadDeviceModel", {{"out_type", 63}}),
      Rule("IDevControl.OpenDevice", {{"out_version", 4.20}}),
      Rule("IDevControl.ReadDeviceSerial", {{"out_serial", 20261218}}),
      Rule("IDevControl.ReadAllDeviceWorkMode", {{"out_work_mode", 0x11},
                                                 {"out_record_save", 0x0d},
                                                 {"out_extra_inter", 0x02 | 0x30},
                                                 {"out_ring_control", 0x45},
                                                 {"out_attend_machine", 1},
                                                 {"out_door_machine", 0},
                                                 {"out_consume_machine", 0},
                                                 {"out_operate_control", 3}}),
      Rule("IDoorControl.ReadDoorOpenTime", {{"out_lock_time", 3}, {"out_open_timeout", 30}}),
      Rule("IDevControl.ReadCardTimeInterval", {{"out_same_card", 180}, {"out_between_cards", 1500}}),
      Rule("IDevControl.ReadStateLampTime", {{"out_good_led", 500}, {"out_error_led", 1500}}),
      // 08:00-12:00 and 13:30-18:00.
      Rule("IDevControl.ReadDeviceWorkTime",
           {{"out_w1", 0}, {"out_w2", 0}, {"out_w3", 0xff}, {"out_w4", 0xf8}, {"out_w5", 0x0f}, {"out_w6", 0}}),
      Rule("IDevControl.ReadDeviceGroupSetup", {{"out_groups", groups}}),
      Rule("IDevControl.ReadRingTime", {{"out_count", 5}, {"out_rings", QString::fromLatin1(rings.toHex())}}),
      Rule("IDisplayControl.ReadDisplayBackLight",
           {{"out_count", 3}, {"out_periods", QString::fromLatin1(lights.toHex())}}),
      Rule("IDevControl.ReadClockWIFI", {{"out_security", 6}, {"out_name", "Factory-AP"}, {"out_password", "k3y"}}),
  };
  return test::Script(rules);
}

TEST(ClockPagesHost, TheRunModeAndWorkParameterPagesRender) {
  test::SheetHost host;
  ASSERT_TRUE(host.WriteScript("clock.json", ClockScript()));
  struct Row {
    const char* sheet;
    const char* get;
    QJsonValue value;
  };
  // One value per page proves the scripted answers reached its widgets: the group text has passed
  // through the run conversion, the network name is shown as it came.
  const Row rows[] = {
      {"tsRunMode", "meDeviceGroup.plainText", QJsonValue("1-5,12-12,250-252,")},
      {"tsWorkMode", "edtwname.text", QJsonValue("Factory-AP")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    // The exit code is asserted first, because the checks below read this run's output and the
    // picture it wrote.
    const test::HostRun run = host.Render({1000, 680}, test::CheckShowRead(row.sheet), {row.get}, png);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonObject read = test::LastCall(run, "ReadCurPageSetup");
    EXPECT_EQ(read.value("Result"), QJsonValue(0)) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(test::GotValue(run, row.get), row.value) << run.out.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1000, 680));
  }
}

}  // namespace
}  // namespace qv::controls
