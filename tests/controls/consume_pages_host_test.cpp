// The consumption setup and menu sheets of the setup control in the control host, read from a
// scripted K57 consumption terminal and rendered into the screenshot folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include "sheet_host_support.h"

namespace qv::controls {
namespace {

using test::Rule;

// Builds the scripted answers for the terminal. Amounts are given in cents and shown in yuan: 1250
// appears as 12.5 and 20050 as 200.5. Rows are separated by a bare CR. The id and AID texts end in
// a row starting with 0 that isn't listed, so three rows in the text give two in the list.
QByteArray K57Script() {
  const QJsonArray rules = {
      Rule("IDevControl.ReadDeviceModel", {{"out_type", 57}}),
      Rule("IMealControl.ReadConsumeMode", {{"out_amount_mode", 1}, {"out_trade_kind", 1}}),
      Rule("IMealControl.ReadConsumeFixPrice", {{"out_cents", 1250}}),
      Rule("IMealControl.ReadPerConsumeLimit", {{"out_cents", 5000}}),
      Rule("IMealControl.ReadDayConsumeLimit", {{"out_cents", 20050}}),
      Rule("IMealControl.ReadConsumeTimeParam", {{"out_auto_switch", 1}, {"out_outside_periods", 0}}),
      Rule("IMealControl.ReadConsumeTimeSpan",
           {{"out_rows", "630,900,1,定值,350,1\r1100,1330,0,普通,0,0\r1700,1930,3,固次,1,2"}, {"out_count", 3}}),
      Rule("IMealControl.ReadEnterpriseClockId", {{"out_rows", "6,A1B2C3\r8,00C0FFEE\r0,0"}}),
      Rule("IMealControl.ReadAuthorMode", {{"out_mode", 1}}),
      Rule("IMealControl.ReadOnlineCardMode", {{"out_mode", 1}}),
      Rule("IMealControl.ReadPriceOfmenu", {{"out_prices", "800,1000,1250,1500,300,250,1800,2000,600,0"}}),
      Rule("IMealControl.ReadClockAIDData",
           {{"out_rows", "16,PBOC,1,D1560000401020300000001100000000,校园卡\r8,M1,2,A0000003,企业卡\r0"}}),
  };
  return test::Script(rules);
}

// Runs the control host once per sheet and compares the values it reports with the scripted ones,
// then checks the rendered picture.
TEST(ConsumePagesHost, TheConsumptionSetupAndMenuSheetsRender) {
  test::SheetHost host;
  ASSERT_TRUE(host.WriteScript("k57.json", K57Script()));
  struct Row {
    const char* sheet;
    QStringList gets;
    QList<QJsonValue> values;
  };
  // `gets` and `values` run in parallel: the value at index i is expected for the property at
  // index i, so both lists must have the same length.
  const Row rows[] = {
      {"tsConsumeSetup",
       {"edFixPrice.text", "edDayMaxExpend.text", "lvmealtime.topLevelItemCount", "lvEntpID.topLevelItemCount"},
       {"12.5", "200.5", 3, 2}},
      {"tsMenuAIDSetup", {"lvPriceList.topLevelItemCount", "lvAIDData.topLevelItemCount"}, {10, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    const test::HostRun run = host.Render({1000, 680}, test::CheckShowRead(row.sheet), row.gets, png,
                                          {.env = {"QV_PATHS_DATADIR=" + host.Path()}, .wait_ms = 60000});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const auto calls = run.With("call");
    // The index below needs two calls in the output; the second one's result must be 0.
    ASSERT_EQ(calls.size(), 2) << run.out.toStdString();
    EXPECT_EQ(calls[1].value("Result"), QJsonValue(0)) << run.out.toStdString();
    const auto gets = run.With("get");
    // Also guards the loop, which uses one index for the reported values, the expected values and
    // the property names.
    ASSERT_EQ(gets.size(), row.values.size()) << run.out.toStdString();
    for (qsizetype i = 0; i < gets.size(); ++i) EXPECT_EQ(gets[i].value("value"), row.values[i]) << row.gets[i].toStdString();
    // An image that is missing or can't be loaded has size 0 x 0, so this check also proves that
    // the picture was written.
    EXPECT_EQ(QImage(png).size(), QSize(1000, 680));
  }
}

}  // namespace
}  // namespace qv::controls
