// The record-format, list-format and interface-module sheets in the control host, filled from a
// scripted clock and rendered alone into the screenshot folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include "sheet_host_support.h"

namespace qv::controls {
namespace {

// Runs the control host once for each of three setup sheets, with the fake device answers taken
// from a script file that must be written before the first run. Each run shows one sheet, fills it
// through a read call, reports one widget property and saves a picture.
const char kScript[] = R"({"rules": [
  {"method": "IDevControl.OpenDevice", "outs": {"out_version": 4.12}},
  {"method": "IDataControl.ReadRecordSaveFormat", "outs": {"out_format": "06 03 05 84 90 a8 30 00 "}},
  {"method": "IDataControl.ReadRecordReturnFormat", "outs": {"out_format": "84 03 05 02 04 06 30 00 "}},
  {"method": "IListControl.ReadListCardSaveFormat", "outs": {"out_format": "10 84 98 a8 b4 11 00 "}},
  {"method": "IDevControl.ReadInterfaceParam", "outs": {"out_in1": 185, "out_in2": 18, "out_in3": 131}}
]})";

TEST(ClockFormatPagesHost, TheFormatAndInterfaceSheetsRenderFilled) {
  test::SheetHost host;
  ASSERT_TRUE(host.WriteScript("script.json", kScript));
  struct Row {
    const char* sheet;
    const char* call;
    const char* get;
    QJsonValue value;
  };
  // Each value follows from the script: name code a8 is length 9 counting from a0, list code 98 is
  // 9 counting from 90, and 185 is 0xB9, which selects the open-door option.
  const Row rows[] = {
      {"tsClockRecordFmt", "ReadPageSetup|4||", "CBnamelen.currentText", QJsonValue("9")},
      {"tsClockListCardFmt", "ReadPageSetup|4||", "CB_cardemplen.currentText", QJsonValue("9")},
      {"tsInterfaceParam", "ReadCurPageSetup||", "rbIN1OpenDoor.checked", QJsonValue(true)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    const test::HostRun run = host.Render({760, 640}, {"--show", row.sheet, "--call", row.call}, {row.get}, png);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(test::GotValue(run, row.get), row.value) << run.out.toStdString();
    // A missing or unreadable picture loads as a null image of size 0 by 0, so this also catches a
    // failed save.
    EXPECT_EQ(QImage(png).size(), QSize(760, 640));
  }
}

}  // namespace
}  // namespace qv::controls
