// The card-list manager's import ("导入名单") from tab-separated GBK text files and .xls
// workbooks: the question, the open dialog, the field positions, the stops and the errors.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <utility>

#include "manage/flistcardmgr.h"
#include "support/control_fixture.h"
#include "text/gbk_text.h"

namespace qv::controls {
namespace {

QString Fixture(const char* name) { return QStringLiteral(QV_IMPORT_FIXTURES "/") + QString::fromUtf8(name); }

class ListCardImportTest : public test::ControlFixture {
 protected:
  void SetUp() override {
    mgr = MakeControl<TFListCardMgr>("FListCardMgr");
    ASSERT_NE(mgr, nullptr);
  }
  // Imports `path` through the open dialog (no question: the list is empty or the test answered).
  void Import(const QString& path) {
    ui->Answer(sim::UiAnswer::Text(path));
    mgr->Action(QStringLiteral("ActInputListCard"))->trigger();
  }
  QString WriteGbk(const QString& name, const QString& text) {
    const std::string bytes = qv::text::ToGbk(text.toStdString());
    const QString path = CurrentFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  // A row of the local list as "CardNo|EmpNo|Name|Password|Right|CustomInfo1..4".
  QString RowText(int row) const {
    const DatasetModel& list = *mgr->cdsList();
    QStringList parts;
    for (const char* field : {"CardNo", "EmpNo", "Name", "Password"}) parts << list.Text(row, field);
    parts << QString::number(list.Int(row, "Right"));
    for (int n = 1; n <= 4; ++n) parts << list.Text(row, QStringLiteral("CustomInfo%1").arg(n));
    return parts.join(QLatin1Char('|'));
  }
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < mgr->cdsList()->rowCount(); ++r) rows << RowText(r);
    return rows;
  }
  // The card numbers ListCard.cds holds, in order.
  QStringList FileCards() const {
    const QString connection = QUuid::createUuid().toString();
    QStringList cards;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      db.setDatabaseName(mgr->ListCardFile());
      if (db.open()) {
        QSqlQuery query(QStringLiteral("SELECT CardNo FROM ListCard ORDER BY rowid"), db);
        while (query.next()) cards << query.value(0).toString();
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return cards;
  }

  TFListCardMgr* mgr = nullptr;
};

TEST_F(ListCardImportTest, TextFileLinesByPosition) {
  Import(Fixture("import_names_gbk.txt"));
  ASSERT_EQ(ui->records().size(), 1u);
  EXPECT_EQ(ui->records()[0].kind, "OpenFileName");
  EXPECT_EQ(ui->records()[0].text,
            mgr->WorkingFolder() + " Excel或文本文件 (*.xls *.txt);;文本文件(tab键分隔) (*.txt);;所有文件 (*.*)");
  // The empty field is dropped (张三 becomes the employee number), the two-field line skipped,
  // blanks trimmed, a quoted part kept whole with its quotes; without door or custom columns
  // positions 4 and up are not taken.
  EXPECT_EQ(Rows(), (QStringList{"1001|张三|X||0||||", "1003|E003|王五||0||||", "1004|E004|赵六||0||||",
                                 "\"10 05\"|E005|钱七||0||||"}));
  EXPECT_EQ(mgr->Label1()->text(), "0/4");
  EXPECT_EQ(mgr->PB1()->maximum(), 5);
  EXPECT_EQ(mgr->PB1()->value(), 5);
  EXPECT_EQ(ui->process_events_calls(), 5) << "the message loop runs once per line";
  EXPECT_EQ(FileCards(), (QStringList{"1001", "1003", "1004", "\"10 05\""}));
}

TEST_F(ListCardImportTest, PositionsFourToSevenFollowTheDoorBoxAndTheShownColumns) {
  const QString file = WriteGbk("wide.txt", QStringLiteral("2001\tE1\t周\tp4\t16\tc6\tc7\r\n"));
  struct Row {
    bool door;
    std::vector<int> shown;
    const char* expected;
  };
  const Row rows[] = {
      {false, {}, "2001|E1|周||0||||"},
      {true, {}, "2001|E1|周|p4|16||||"},
      {false, {1, 2, 3, 4}, "2001|E1|周||0|p4|16|c6|c7"},
      {true, {1}, "2001|E1|周|p4|16|p4|||"},  // position 4 fills both fields
      {true, {2, 4}, "2001|E1|周|p4|16||16||c7"},
  };
  for (const Row& row : rows) {
    mgr->cbEnableDoor()->setChecked(row.door);
    for (int n = 1; n <= 4; ++n)
      mgr->cbCustomInfo(n)->setChecked(std::find(row.shown.begin(), row.shown.end(), n) != row.shown.end());
    if (mgr->cdsList()->rowCount() > 0) ui->Answer(sim::UiAnswer::Yes());
    Import(file);
    EXPECT_EQ(Rows(), QStringList{QString::fromUtf8(row.expected)}) << row.expected;
  }
}

TEST_F(ListCardImportTest, ANonIntegerRightEndsTheImportKeepingEarlierRows) {
  mgr->cbEnableDoor()->setChecked(true);
  const QString file =
      WriteGbk("bad.txt", QStringLiteral("3001\tE1\t甲\t11\t1\r\n3002\tE2\t乙\t22\tabc\r\n3003\tE3\t丙\t33\t1\r\n"));
  Import(file);
  EXPECT_EQ(Rows(), QStringList{"3001|E1|甲|11|1||||"});
  ASSERT_EQ(ui->records().size(), 2u);
  EXPECT_EQ(ui->records()[1].kind, "MessageBox");
  EXPECT_EQ(ui->records()[1].icon, MsgIcon::kError);
  EXPECT_TRUE(ui->records()[1].text.contains("abc"));
  EXPECT_EQ(ui->process_events_calls(), 2) << "the line after the error is not read";
  EXPECT_EQ(mgr->Label1()->text(), "0/1");
  EXPECT_EQ(FileCards(), QStringList{"3001"});
}

TEST_F(ListCardImportTest, TheQuestionAndTheDialogDecideWhatIsCleared) {
  const QString file = WriteGbk("one.txt", QStringLiteral("4001\tE1\t甲\r\n"));
  Import(file);
  ASSERT_EQ(mgr->cdsList()->rowCount(), 1);

  // No: the list stays and no dialog opens.
  ui->ClearRecords();
  ui->Answer(sim::UiAnswer::No());
  mgr->Action(QStringLiteral("ActInputListCard"))->trigger();
  EXPECT_TRUE(ui->RecordTexts().contains("AskOkCancel: : 导入名单将清空原名单列表数据,确定清空名单列表?"))
      << ui->RecordTexts().join('\n').toStdString();
  for (const sim::UiRecord& record : ui->records()) EXPECT_NE(record.kind, "OpenFileName");
  EXPECT_EQ(mgr->cdsList()->rowCount(), 1);

  // Yes, then a cancelled dialog: the rows are gone all the same.
  ui->Answer(sim::UiAnswer::Yes());
  ui->Answer(sim::UiAnswer::Cancel());
  mgr->Action(QStringLiteral("ActInputListCard"))->trigger();
  EXPECT_EQ(mgr->cdsList()->rowCount(), 0);

  // A file that is not there, or of another kind, imports nothing.
  for (const QString& path : {CurrentFile("missing.txt"), WriteGbk("names.xlsx", QStringLiteral("4001\tE1\t甲\r\n")),
                              WriteGbk("names.csv", QStringLiteral("4001\tE1\t甲\r\n"))}) {
    Import(path);
    EXPECT_EQ(mgr->cdsList()->rowCount(), 0) << path.toStdString();
  }
  // An upper-case extension counts.
  QFile::copy(file, CurrentFile("ONE.TXT"));
  Import(CurrentFile("ONE.TXT"));
  EXPECT_EQ(mgr->cdsList()->rowCount(), 1);
}

TEST_F(ListCardImportTest, WorkbookRowsUntilCellOneOrTwoIsEmpty) {
  mgr->cbEnableDoor()->setChecked(true);
  mgr->cbCustomInfo(1)->setChecked(true);
  mgr->cbCustomInfo(2)->setChecked(true);
  ui->SetProcessEventsHook([this](int call) {
    EXPECT_EQ(mgr->PB1()->value(), call) << "the bar shows the row being read";
  });
  Import(Fixture("import_names.xls"));
  // Row 5 has no employee number: rows 1 to 4 only. Numbers as shown ("1001", "0.5"), the text
  // cell "1003" as it is, blanks trimmed; positions 4 and 5 fill both the door and custom fields.
  EXPECT_EQ(Rows(), (QStringList{"1001|E001|张三|1234|1|1234|1||", "1002|E002|李四||2||2||",
                                 "1003|E003|王五||0||||", "1004|4004|赵六||0||||"}));
  EXPECT_EQ(ui->process_events_calls(), 4);
  EXPECT_EQ(mgr->PB1()->minimum(), 1);
  EXPECT_EQ(mgr->PB1()->maximum(), 10000);
  EXPECT_EQ(mgr->PB1()->value(), 10000);
  EXPECT_EQ(mgr->Label1()->text(), "0/4");
  EXPECT_EQ(FileCards(), (QStringList{"1001", "1002", "1003", "1004"}));

  server->SetDevices({{1, QStringLiteral("前门考勤")}, {2, QStringLiteral("后门")}});
  mgr->FillDeviceList();
  mgr->show();
  const QImage shot = Screenshot(QSize(1024, 600));
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(shot.save(folder + "/flistcardmgr_workbook_import.png"));
  }

  // Columns 6 and 7: a number and a date as the spreadsheet shows them.
  mgr->cbEnableDoor()->setChecked(false);
  mgr->cbCustomInfo(3)->setChecked(true);
  mgr->cbCustomInfo(4)->setChecked(true);
  ui->SetProcessEventsHook({});
  ui->Answer(sim::UiAnswer::Yes());
  Import(Fixture("import_names.xls"));
  ASSERT_EQ(mgr->cdsList()->rowCount(), 4);
  EXPECT_EQ(RowText(0), "1001|E001|张三||0|1234|1|0.5|2024-03-05");
  EXPECT_EQ(mgr->cdsList()->Text(1, "CustomInfo4"), "2024-03-05 08:30:00") << "cut to 20 GBK bytes fits it whole";

}

TEST_F(ListCardImportTest, AFileThatIsNoWorkbookIsReported) {
  const QString file = WriteGbk("names.xls", QStringLiteral("5001\tE1\t甲\r\n"));
  Import(file);
  EXPECT_EQ(mgr->cdsList()->rowCount(), 0);
  ASSERT_EQ(ui->records().size(), 2u);
  EXPECT_EQ(ui->records()[1].kind, "MessageBox");
  EXPECT_TRUE(ui->records()[1].text.contains(file));
  EXPECT_EQ(mgr->Label1()->text(), "0/0");
}

TEST_F(ListCardImportTest, ClosingTheControlDuringAnImportEndsItSafely) {
  for (const QString& path : {Fixture("import_names_gbk.txt"), Fixture("import_names.xls")}) {
    const int before = ui->process_events_calls();
    ui->SetProcessEventsHook([this, before](int call) {
      if (call == before + 2) DestroyControl();
    });
    Import(path);
    EXPECT_EQ(control(), nullptr);
    ASSERT_NE(MakeControl<TFListCardMgr>("FListCardMgr"), nullptr);
    mgr = qobject_cast<TFListCardMgr*>(control());
    ui->SetProcessEventsHook({});
  }
}


// "开始下载" pressed while the import reads its file does nothing: the list is not whole yet.
// Afterwards the download takes the whole list.
TEST_F(ListCardImportTest, DownloadWaitsForTheImportToEnd) {
  server->SetDevices({{1, QStringLiteral("前门")}});
  ASSERT_NE(MakeControl<TFListCardMgr>("FListCardMgr"), nullptr);
  mgr = qobject_cast<TFListCardMgr*>(control());
  mgr->LvDevice()->topLevelItem(0)->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  QAction* start = mgr->Action(QStringLiteral("ActStartDownLoad"));
  const auto sent = [this] {
    int entries = 0;
    for (const auto& call : server->Calls())
      if (call.method == QLatin1String("IListControl.DownLoadNameList")) entries += call.args.value(1).toInt();
    return entries;
  };
  for (const QString& path : {Fixture("import_names_gbk.txt"), Fixture("import_names.xls")}) {
    SCOPED_TRACE(path.toStdString());
    mgr->cdsList()->Clear();
    server->ClearCalls();
    bool held = false;
    const int before = ui->process_events_calls();
    ui->SetProcessEventsHook([&, before](int call) {
      if (call != before + 2) return;
      held = !start->isEnabled();
      start->trigger();
    });
    Import(path);
    ui->SetProcessEventsHook({});
    EXPECT_TRUE(held);
    EXPECT_EQ(sent(), 0);
    ASSERT_GT(mgr->cdsList()->rowCount(), 2);
    EXPECT_TRUE(start->isEnabled());
    start->trigger();
    EXPECT_EQ(sent(), mgr->cdsList()->rowCount());
  }
}

}  // namespace
}  // namespace qv::controls
