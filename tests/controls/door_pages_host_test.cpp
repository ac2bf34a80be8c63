// The door controller's sheets tsDoorSetup, tsDoorWorkMode and tsTimeGroup in the control host,
// filled from a scripted K95 and rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "sheet_host_support.h"

namespace qv::controls {
namespace {

using test::Rule;

// Builds the answers the control host plays back. The last argument of Rule, where given, lists
// the call arguments it answers, so device 1 reports type 1 for reader 1 and type 2 for reader
// 129.
QByteArray DoorScript() {
  // The period count of 5 must agree with the five lines in out_rows, since a list with fewer
  // lines than its count is refused.
  QJsonArray rules = {
      Rule("IDevControl.ReadDeviceModel", {{"out_type", 95}}),
      Rule("IDevControl.OpenDevice", {{"out_version", 3.05}}),
      Rule("IDoorControl.ReadAutoCorrectTime", {{"out_kind", 1}, {"out_cycle", 1}, {"out_seconds", 15}}),
      Rule("IDoorControl.ReadDoorReaderEnterType", {{"out_type", 1}}, {"1", "1"}),
      Rule("IDoorControl.ReadDoorReaderEnterType", {{"out_type", 2}}, {"1", "129"}),
      Rule("IDoorControl.ReadDoorOpenKind", {{"out_kind", 4}}),
      Rule("IDoorControl.ReadRecordWarning", {{"out_level", 85}}),
      Rule("IDoorControl.ReadCardCountOfOpenDoor", {{"out_count", 3}}),
      Rule("IDoorControl.ReadBlackLightDisplayType", {{"out_type", 3}}),
      Rule("IDevControl.ReadCardTimeInterval", {{"out_same_card", 30}, {"out_between_cards", 1500}}),
      Rule("IDevControl.ReadDoorMachineMode", {{"out_mode", 0x91}}),
      Rule("IDoorControl.ReadTimePeriods",
           {{"out_count", 5},
            {"out_rows",
             "07:30,09:00,1,1,2,0,0,\r\n11:30,13:30,1,1,1,0,0,\r\n17:00,19:00,1,1,0,0,0,\r\n"
             "08:00,18:00,1,19,0,0,0,\r\n22:00,23:59,0,18,0,0,0,\r\n"}}),
      Rule("IDoorControl.ReadTimeGroup", {{"out_rows", "0,1,2,,,,,,\r\n3,,,,,,,,\r\n4,0,,,,,,,\r\n"}}),
      Rule("IDoorControl.ReadWeekProperty",
           {{"out_rows", "1,0,1,\r\n1,1,0,\r\n1,1,0,\r\n1,1,0,\r\n1,1,0,\r\n1,1,0,\r\n1,0,1,\r\n"}}),
      Rule("IDoorControl.ReadDayProperty",
           {{"out_rows", "01/01,01/03,1,0,1,\r\n05/01,05/05,1,0,1,\r\n10/01,10/07,1,0,2,\r\n"}}),
  };
  // Door time items 1 to 4 answer 5, 10, 15 and 20, so a mixed-up item would show in the picture.
  for (int item = 1; item <= 4; ++item)
    rules.append(Rule("IDoorControl.ReadDoorTimeParam", {{"out_value", item * 5}}, {"1", QString::number(item)}));
  return test::Script(rules);
}

TEST(DoorPagesHost, TheDoorSheetsRender) {
  test::SheetHost host;
  ASSERT_TRUE(host.WriteScript("door.json", DoorScript()));
  // One sheet to render, the widget property to fetch after the read, and the value it must have.
  struct Row {
    const char* sheet;
    const char* get;
    QJsonValue value;
  };
  // Each property proves that the script reached the sheet: 30 is the scripted same-card interval,
  // Radio12 follows from mode 0x91, and GroupBox30 is enabled once the day list has been read.
  const Row rows[] = {
      {"tsDoorSetup", "edDoorTheSameCard.text", QJsonValue("30")},
      {"tsDoorWorkMode", "Radio12.checked", QJsonValue(true)},
      {"tsTimeGroup", "GroupBox30.enabled", QJsonValue(true)},
  };
  for (const Row& row : rows) {
    // Names the sheet in any failure below, as the three rounds share the same checks.
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    const test::HostRun run = host.Render({1000, 680}, test::CheckShowRead(row.sheet), {row.get}, png);
    // A failed run ends the test here, because the checks below need its output and picture.
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QJsonObject read = test::LastCall(run, "ReadCurPageSetup");
    // A read can fail without the host failing, so the member's own result and message are checked
    // as well.
    EXPECT_EQ(read.value("Result"), QJsonValue(0)) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(read.value("ErrMsg"), QJsonValue("")) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(test::GotValue(run, row.get), row.value) << run.out.toStdString();
    // The saved picture must have the size asked of Render. A missing file loads as a null image
    // and fails here too.
    EXPECT_EQ(QImage(png).size(), QSize(1000, 680));
  }
}

}  // namespace
}  // namespace qv::controls
