// The re-collection page on the fake device API and a temporary SQLite file: deleted records read
// in blocks into table `Record` (and what is stored of each), the question before rows are
// replaced, the day filter and the text export.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_dialogs.h"
#include "fake_device_api.h"
#include "main_window.h"
#include "record_table.h"
#include "scriptedui/scripted_ui_services.h"
#include "text/gbk_text.h"
#include "text/text_file.h"
#include "window_test_support.h"

namespace qv::setuptool {
namespace {

using testing::FakeDeviceApi;
using Calls = std::vector<std::string>;

// A device record as the library decodes it: texts GBK, NUL-padded.
TDeviceRecord Record(const std::string& card, const std::string& time, int32_t clock_id = 1, int32_t mark = 0x3F,
                     int32_t result = 0, const std::string& name_utf8 = "", const std::string& emp_no = "") {
  // The struct starts zeroed because the copies below write no terminator: whatever a text leaves
  // unused stays NUL. Each copy is capped at its field, so a card number of exactly 16 characters
  // fills CardNo with no NUL after it.
  TDeviceRecord r{};
  std::memcpy(r.CardNo, card.data(), std::min(card.size(), sizeof r.CardNo));
  std::memcpy(r.DateTime, time.data(), std::min(time.size(), sizeof r.DateTime));
  // The name is converted first because the cap counts bytes of GBK, two for each Chinese
  // character; "张三" takes 4 bytes.
  const std::string name = text::ToGbk(name_utf8);
  std::memcpy(r.EmpName, name.data(), std::min(name.size(), sizeof r.EmpName));
  std::memcpy(r.EmpNo, emp_no.data(), std::min(emp_no.size(), sizeof r.EmpNo));
  r.ClockId = clock_id;
  r.DeviceMark = mark;
  r.CardResult = result;
  return r;
}

// Fixture with one ticked network device and a scripted block read. A test queues blocks in
// batches_, runs a page action on window_, then checks the stored rows, the status text and the
// arguments the hook noted down.
class RecollectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
    ASSERT_TRUE(window_->records().is_open());
    auto* item = new DeviceItem(window_->lvDevList);
    item->setText(kColClockId, "01");
    item->info.clock_id = 1;
    item->info.comm_style = kStyleNetwork;
    item->info.ip = "127.0.0.1";
    item->info.net_port = 4001;
    item->setCheckState(kColClockId, Qt::Checked);
    // Each call hands out the next batch; the mode and the count passed in are kept.
    fake_.hooks.BatchReadDelRecordEx = [this](int32_t, const char*, int32_t mode, int32_t* count,
                                              TDeviceRecordBlock* block) {
      // Both arguments are noted before the hook overwrites *count, since the same variable
      // carries the requested count in and the delivered count out.
      modes_.push_back(mode);
      counts_in_.push_back(*count);
      std::memset(block, 0, sizeof *block);
      // With no batch left the hook reports zero records, which is how the page learns that the
      // device has no more. The result still comes from NextResult, so a scripted failure applies
      // here too.
      if (batches_.empty()) {
        *count = 0;
        return fake_.NextResult("BatchReadDelRecordEx");
      }
      // This has to be a copy, because the erase on the next line destroys the element it came
      // from.
      const std::vector<TDeviceRecord> batch = batches_.front();
      batches_.erase(batches_.begin());
      // Nothing here checks the block's capacity, so a test must not queue more records than a
      // block holds. The largest batch used is 16, the count the page asks for in its first call.
      for (size_t i = 0; i < batch.size(); ++i) block->Records[i] = batch[i];
      *count = static_cast<int32_t>(batch.size());
      // The result is taken after the block is filled, so a call scripted to fail still uses up a
      // batch and leaves records in the block.
      return fake_.NextResult("BatchReadDelRecordEx");
    };
  }

  QString Status() const { return window_->status_panel->text(); }
  std::vector<RecordRow> Rows() { return window_->records().ShownRows(); }
  // `n` records on 2024-05-02 from 08:00:00, one second apart.
  static std::vector<TDeviceRecord> Batch(int first, int n) {
    // Card numbers are 1000 + i, and i padded to three digits ends the time: i = 39 gives
    // "20240502080039", which is 08:00:39. Keep i below 60, since 60 would give a second of 60,
    // which is no valid time.
    std::vector<TDeviceRecord> batch;
    for (int i = first; i < first + n; ++i)
      batch.push_back(Record(QString::number(1000 + i).toStdString(),
                             QStringLiteral("20240502080%1").arg(i, 3, 10, QChar('0')).toStdString()));
    return batch;
  }
  // Puts rows into the table directly, without a device, for tests that need it filled beforehand.
  // ShowAll comes last because Rows() reads the shown rows.
  void Store(const std::vector<std::pair<int, QString>>& rows) {
    for (const auto& [n, when] : rows) {
      RecordRow row;
      row.list_no = n;
      row.datetime = QDateTime::fromString(when, "yyyy-MM-dd hh:mm:ss");
      row.cardno = QString::number(n);
      // A failed ASSERT in a helper leaves only the helper; the calling test carries on and fails
      // at its own checks.
      ASSERT_TRUE(window_->records().Insert(row));
    }
    window_->records().ShowAll();
  }

  // Members are destroyed in reverse order, so the window goes before the fake API it calls and
  // before the folder that holds its SQLite file. Keep window_ declared after these.
  QTemporaryDir dir_;
  FakeDeviceApi fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  std::unique_ptr<TFrmClockMain> window_;
  // Blocks still to be delivered, taken from the front, one for each call of the hook.
  std::vector<std::vector<TDeviceRecord>> batches_;
  // Mode and incoming count of the block reads, one entry per call in call order.
  std::vector<int32_t> modes_;
  std::vector<int32_t> counts_in_;
};

// Mode 1 marks the first read and 16 is the count asked for. The zero that comes back ends the
// loop after this single call.
TEST_F(RecollectTest, ADeviceWithoutDeletedRecords) {
  window_->ReadDeletedRecords();
  EXPECT_EQ(Status(), "读出记录数:0条");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(modes_, std::vector<int32_t>({1}));
  EXPECT_EQ(counts_in_, std::vector<int32_t>({16}));
  EXPECT_EQ(fake_.CallsTo("ReadRecordReturnFormat"), Calls({"ReadRecordReturnFormat(7, &, &)"}))
      << "read before the records; the text is handed on to every block read";
  EXPECT_EQ(fake_.CallsTo("BatchReadDelRecordEx"), Calls({"BatchReadDelRecordEx(7, \"card:0-15\", 1, &, &)"}));
  // 7 is the handle the fake's open returns, so the same number here shows that the link that was
  // opened is the one closed.
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle"), Calls({"ClosePortHandle(7)"}));
  EXPECT_EQ(ui_->busy_depth(), 0);
  EXPECT_EQ(ui_->unanswered(), 0) << "an empty table is replaced without a question";
}

// Three blocks take four calls. The short block of 8 does not end the reading; the page asks once
// more, passing that 8 in, and stops when zero comes back. The first call uses mode 1 and the
// later ones mode 2.
TEST_F(RecollectTest, FortyRecordsInThreeBlocks) {
  batches_ = {Batch(0, 16), Batch(16, 16), Batch(32, 8)};
  window_->ReadDeletedRecords();
  EXPECT_EQ(modes_, std::vector<int32_t>({1, 2, 2, 2}));
  EXPECT_EQ(counts_in_, std::vector<int32_t>({16, 16, 16, 8})) << "the count is handed on from call to call";
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    // Numbering runs on across blocks: the first record of the second block, i = 16, gets number
    // 17.
    EXPECT_EQ(rows[static_cast<size_t>(i)].list_no, i + 1);
    EXPECT_EQ(rows[static_cast<size_t>(i)].cardno, QString::number(1000 + i));
  }
  EXPECT_EQ(rows[39].datetime, QDateTime(QDate(2024, 5, 2), QTime(8, 0, 39)));
  EXPECT_EQ(Status(), "读出记录数:40条");
  EXPECT_EQ(window_->record_progress->value(), 0);
  EXPECT_EQ(window_->record_grid->model()->rowCount(), 40) << "the grid shows the new rows";
}

TEST_F(RecollectTest, WhatIsStoredOfARecord) {
  batches_ = {{
      // Mark as "%x", the clock id kept as a number, the card result and the employee number.
      Record("00012345", "20240502081530", 0x2A, 0xAB, 4, "张三", "E-17"),
      // Only 14-character times whose digits are a date and a time are kept.
      Record("2", "2024050208153"),
      Record("3", "202405020815301"),
      Record("4", "20240230081530"),
      Record("5", "20240502246000"),
      Record("6", "2024O502081530"),
      // A name of 10 GBK bytes keeps its first four characters (8 bytes); one starting with an
      // ASCII letter keeps 7 bytes, the fourth character would straddle the cut.
      Record("7", "20240502081531", 1, 0, 0, "张三李四王"),
      Record("8", "20240502081532", 1, 0, 0, "a张三李四"),
      // A card number filling its 16 bytes has no NUL.
      Record("0123456789ABCDEF", "20240502081533"),
  }};
  // Five of the nine records fail the time check and are dropped, so rows[1] comes from card "7",
  // rows[2] from card "8" and rows[3] from the 16-character card.
  window_->ReadDeletedRecords();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].list_no, 1);
  EXPECT_EQ(rows[0].cardno, "00012345");
  EXPECT_EQ(rows[0].datetime, QDateTime(QDate(2024, 5, 2), QTime(8, 15, 30)));
  EXPECT_EQ(rows[0].clockid, 0x2A);
  // The mark is stored as lower-case hex text, 0xAB becoming "ab", while the clock id 0x2A stays
  // the number 42 and turns into hex only for display.
  EXPECT_EQ(rows[0].mark, "ab");
  EXPECT_EQ(rows[0].cardresult, 4);
  EXPECT_EQ(rows[0].empno, "E-17");
  EXPECT_EQ(rows[0].empname, "张三");
  EXPECT_EQ(rows[1].list_no, 2) << "skipped records take no number";
  EXPECT_EQ(rows[1].empname, "张三李四");
  EXPECT_EQ(rows[2].empname, "a张三李");
  EXPECT_EQ(rows[3].cardno, "0123456789ABCDEF");
  EXPECT_EQ(Status(), "读出记录数:4条");
  // The grid shows the clock id as two hex digits and hides the id.
  const QAbstractItemModel& grid = *window_->record_grid->model();
  EXPECT_EQ(grid.data(grid.index(0, 7)).toString(), "2a");
  EXPECT_EQ(grid.headerData(7, Qt::Horizontal).toString(), "机号");
  EXPECT_EQ(grid.data(grid.index(0, 2)).toString(), "2024-05-02 08:15:30");
  EXPECT_TRUE(window_->record_grid->isColumnHidden(0));
}

TEST_F(RecollectTest, AFailedBlockReadKeepsTheRowsAlreadyStored) {
  batches_ = {Batch(0, 16), Batch(16, 16)};
  // For this call 0 is success and any other value tried here is a failure. The second read
  // returns 7 although its block was filled, so those 16 records must not be stored.
  fake_.Return("BatchReadDelRecordEx", {0, 7});
  window_->ReadDeletedRecords();
  EXPECT_EQ(Rows().size(), 16u);
  EXPECT_EQ(Status(), "读已删除记录失败！");
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 1u);
  EXPECT_EQ(ui_->busy_depth(), 0);
}

TEST_F(RecollectTest, ALinkThatDoesNotOpenLeavesTheTable) {
  Store({{1, "2024-05-01 10:00:00"}});
  // The question comes before the connection, so a Yes has to be ready even though the open then
  // fails. The row survives because the table is emptied only once the link is open.
  ui_->Answer(sim::UiAnswer::Yes());
  fake_.Return("OpenClientSocket", {0});
  window_->ReadDeletedRecords();
  EXPECT_EQ(Status(), "连接失败！");
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(fake_.CallsTo("BatchReadDelRecordEx").empty());
}

TEST_F(RecollectTest, RowsAreReplacedOnlyAfterAYes) {
  Store({{1, "2024-05-01 10:00:00"}, {2, "2024-05-01 11:00:00"}});
  ui_->Answer(sim::UiAnswer::No());
  window_->ReadDeletedRecords();
  EXPECT_TRUE(fake_.calls().empty()) << "answered No: nothing sent";
  EXPECT_EQ(Rows().size(), 2u);
  ASSERT_EQ(ui_->records().size(), 1u);
  EXPECT_EQ(ui_->records()[0].kind, "AskYesNo");
  // The question has to name the number of rows at stake, here 2.
  EXPECT_TRUE(ui_->records()[0].text.contains("2")) << ui_->records()[0].text.toStdString();

  batches_ = {Batch(0, 3)};
  ui_->Answer(sim::UiAnswer::Yes());
  window_->ReadDeletedRecords();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cardno, "1000");
  // Numbering starts again at 1 after a replacement instead of going on from the old rows' 2.
  EXPECT_EQ(rows[0].list_no, 1);
}

TEST_F(RecollectTest, FilterKeepsWholeDays) {
  // Rows 1 and 5 lie one second outside 1 May at either end, while rows 2 and 4 are its first and
  // last second. Both limits therefore have to be inclusive and cover the whole day.
  Store({{1, "2024-04-30 23:59:59"},
         {2, "2024-05-01 00:00:00"},
         {3, "2024-05-01 12:30:00"},
         {4, "2024-05-01 23:59:59"},
         {5, "2024-05-02 00:00:00"}});
  window_->record_start->setDate(QDate(2024, 5, 1));
  window_->record_end->setDate(QDate(2024, 5, 1));
  window_->FilterRecords();
  std::vector<int> kept;
  for (const RecordRow& r : Rows()) kept.push_back(r.list_no);
  EXPECT_EQ(kept, std::vector<int>({2, 3, 4}));
  EXPECT_EQ(window_->record_grid->model()->rowCount(), 3);

  // A span that ends before it starts keeps nothing; a wide one keeps every row.
  window_->record_start->setDate(QDate(2024, 5, 2));
  // The end is still 1 May from above, so the span now runs from 2 May back to 1 May.
  window_->FilterRecords();
  EXPECT_TRUE(Rows().empty());
  window_->record_start->setDate(QDate(2024, 1, 1));
  window_->record_end->setDate(QDate(2024, 12, 31));
  window_->FilterRecords();
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(ui_->busy_depth(), 0);
}

TEST_F(RecollectTest, SaveAsAppendsTabLines) {
  batches_ = {{Record("00012345", "20240502081530", 0x0A, 0x3F, 4), Record("77", "20241231235959", 0x1234, 0, 0)}};
  window_->ReadDeletedRecords();
  const QString base = dir_.path() + "/export";
  struct Case {
    QString chosen;
    QString written;
  };
  // ".txt" is added unless the name already ends in exactly that, in lower case. ".TXT" and ".csv"
  // therefore stay in the name and get a second ending.
  const Case cases[] = {
      {base + ".TXT", base + ".TXT.txt"},
      {base, base + ".txt"},
      {base + ".txt", base + ".txt"},
      {base + ".csv", base + ".csv.txt"},
  };
  // The clock id is hex padded to two digits, so 0x0A gives "0a" and 0x1234 keeps all four. The
  // card result 4 follows, then the mark in hex without padding, 0x3F as "3f" and 0 as "0".
  const std::vector<std::string> lines = {"00012345\t20240502081530\t0a\t4\t3f\t0",
                                          "77\t20241231235959\t1234\t0\t0\t0"};
  for (const Case& c : cases) {
    ui_->Answer(sim::UiAnswer::Text(c.chosen));
    window_->SaveRecordsAs();
    EXPECT_EQ(Status(), "保存文本成功！");
    EXPECT_TRUE(QFile::exists(c.written)) << c.written.toStdString();
  }
  // ".txt" was chosen twice (once by "export", once by "export.txt"): its lines are there twice.
  const auto twice = text::ReadGbkLines((base + ".txt").toStdString());
  ASSERT_TRUE(twice);
  // The second save to the same name adds to the file instead of replacing it, so the pair of
  // lines appears twice in order.
  EXPECT_EQ(*twice, (std::vector<std::string>{lines[0], lines[1], lines[0], lines[1]}));
  EXPECT_EQ(text::ReadGbkLines((base + ".TXT.txt").toStdString()), lines);
  EXPECT_FALSE(QFile::exists(base + ".TXT"));
  EXPECT_EQ(window_->record_progress->maximum(), 200);

  // No name chosen: nothing written, no status.
  window_->ShowStatus("before", 2);
  ui_->Answer(sim::UiAnswer::Cancel());
  window_->SaveRecordsAs();
  EXPECT_EQ(Status(), "before");
  EXPECT_EQ(ui_->busy_depth(), 0);
}

// A table that cannot be opened (its folder is missing) is reported when the window opens, and
// its page's actions say so again without reaching the device.
TEST(RecordTableMissing, ReportedAtStartAndByEveryAction) {
  QTemporaryDir dir;
  FakeDeviceApi fake;
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  // The folder is not created first, so the table file cannot be opened, yet the window must still
  // come up and work.
  TFrmClockMain window(fake.api(), ui, (dir.path() + "/missing/folder").toStdString());
  EXPECT_FALSE(window.records().is_open());
  auto* item = new DeviceItem(window.lvDevList);
  // The entry is ticked so that the missing table is what stops the read, not a missing selection.
  item->setCheckState(kColClockId, Qt::Checked);
  window.ReadDeletedRecords();
  window.FilterRecords();
  // A file name is ready for the save, so the absence of out.txt below is due to the table and not
  // to an unanswered dialog.
  ui->Answer(sim::UiAnswer::Text(dir.filePath("out.txt")));
  window.SaveRecordsAs();
  QStringList boxes;
  for (const auto& r : ui->records())
    if (r.kind == "MessageBox") boxes << r.caption + ": " + r.text;
  // Four boxes in all: one from building the window and one from each of the three actions.
  EXPECT_EQ(boxes, QStringList(4, "警告: 数据库连接错误"));
  EXPECT_EQ(ui->records()[0].icon, controls::MsgIcon::kError);
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_FALSE(QFile::exists(dir.filePath("out.txt")));
  EXPECT_EQ(ui->busy_depth(), 0);
}

TEST(RecordRows, TimesAreReadWithoutTheLocale) {
  EXPECT_EQ(ParseRecordTime("20240229235959"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
  // The first three have the right length but name no real date or time: 29 February in 2023,
  // month 13, hour 24. The fourth is one digit short. The last three are 14 characters long with a
  // sign or a blank among them, which a lenient number parser could accept, so length alone cannot
  // refuse them.
  for (const char* bad : {"20230229000000", "20241301000000", "20240101240000", "2024010100000", "+2024010100000",
                          " 2024010100000", "20240101 00000"})
    EXPECT_FALSE(ParseRecordTime(bad)) << bad;
}

}  // namespace
}  // namespace qv::setuptool
