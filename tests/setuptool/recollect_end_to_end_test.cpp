// End to end: the re-collection page on the real device API library and the simulated clock as
// its own program on loopback UDP, holding 40 deleted records. They are read back in blocks of
// 16, 16 and 8 into the SQLite table, shown in the grid, filtered by day and saved as text.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>
#include <optional>

#include "device_api_binding.h"
#include "editions.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "text/text_file.h"
#include "window_test_support.h"

namespace qv::setuptool {
namespace {

TEST(RecollectEndToEnd, DeletedRecordsOfTheSimulatedClock) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess sim;
  sim.start(QStringLiteral(QV_SIM), {"aeproto-udp", "0", "0", "--deleted-records", "40"});
  ASSERT_TRUE(sim.waitForStarted());
  ASSERT_TRUE(sim.waitForReadyRead(10000));
  // "udp ADDRESS PORT broadcast ADDRESS PORT"
  const QStringList where = QString::fromLatin1(sim.readLine()).trimmed().split(' ');
  ASSERT_EQ(where.size(), 6);
  setenv("QV_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);

  QString error;
  auto binding = DeviceApiBinding::Bind(QV_DEVICE_API, kEdition.export_count, &error);
  ASSERT_TRUE(binding) << error.toStdString();
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  {
    TFrmClockMain window(binding->api(), ui, dir.path().toStdString());
    auto* item = new DeviceItem(window.lvDevList);
    item->setText(kColClockId, "01");
    item->info.clock_id = 1;
    item->info.comm_style = kStyleNetwork;
    item->info.ip = where[1];
    item->info.net_port = where[2].toInt();
    item->setCheckState(kColClockId, Qt::Checked);

    window.ReadDeletedRecords();
    EXPECT_EQ(window.status_panel->text(), "读出记录数:40条");
    const auto rows = window.records().ShownRows();
    ASSERT_EQ(rows.size(), 40u);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].list_no, static_cast<int>(i + 1));
      EXPECT_EQ(rows[i].cardno, QString::asprintf("%014X", static_cast<unsigned>(1000 + i))) << i;
      EXPECT_EQ(rows[i].datetime, QDateTime(QDate(2024, 5, 2), QTime(8, 0, static_cast<int>(i)))) << i;
      EXPECT_EQ(rows[i].clockid, 1);
    }
    EXPECT_EQ(window.record_grid->model()->rowCount(), 40);
    EXPECT_EQ(item->info.handle, 0) << "the link is closed after the read";

    // A day without records, then the day of all of them; the shown rows saved as text.
    window.record_start->setDate(QDate(2024, 5, 3));
    window.record_end->setDate(QDate(2024, 5, 3));
    window.FilterRecords();
    EXPECT_EQ(window.record_grid->model()->rowCount(), 0);
    window.record_start->setDate(QDate(2024, 5, 2));
    window.record_end->setDate(QDate(2024, 5, 2));
    window.FilterRecords();
    EXPECT_EQ(window.record_grid->model()->rowCount(), 40);
    ui->Answer(sim::UiAnswer::Text(dir.filePath("deleted")));
    window.SaveRecordsAs();
    const auto lines = text::ReadGbkLines(dir.filePath("deleted.txt").toStdString());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 40u);
    EXPECT_EQ(lines->front(), QString::asprintf("%014X\t20240502080000\t01\t%d\t3\t0", 1000, rows[0].cardresult).toStdString());

    // Read again: the table's rows are replaced after a Yes.
    ui->Answer(sim::UiAnswer::Yes());
    window.ReadDeletedRecords();
    EXPECT_EQ(window.records().RowCount(), 40);
    EXPECT_EQ(window.status_panel->text(), "读出记录数:40条");
    window.pages->setCurrentWidget(window.record_page);
    window.show();
    EXPECT_FALSE(test::SaveScreenshot(window, "tickbench_a_records_end_to_end.png").isEmpty());
  }
  EXPECT_EQ(ui->busy_depth(), 0);
  EXPECT_EQ(ui->pending_answers(), 0u);
  sim.closeWriteChannel();
  if (!sim.waitForFinished(5000)) sim.kill();
}

}  // namespace
}  // namespace qv::setuptool
