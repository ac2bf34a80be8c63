// The name-list manager's import and export: the mapping dialog and its preview, text files and
// workbooks into the download list (list type by page, rows written in steps of 1000, integer
// columns checked), and the export of the shown rows through the column dialog and its template.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "manage/fnamelistmgr.h"
#include "manage/namelist_import.h"
#include "manage/namelist_import_dialogs.h"
#include "support/control_fixture.h"
#include "platform/settings.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

using F = NameListField;
using sim::UiAnswer;

QString Shot(const QString& name) {
  return qEnvironmentVariable("QV_SCREENSHOT_DIR", QDir::tempPath()) + QLatin1Char('/') + name;
}

// Without a name the field stays unset, which is not the same as holding an empty text.
NameListEntry Row(int32_t type, const QString& card, const QString& name = {}) {
  NameListEntry e;
  e[F::kListType] = type;
  e[F::kCardNo] = card;
  if (!name.isEmpty()) e[F::kEmpName] = name;
  return e;
}

// The preview's titles and its rows' texts.
QStringList PreviewTitles(const TFImportNL& d) {
  QStringList titles;
  for (int c = 0; c < d.cdsPreview()->columnCount(); ++c)
    titles << d.cdsPreview()->headerData(c, Qt::Horizontal).toString();
  return titles;
}
QStringList PreviewRow(const TFImportNL& d, int row) {
  QStringList cells;
  // item() returns null for a cell that was never filled, so this relies on the dialog making an
  // item for every cell, also where a line is short.
  for (int c = 0; c < d.cdsPreview()->columnCount(); ++c) cells << d.cdsPreview()->item(row, c)->text();
  return cells;
}
// Joins each mapping row as "column=field"; an unmapped column ends in a bare "=", as in "列4=".
QStringList MappingTexts(const TFImportNL& d) {
  QStringList rows;
  for (const MappingRow& m : d.Mapping()) rows << m.col_name + "=" + m.field_name;
  return rows;
}

// Dialogs are played by a queue of answers in `ui`. A test queues them in the order the dialogs
// will open, then triggers the action, which runs to its end before Trigger returns.
// ui->RecordTexts() afterwards tells which dialogs and messages came up.
class NameListImportTest : public test::ControlFixture {
 protected:
  // The devices are set before any control is made; device 2 is the second item of the device
  // list, which the export test clicks.
  NameListImportTest() { server->SetDevices({{1, QStringLiteral("前门考勤机")}, {2, QStringLiteral("后门门禁")}}); }
  // May be called again after DestroyControl, and then points mgr at the new control.
  TFNameListMgr* Make() {
    mgr = MakeControl<TFNameListMgr>("FNameListMgr");
    return mgr;
  }
  void Trigger(const char* action) { mgr->Action(QString::fromLatin1(action))->trigger(); }
  // The page also decides the list type an import gives its rows and which rows it clears.
  void ShowPage(int page) {
    mgr->PC1()->setCurrentIndex(page);
    mgr->RefreshView();
  }
  // Reads through the control's own database object, so it needs a living control; tests that
  // close the control open a NameListDb instead.
  std::vector<NameListEntry> Stored() { return mgr->Db().DownloadRows(TFNameListMgr::kAllPage); }
  // A GBK text file of those lines in the current folder.
  QString TextFile(const QString& name, const QStringList& lines) {
    // toStdString gives UTF-8; the conversion to GBK is left to WriteGbkLines.
    std::vector<std::string> bytes;
    for (const QString& l : lines) bytes.push_back(l.toStdString());
    const QString path = CurrentFile(name);
    EXPECT_TRUE(text::WriteGbkLines(path.toStdString(), bytes));
    return path;
  }
  // Imports the file: `edit` sees the mapping dialog before OK is pressed.
  void Import(const QString& path, std::function<void(TFImportNL&)> edit = {}) {
    // The file name is asked for before the mapping dialog. Where the page already has rows, the
    // question about clearing them comes first, so the caller must queue its Yes before calling
    // Import.
    ui->Answer(UiAnswer::Text(path));
    ui->Answer(UiAnswer::Dialog([edit](QDialog& d) {
      auto& dialog = dynamic_cast<TFImportNL&>(d);
      if (edit) edit(dialog);
      // Pressing the real button runs the dialog's own OK handling, which returning Accepted from
      // here would bypass.
      dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
      return dialog.result();
    }));
    Trigger("ActInputListCard");
  }
  // Exports the shown rows to `path`: `edit` sees the column dialog before OK is pressed.
  void Export(const QString& path, std::function<void(TFExportNL&)> edit = {}) {
    // The order is the reverse of the import's: the column dialog comes first, the file name
    // second.
    ui->Answer(UiAnswer::Dialog([edit](QDialog& d) {
      auto& dialog = dynamic_cast<TFExportNL&>(d);
      if (edit) edit(dialog);
      dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
      return dialog.result();
    }));
    ui->Answer(UiAnswer::Text(path));
    Trigger("ActExportListCard");
  }
  // Reads the file twice: the raw bytes to check the line ends, which decoded lines no longer
  // show, then the decoded lines for the caller to compare.
  QStringList FileLines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n")) << "lines end with CR LF";
    const auto lines = text::ReadGbkLines(path.toStdString());
    QStringList out;
    if (lines)
      for (const std::string& l : *lines) out << QString::fromStdString(l);
    return out;
  }

  // Null until Make, and no longer valid once DestroyControl has run.
  TFNameListMgr* mgr = nullptr;
};

TEST(NameListImportRules, MappingRowsListTypesAndCellTexts) {
  // One mapping row is made per field of the line. The first three get card, employee number and
  // name; the fourth and fifth start unmapped.
  const std::vector<MappingRow> five = DefaultMapping("1001\tE1\t张三\t0800\t127");
  ASSERT_EQ(five.size(), 5u);
  const char* const expected[][2] = {{"列1", "CardNO"}, {"列2", "Emp_No"}, {"列3", "Emp_Name"}, {"列4", ""}, {"列5", ""}};
  for (size_t k = 0; k < five.size(); ++k) {
    EXPECT_EQ(five[k].col_name, QString::fromUtf8(expected[k][0]));
    EXPECT_EQ(five[k].field_name, QString::fromLatin1(expected[k][1]));
  }
  EXPECT_EQ(DefaultMapping("\t\t").size(), 0u) << "empty fields are dropped";

  const struct {
    const char* name;
    int number;
  } numbers[] = {{"列1", 1}, {"列12", 12}, {"列0", 0}, {"列", 0}, {"列x", 0}, {"1", 0}, {"Col1", 0}};
  // Only "列" followed by a positive number counts; anything else gives 0, which stands for no
  // column.
  for (const auto& n : numbers) EXPECT_EQ(MappingColumnNumber(QString::fromUtf8(n.name)), n.number) << n.name;

  const std::optional<int32_t> types[] = {kListWhite, kListBlack, kListAllowance, kListPass, kListAttendanceDoor, std::nullopt};
  // Page 5 shows all lists and so has no list type of its own to give.
  for (int page = 0; page < 6; ++page) EXPECT_EQ(ImportListType(page), types[page]) << "page " << page;

  const struct {
    QVariant value;
    const char* text;
  } cells[] = {
      {QVariant(), ""},
      {QVariant(1001.0), "1001"},
      {QVariant(qlonglong(4004)), "4004"},
      {QVariant(0.5), "0.5"},
      {QVariant(QStringLiteral(" 赵六 ")), " 赵六 "},
      {QVariant(QDate(2024, 3, 5)), "2024-03-05"},
      {QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30))), "2024-03-05 08:30:00"},
      {QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "2024-03-05"},
  };
  // A whole number loses its decimals, so a card typed as a number in a workbook reads "1001" and
  // not "1001.0". A date and time at midnight is written as a date alone. Spaces around a text are
  // kept.
  for (const auto& c : cells) EXPECT_EQ(WorkbookValueText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(NameListImportRules, ALineBecomesARowAsMapped) {
  // Of the six rows, 列2 has no field and 列4 names an unknown one, so both drop out. The rest keep
  // their order: card, week, name, employee number. The lower-case "week" shows that field names
  // match in any case.
  const std::vector<ImportTarget> targets = ImportTargets(
      {{"列1", "CardNO"}, {"列2", ""}, {"列5", "week"}, {"列3", "Emp_Name"}, {"列x", "Emp_No"}, {"列4", "nosuch"}});
  ASSERT_EQ(targets.size(), 4u) << "unmapped rows and unknown columns take nothing";
  EXPECT_EQ(targets[1].field, F::kWeek);
  // 列x still takes a place among the targets, but its number 0 matches no field of a line; that is
  // why Emp_No is unset in every row checked below.
  EXPECT_EQ(targets[3].number, 0);
  const struct {
    const char* line;
    const char* card;
    const char* name;
    QVariant week;
    const char* refused;  // nullptr: a row
  } cases[] = {
      {"1001\tE1\t张三\tx\t127", "1001", "张三", 127, nullptr},
      {"1001\t\tE1\t张三\tx\t 62 ", "1001", "张三", 62, nullptr},  // the empty field is dropped
      {"1001\tE1", "1001", "", QVariant(), nullptr},                     // short: columns 3 and 5 stay empty
      {"1001\tE1\t张三\tx\t1.5", nullptr, nullptr, QVariant(), "1.5"},
      {"1001\tE1\t张三\tx\t99999999999", nullptr, nullptr, QVariant(), "99999999999"},
  };
  // In the second case the line splits into 1001, an empty field, E1, 张三, x and " 62 ". With the
  // empty one dropped, " 62 " becomes the fifth field and is read as the number 62 despite its
  // spaces.
  for (const auto& c : cases) {
    QString refused;
    // A refused line gives no row and leaves the offending cell text in `refused`, which the
    // import's error message can then quote.
    const std::optional<NameListEntry> row = ImportEntry(QString::fromUtf8(c.line), targets, kListPass, &refused);
    if (c.refused != nullptr) {
      EXPECT_FALSE(row) << c.line;
      EXPECT_EQ(refused, QString::fromUtf8(c.refused));
      continue;
    }
    ASSERT_TRUE(row) << c.line;
    EXPECT_EQ(row->Int(F::kListType), kListPass);
    EXPECT_EQ(row->Text(F::kCardNo), QString::fromUtf8(c.card));
    EXPECT_EQ(row->Text(F::kEmpName), QString::fromUtf8(c.name));
    // Compared as a QVariant so that an unset week and a week of 0 are told apart.
    EXPECT_EQ((*row)[F::kWeek], c.week) << c.line;
    EXPECT_FALSE((*row)[F::kEmpNo].isValid());
  }
  // The pointer for the refused text may be null, here with no targets that could refuse anything.
  EXPECT_FALSE(ImportEntry("1", {}, std::nullopt, nullptr)->values[0].isValid()) << "no list type given";
}

TEST(NameListExportRules, TheTemplateIsFilledInOnePass) {
  // Each column is followed by [TAB], the last one too, so exported lines end in a tab.
  EXPECT_EQ(ExportTemplate({"CardNo", "Dev_id"}), "[CardNo][TAB][Dev_id][TAB]");
  // The name and the employee number look like placeholders on purpose. If columns were replaced
  // one after another over the whole line, the "[Week]" brought in by the name would turn into
  // 127.
  NameListEntry row = Row(kListWhite, "1001", "[Week]");
  row[F::kWeek] = 127;
  row[F::kEmpNo] = "[TAB][cardno]";
  const struct {
    const char* line_template;
    const char* line;
  } cases[] = {
      {"[CardNo][TAB][Emp_Name][TAB][Week][TAB]", "1001\t[Week]\t127\t"},  // a value holding [Week] stays
      {"[emp_no]|[CARDNO]", "[TAB][cardno]|1001"},                        // any case; values never re-read
      {"[Nope][TAB][listType]", "[Nope]\t1"},                              // no such column: left as it is
      {"[[cardno]]x[", "[1001]x["},                                         // stray brackets stay
      {"[Dev_id][TAB]", "\t"},                                              // an empty column
  };
  // In "[[cardno]]x[" only the inner pair names a column: the outer brackets and the unclosed one
  // at the end are copied through, giving "[1001]x[". An unknown name keeps its brackets, while a
  // known column without a value leaves nothing.
  for (const auto& c : cases) EXPECT_EQ(ExpandExportTemplate(c.line_template, row), QString::fromUtf8(c.line)) << c.line_template;
}

TEST_F(NameListImportTest, TheMappingDialogPresetsThreeColumnsAndPreviewsEveryChange) {
  TFImportNL d;
  // The first line has six fields and so sets the number of mapping rows. The third line is short,
  // and the sixth line lies beyond the preview.
  d.Fill({"1001\tE1\t张三\t0800\t127\t多余", "1002\tE2\t李四\tx\t62", "1003\tE3", "1004\tE4\t王五\ty\t1", "1005\ta\tb\tc\t2",
          "1006\tE6\t不预览\tz\t3"});
  EXPECT_EQ(MappingTexts(d), QStringList({"列1=CardNO", "列2=Emp_No", "列3=Emp_Name", "列4=", "列5=", "列6="}));
  EXPECT_EQ(PreviewTitles(d), QStringList({"卡号", "工号", "姓名"}));
  ASSERT_EQ(d.cdsPreview()->rowCount(), 5) << "the first five lines";
  EXPECT_EQ(PreviewRow(d, 2), QStringList({"1003", "E3", ""})) << "a short line leaves the column empty";

  // Column 5 to 星期 with column 4 unmapped: the fifth field shows under 星期.
  ASSERT_TRUE(d.cdsSetCol()->setData(d.cdsSetCol()->index(4, 1), "Week", Qt::EditRole));
  // The cell takes the column's name through the edit role and shows its title through the display
  // role.
  EXPECT_EQ(d.cdsSetCol()->data(d.cdsSetCol()->index(4, 1), Qt::DisplayRole).toString(), QStringLiteral("星期"));
  EXPECT_EQ(PreviewTitles(d), QStringList({"卡号", "工号", "姓名", "星期"}));
  EXPECT_EQ(PreviewRow(d, 0), QStringList({"1001", "E1", "张三", "127"}));
  EXPECT_EQ(PreviewRow(d, 2), QStringList({"1003", "E3", "", ""}));
  // An unknown column name is turned down by the model itself, so no such mapping can be typed in.
  EXPECT_FALSE(d.cdsSetCol()->setData(d.cdsSetCol()->index(3, 1), "NoSuchColumn", Qt::EditRole));

  // Del deletes the current row; clearing a column drops it from the preview.
  d.show();
  // The window must be active before the grid can take the focus and the key press.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.dbgSetCol()->setFocus();
  d.dbgSetCol()->setCurrentIndex(d.cdsSetCol()->index(1, 0));
  QTest::keyClick(d.dbgSetCol(), Qt::Key_Delete);
  EXPECT_EQ(MappingTexts(d), QStringList({"列1=CardNO", "列3=Emp_Name", "列4=", "列5=Week", "列6="}));
  // Row 0 is still 列1 here. The remaining rows go by the number in their name and not by their
  // position: after 列2 is gone, 列5 still takes the fifth field, so the fourth line shows 王五 and 1.
  ASSERT_TRUE(d.cdsSetCol()->SetField(0, QString()));
  EXPECT_EQ(PreviewTitles(d), QStringList({"姓名", "星期"}));
  EXPECT_EQ(PreviewRow(d, 3), QStringList({"王五", "1"}));
}

TEST_F(NameListImportTest, ATextFileIsImportedAsMappedWithThePagesListType) {
  // The list is empty at first, so no question about clearing it comes up and Import's two answers
  // are enough.
  Make();
  const QString path = TextFile("names.txt", {"1001\tE1\t张三\t0800\t127", "1002\tE2\t李四\tx\t62", "1003\tE3",
                                              "1004\t\tE4\t王五"});
  int previewed = 0;
  Import(path, [&](TFImportNL& d) {
    previewed = d.cdsPreview()->rowCount();
    // Mapping rows count from 0, so row 4 is 列5.
    d.cdsSetCol()->SetField(4, "Week");
  });
  EXPECT_EQ(previewed, 4);
  const QStringList records = ui->RecordTexts();
  ASSERT_FALSE(records.filter("OpenFileName").isEmpty());
  EXPECT_TRUE(records.filter("OpenFileName")[0].contains(current_folder())) << "the dialog starts in the current folder";
  std::vector<NameListEntry> rows = Stored();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Int(F::kListType), kListWhite) << "page 0";
  EXPECT_EQ(rows[0].Text(F::kEmpName), QStringLiteral("张三"));
  // Stored as a number and not as the text "127".
  EXPECT_EQ(rows[0][F::kWeek], QVariant(127));
  EXPECT_EQ(rows[1].Int(F::kWeek), 62);
  EXPECT_EQ(rows[2].Text(F::kEmpName), QString()) << "a short line";
  EXPECT_FALSE(rows[2][F::kWeek].isValid());
  // The line "1004, empty, E4, 王五" closes up to three fields, which moves E4 and the name into
  // columns 2 and 3.
  EXPECT_EQ(rows[3].Text(F::kEmpNo), "E4") << "the empty field is dropped";
  EXPECT_EQ(rows[3].Text(F::kEmpName), QStringLiteral("王五"));
  EXPECT_EQ(mgr->ShownRows().size(), 4u);
  // No row has been downloaded yet, out of the four imported.
  EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("当前下载0/4"));

  // Importing again asks first; No keeps the list.
  ui->ClearRecords();
  // No is the only answer queued, since the import must stop before it asks for a file.
  ui->Answer(UiAnswer::No());
  Trigger("ActInputListCard");
  const QStringList asked = ui->RecordTexts().filter("AskOkCancel");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].endsWith(QStringLiteral("导入名单将清空原名单列表数据,确定清空名单列表?"))) << asked[0].toStdString();
  EXPECT_TRUE(ui->RecordTexts().filter("OpenFileName").isEmpty());
  EXPECT_EQ(Stored().size(), 4u);
}

TEST_F(NameListImportTest, PageFourGivesItsTypePageFiveRefusesAndOnlyThePageIsCleared) {
  {
    // The rows go in before the control exists, and the block closes this connection before Make.
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
    for (NameListEntry e : {Row(kListWhite, "W1"), Row(kListAttendanceDoor, "A1")}) ASSERT_TRUE(db.Insert(e));
  }
  Make();
  ShowPage(TFNameListMgr::kAllPage);
  ui->ClearRecords();
  Trigger("ActInputListCard");
  // The page of all lists gives no type, so the import ends before the clearing question and the
  // file dialog.
  EXPECT_EQ(ui->RecordTexts().filter("MessageBox: ERROR").size(), 1) << "refused with a message";
  EXPECT_TRUE(ui->RecordTexts().filter("OpenFileName").isEmpty());

  ShowPage(4);
  const QString path = TextFile("door.txt", {"5001\tE5\t门禁"});
  // Page 4 already holds A1, so the question comes first and its answer has to be queued ahead of
  // the two from Import.
  ui->Answer(UiAnswer::Yes());
  Import(path);
  std::vector<NameListEntry> rows = Stored();
  // A1 was of the page's own type and is replaced by 5001; W1 belongs to page 0 and remains.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Text(F::kCardNo), "W1") << "another page's rows stay";
  EXPECT_EQ(rows[1].Text(F::kCardNo), "5001");
  EXPECT_EQ(rows[1].Int(F::kListType), kListAttendanceDoor);
  // An empty queue shows that the question was really asked and its Yes used.
  EXPECT_EQ(ui->pending_answers(), 0u);
}

TEST_F(NameListImportTest, LongImportsWriteTheTableEveryThousandRows) {
  Make();
  ShowPage(1);
  QStringList lines;
  for (int i = 1; i <= 2500; ++i) lines << QStringLiteral("%1\tE%1\t名%1\t%2").arg(100000 + i).arg(i % 7);
  const QString path = TextFile("big.txt", lines);
  // What the table holds each time the import lets events through, once before each line.
  std::map<int, size_t> stored;
  // The hook runs inside the import's loop. The calls picked lie on both sides of each point where
  // rows are expected to reach the table.
  ui->SetProcessEventsHook([&](int call) {
    if (call <= 2 || call == 1001 || call == 1002 || call == 2001 || call == 2002 || call == 2500)
      stored[call] = mgr->Db().DownloadRows(1).size();
  });
  Import(path, [](TFImportNL& d) { d.cdsSetCol()->SetField(3, "Blacknametimes"); });
  const std::map<int, size_t> expected = {{1, 0},       {2, 1},       {1001, 1},    {1002, 1001},
                                          {2001, 1001}, {2002, 2001}, {2500, 2001}};
  EXPECT_EQ(stored, expected);
  // One call per line, so the screen stays alive and the control can be closed at each row.
  EXPECT_EQ(ui->process_events_calls(), 2500);
  const std::vector<NameListEntry> rows = Stored();
  ASSERT_EQ(rows.size(), 2500u);
  EXPECT_EQ(rows[2499].Text(F::kCardNo), "102500");
  EXPECT_EQ(rows[2499].Int(F::kBlackNameTimes), 2500 % 7);
  EXPECT_EQ(rows[2499].Int(F::kListType), kListBlack);
  EXPECT_EQ(mgr->PB1()->value(), 2500);
  EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("当前下载0/2500"));
}

TEST_F(NameListImportTest, ATextNotFitForANumberColumnEndsTheImportLeavingTheListAsItWas) {
  {
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
    NameListEntry old = Row(kListWhite, "OLD");
    ASSERT_TRUE(db.Insert(old));
  }
  Make();
  QStringList lines;
  for (int i = 1; i <= 1003; ++i) lines << QStringLiteral("%1\tE\tN\t%2").arg(i).arg(i == 1003 ? "abc" : "1");
  lines << "1004\tE\tN\t1";
  // The old row is on page 0, so the question is asked. The Yes alone must not cost the user the
  // old list.
  ui->Answer(UiAnswer::Yes());
  Import(TextFile("bad.txt", lines), [](TFImportNL& d) { d.cdsSetCol()->SetField(3, "iRight"); });
  const std::vector<NameListEntry> rows = Stored();
  ASSERT_EQ(rows.size(), 1u) << "nothing of the import, and the old row kept";
  EXPECT_EQ(rows[0].Text(F::kCardNo), "OLD");
  // The message counts lines from 1 and quotes the refused text.
  EXPECT_EQ(ui->RecordTexts().filter("MessageBox: ERROR"),
            QStringList{QStringLiteral("MessageBox: ERROR: 第1003行: 'abc'不是有效的整数值,导入未进行,原名单未改变.")});
  // The view has to match the table again, with only the old row.
  EXPECT_EQ(mgr->ShownRows().size(), 1u);
}

// Text that is not GBK (another encoding, random bytes) is refused naming the line; the list
// stays as it was.
TEST_F(NameListImportTest, AFileNotInGbkIsRefusedAndTheListStays) {
  {
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
    NameListEntry old = Row(kListWhite, "OLD");
    ASSERT_TRUE(db.Insert(old));
  }
  Make();
  const QString path = CurrentFile("utf16.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("1001\tE1\t张三\r\n");
    // FF FE is the byte order mark of little-endian UTF-16, and the import must name it in its
    // message.
    file.write("\xFF\xFE");
    // size() counts 16-bit units, so the byte count is twice that.
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  }
  // The clearing question is answered with Yes before the file is read; the old row must survive
  // all the same.
  ui->Answer(UiAnswer::Yes());
  ui->Answer(UiAnswer::Text(path));
  Trigger("ActInputListCard");
  const QStringList shown = ui->RecordTexts().filter("MessageBox: ERROR");
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("第1行以UTF-16的字节顺序标记开始"))) << shown[0].toStdString();
  const std::vector<NameListEntry> rows = Stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text(F::kCardNo), "OLD");
  EXPECT_EQ(ui->pending_answers(), 0u) << "no mapping dialog";
}

// ---- Imports in other processes ----------------------------------------------------------

// Run by the tests below as a process of its own (skipped otherwise): imports the file
// QV_IMPORT_CHILD_FILE on page 0 into the database of the settings folder QV_IMPORT_CHILD_FOLDER,
// answering yes to the question. With the control made it makes "<file>.ready" and waits for
// "go" in the folder; with QV_IMPORT_CHILD_HOLD_AT set, the loop makes "<file>.held" at that row
// and stays there.
TEST_F(NameListImportTest, ChildProcessImport) {
  // In a normal run of the whole suite the variable is not set and the test passes over itself.
  const QString folder = qEnvironmentVariable("QV_IMPORT_CHILD_FOLDER");
  if (folder.isEmpty()) GTEST_SKIP() << "run by the tests of imports in other processes";
  const QString file = qEnvironmentVariable("QV_IMPORT_CHILD_FILE");
  // Unset reads as 0. Calls are counted from 1, so then the loop is never held.
  const int hold_at = qEnvironmentVariableIntValue("QV_IMPORT_CHILD_HOLD_AT");
  // Replaces the folder the fixture set up for this process, and must come before Make so that the
  // control opens the database shared with the parent.
  platform::SetSettingsDirOverride(folder.toStdString());
  Make();
  // If page 0 were empty no question would come, and the Yes queued below would be taken by the
  // file dialog.
  ASSERT_FALSE(mgr->Db().DownloadRows(0).empty()) << "the question is asked";
  const auto touch = [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); };
  ui->SetProcessEventsHook([&](int call) {
    if (call != hold_at) return;
    touch(file + ".held");
    // Stays inside the import with part of the rows handled, so that the parent can kill the
    // process at a known point.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // until killed
  });
  touch(file + ".ready");
  for (int waited = 0; !QFile::exists(folder + "/go"); ++waited) {
    // 12000 waits of 5 ms make the minute.
    ASSERT_LT(waited, 12000) << "no go within a minute";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ui->Answer(UiAnswer::Yes());
  Import(file);
  // The parent collects this output and shows it when the child fails.
  for (const QString& record : ui->RecordTexts()) std::printf("%s\n", record.toUtf8().constData());
}

// Each child is this same test program, limited to ChildProcessImport. Parent and child talk
// through files alone: the child makes ".ready" and ".held", the parent makes "go".
class NameListImportProcesses : public NameListImportTest {
 protected:
  // The database with three old rows on page 0, and a text file of `n` entries whose cards
  // start with `prefix`.
  void SetUp() override {
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile())) << db.LastError().toStdString();
    // The old rows make the child's clearing question come up, and their names tell an untouched
    // list from an imported one.
    for (const char* card : {"OLD1", "OLD2", "OLD3"}) {
      NameListEntry e = Row(kListWhite, QString::fromLatin1(card));
      ASSERT_TRUE(db.Insert(e));
    }
  }
  QString Entries(const QString& prefix, int n) {
    QStringList lines;
    // The number is padded to five digits, as in A00007. Cards builds the same texts, so the two
    // must change together.
    for (int i = 0; i < n; ++i) lines << QStringLiteral("%1%2\tE%2\t名%2").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
    return TextFile(prefix + ".txt", lines);
  }
  std::unique_ptr<QProcess> Start(const QString& file, int hold_at = 0) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_IMPORT_CHILD_FOLDER", settings_folder());
    env.insert("QV_IMPORT_CHILD_FILE", file);
    // With no hold the variable is left out, and the child imports straight through.
    if (hold_at > 0) env.insert("QV_IMPORT_CHILD_HOLD_AT", QString::number(hold_at));
    child->setProcessEnvironment(env);
    // Merges both output streams, so that one readAll gives everything the child said.
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=NameListImportTest.ChildProcessImport")});
    EXPECT_TRUE(child->waitForStarted());
    return child;
  }
  // Waits at most 12000 times 5 ms, one minute. The loop also stops as soon as the child ends, so
  // a child that fails early is reported at once with its output.
  static void AwaitFile(const QString& path, QProcess& child) {
    // Waiting on the child keeps its state and output up to date.
    for (int waited = 0; waited < 12000 && !QFile::exists(path) && !child.waitForFinished(5); ++waited) {
    }
    ASSERT_TRUE(QFile::exists(path)) << child.readAll().toStdString();
  }
  static void AwaitEnd(QProcess& child) {
    ASSERT_TRUE(child.waitForFinished(120000));
    // Read once into a variable, because readAll empties the buffer and both checks below need the
    // text.
    const QByteArray said = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
  }
  // The cards of the download list, as another program sees the file.
  QSet<QString> StoredCards() {
    // Opens a connection of its own for each call, so it sees what is in the file and not what
    // some control holds.
    NameListDb db;
    EXPECT_TRUE(db.Open(NameListDb::DefaultFile())) << db.LastError().toStdString();
    QSet<QString> cards;
    for (const NameListEntry& e : db.DownloadRows(TFNameListMgr::kAllPage)) cards.insert(e.Text(F::kCardNo));
    return cards;
  }
  static QSet<QString> Cards(const QString& prefix, int n) {
    QSet<QString> cards;
    for (int i = 0; i < n; ++i) cards.insert(QStringLiteral("%1%2").arg(prefix).arg(i, 5, 10, QLatin1Char('0')));
    return cards;
  }
};

// Two processes import into one file at once: the list ends as one import's rows, all of them,
// and nothing else (the other import either waited for the first or was refused untouched).
TEST_F(NameListImportProcesses, TwoImportsAtOnceLeaveOneImportsRowsComplete) {
  // Enough rows that each import reaches the table in several steps, which gives the two a chance
  // to interleave.
  constexpr int kEntries = 3000;
  const QString a = Entries("A", kEntries);
  const QString b = Entries("B", kEntries);
  std::unique_ptr<QProcess> first = Start(a);
  std::unique_ptr<QProcess> second = Start(b);
  // ASSERT inside a helper leaves only the helper; this wrapper ends the test as well. Both
  // children must be ready before "go" is made, or one could finish before the other starts.
  ASSERT_NO_FATAL_FAILURE(AwaitFile(a + ".ready", *first));
  ASSERT_NO_FATAL_FAILURE(AwaitFile(b + ".ready", *second));
  {
    // Only the existence of the file matters; it stays empty.
    QFile go(settings_folder() + "/go");
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  }
  AwaitEnd(*first);
  AwaitEnd(*second);
  const QSet<QString> stored = StoredCards();
  // Whole sets are compared, so a mixture, a partial import or a left-over old row each fail.
  // Which of the two wins is left open.
  EXPECT_TRUE(stored == Cards("A", kEntries) || stored == Cards("B", kEntries))
      << stored.size() << " rows, " << QSet<QString>(stored).intersect(Cards("A", kEntries)).size() << " of A";
}

// A process killed in the middle of an import leaves the list as it was before.
TEST_F(NameListImportProcesses, AKilledImportLeavesTheOldList) {
  const QString a = Entries("A", 5000);
  {
    // With a single child there is nothing to line up, so "go" is there before it starts.
    QFile go(settings_folder() + "/go");
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  }
  // Held at row 2500 of 5000, when by the steps of 1000 a good part of the rows has already
  // reached the table.
  std::unique_ptr<QProcess> child = Start(a, 2500);
  ASSERT_NO_FATAL_FAILURE(AwaitFile(a + ".held", *child));
  // kill() ends the process without letting it clean up, so the old list can only come back
  // through the database itself.
  child->kill();
  // The file is opened only once the child is gone and has let go of it.
  ASSERT_TRUE(child->waitForFinished());
  const QSet<QString> left = StoredCards();
  EXPECT_TRUE(left == (QSet<QString>{"OLD1", "OLD2", "OLD3"})) << left.size() << " rows";
}

TEST_F(NameListImportTest, ClosingTheControlMidLoopEndsTheImportAndTheExport) {
  Make();
  QStringList lines;
  for (int i = 1; i <= 5; ++i) lines << QStringLiteral("%1\tE\tN").arg(i);
  // Destroys the control from within its own loop, before the third of five lines. The import must
  // notice this and return without touching the control again.
  ui->SetProcessEventsHook([this](int call) {
    if (call == 3) DestroyControl();
  });
  Import(TextFile("closed.txt", lines));
  {
    // mgr is gone by now, so the result is read over a fresh connection.
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
    EXPECT_EQ(db.DownloadRows(TFNameListMgr::kAllPage).size(), 0u) << "closing the control undid the import";
    // The export needs at least one row, or its loop would never call the hook.
    NameListEntry row = Row(kListWhite, "1");
    ASSERT_TRUE(db.Insert(row));
  }

  Make();
  ShowPage(0);
  ASSERT_EQ(mgr->ShownRows().size(), 1u);
  // Closes the control at the very first call of the export loop.
  ui->SetProcessEventsHook([this](int) { DestroyControl(); });
  const QString path = CurrentFile("closed_out.txt");
  Export(path);
  // Not even an empty or partly written file may be left behind.
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(NameListImportTest, AWorkbookIsReadUpToTheFirstRowWithAnEmptyFirstCell) {
  Make();
  // Page 3 gives its rows the type kListPass, checked at the end of the workbook's rows.
  ShowPage(3);
  const QString book = CurrentFile("names.xls");
  // The fixture is copied into the test's current folder, so the import works on a copy.
  ASSERT_TRUE(QFile::copy(QStringLiteral(QV_IMPORT_FIXTURES "/import_names.xls"), book));
  QStringList first_line;
  Import(book, [&](TFImportNL& d) {
    // Taken before the edits below, so it shows the mapping as the dialog proposed it from the
    // first row.
    first_line = MappingTexts(d);
    // Rows 3, 5 and 6 are 列4, 列6 and 列7; 列5 stays unmapped and its cells are not stored.
    d.cdsSetCol()->SetField(3, "sPassword");
    d.cdsSetCol()->SetField(5, "CustomInfo1");
    d.cdsSetCol()->SetField(6, "AllowanceStart");
  });
  EXPECT_EQ(first_line.size(), 7) << "the first row's seven cells";
  const std::vector<NameListEntry> rows = Stored();
  QStringList seen;
  for (const NameListEntry& r : rows)
    seen << QStringList({r.Text(F::kCardNo), r.Text(F::kEmpNo), r.Text(F::kEmpName), r.Text(F::kPassword),
                         r.Text(F::kCustomInfo1), r.Text(F::kAllowanceStart)})
                .join('|');
  // The first row carries the typed cells: 0.5 stays a fraction and the date becomes 2024-03-05.
  // In the fourth, a number gives 4004 and the spaces around 赵六 remain. The fifth has only its
  // first cell and still counts as a row.
  EXPECT_EQ(seen, QStringList({QStringLiteral("1001|E001|张三|1234|0.5|2024-03-05"), QStringLiteral("1002|E002|李四|||"),
                               QStringLiteral("1003|E003|王五|||"), QStringLiteral("1004|4004| 赵六 |||"),
                               QStringLiteral("1005|||||"), QStringLiteral("1006|E006|孙八|||")}));
  EXPECT_EQ(rows[0].Int(F::kListType), kListPass);

  // A file that is no workbook ends with the reader's message and changes nothing.
  const QString broken = TextFile("broken.xls", {"not a workbook"});
  ui->ClearRecords();
  // The page holds the six rows just imported, so the clearing question comes up again.
  ui->Answer(UiAnswer::Yes());
  ui->Answer(UiAnswer::Text(broken));
  Trigger("ActInputListCard");
  EXPECT_EQ(ui->RecordTexts().filter("MessageBox: ERROR").size(), 1);
  // The file is read before the mapping dialog would open, so no dialog is shown for it.
  EXPECT_EQ(ui->RecordTexts().filter("ExecDialog").size(), 0);
  EXPECT_EQ(Stored().size(), 6u) << "the list stays as it was";
}

TEST_F(NameListImportTest, TheExportWritesTheCheckedColumnsOfTheShownRows) {
  {
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
    NameListEntry black = Row(kListBlack, "2001");
    black[F::kBlackNameTimes] = 3;
    NameListEntry named = Row(kListWhite, "1001", QStringLiteral("张[Week]"));
    named[F::kWeek] = 127;
    // The types are mixed in the table, so exporting page 1 has to pick out the two black rows and
    // keep their order.
    for (NameListEntry e : {black, named, Row(kListBlack, "2002")}) ASSERT_TRUE(db.Insert(e));
    ASSERT_TRUE(db.ReplaceDeviceRows(2, {Row(kListBlack, "D2")}));
  }
  Make();

  // The black list with its default choice: card, device id, count; appended to what is there.
  ShowPage(1);
  const QString path = CurrentFile("out.txt");
  // Gives the file a first line that the export must keep.
  ASSERT_TRUE(text::WriteGbkLines(path.toStdString(), {"old"}));
  QStringList checked;
  Export(path, [&](TFExportNL& d) { checked = d.CheckedColumns(); });
  EXPECT_EQ(checked, QStringList({"CardNo", "Dev_id", "Blacknametimes"}));
  // The row 2001 has no device id and a count of 3: "2001", tab, nothing, tab, "3", tab. The row
  // 2002 has no count either, so only its tabs follow the card.
  EXPECT_EQ(FileLines(path), QStringList({"old", "2001\t\t3\t", "2002\t\t\t"}));

  // The device view writes the device's rows.
  mgr->Radio2()->click();
  mgr->LvDevice()->setCurrentItem(mgr->LvDevice()->topLevelItem(1));
  // setCurrentItem does not emit itemClicked, so the signal is sent by hand as a click would send
  // it. Item 1 is device 2.
  emit mgr->LvDevice()->itemClicked(mgr->LvDevice()->topLevelItem(1), 0);
  const QString device_path = CurrentFile("device.txt");
  Export(device_path);
  // Here the second column is filled, as rows stored for a device carry its id.
  EXPECT_EQ(FileLines(device_path), QStringList({"D2\t2\t\t"}));
  mgr->Radio1()->click();

  // The page of all lists pre-checks every column its grid shows; a name holding [Week] stays.
  ShowPage(TFNameListMgr::kAllPage);
  // Given without an extension; the export adds ".txt", as the read below shows.
  const QString all_path = CurrentFile("all");
  Export(all_path, [&](TFExportNL& d) { checked = d.CheckedColumns(); });
  QStringList grid;
  // The header shows the title; the column's name lies under UserRole. The two lists may differ in
  // case, hence the comparison without it.
  for (int c = 0; c < mgr->PageModel(5)->columnCount(); ++c)
    grid << mgr->PageModel(5)->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
  EXPECT_EQ(checked.size(), grid.size());
  for (const QString& column : checked) EXPECT_TRUE(grid.contains(column, Qt::CaseInsensitive)) << column.toStdString();
  const QStringList lines = FileLines(all_path + ".txt");
  ASSERT_EQ(lines.size(), 3);
  // The second row inserted is the white one: list type 1, card 1001, no employee number, then the
  // name with its brackets untouched.
  EXPECT_EQ(lines[1].split('\t').mid(0, 4), QStringList({"1", "1001", "", QStringLiteral("张[Week]")}));

  // Cancelling either dialog writes nothing.
  const QString none = CurrentFile("none.txt");
  // Cancels the column dialog, so no file name is asked for.
  ui->Answer(UiAnswer::Cancel());
  Trigger("ActExportListCard");
  // The second try accepts the columns and cancels the file name. Export() cannot be used for
  // either, as it presses OK and supplies a path.
  ui->Answer(UiAnswer::Dialog([](QDialog&) { return int(QDialog::Accepted); }));
  ui->Answer(UiAnswer::Cancel());
  Trigger("ActExportListCard");
  EXPECT_FALSE(QFile::exists(none));
  EXPECT_EQ(ui->pending_answers(), 0u);
}

TEST_F(NameListImportTest, Screenshots) {
  // Taken as the control shows them, in its font.
  Make();
  // Two of the lines have no fifth field, so the picture also shows empty cells under 星期.
  const QString path = TextFile("shot.txt", {"1001\tE001\t张三\t0800\t127", "1002\tE002\t李四\t0900\t62",
                                             "1003\tE003\t王五\t0730\t31", "1004\tE004\t赵六",
                                             "1005\tE005\t钱七\t1000\t1", "1006\tE006\t孙八"});
  ui->Answer(UiAnswer::Text(path));
  ui->Answer(UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFImportNL&>(d);
    dialog.cdsSetCol()->SetField(4, "Week");
    // Shown before the grab, so that the picture is taken of a dialog already laid out.
    dialog.show();
    EXPECT_TRUE(dialog.grab().toImage().save(Shot("fnamelistmgr_import_mapping.png")));
    // Rejecting ends the import after the picture, so nothing is stored.
    return int(QDialog::Rejected);
  }));
  Trigger("ActInputListCard");

  ShowPage(1);
  ui->Answer(UiAnswer::Dialog([](QDialog& d) {
    d.show();
    EXPECT_TRUE(d.grab().toImage().save(Shot("fnamelistmgr_export_columns.png")));
    return int(QDialog::Rejected);
  }));
  Trigger("ActExportListCard");
  // Both dialogs did open, even though page 1 has no rows to export; otherwise an answer would be
  // left in the queue.
  EXPECT_EQ(ui->pending_answers(), 0u);
}

}  // namespace
}  // namespace qv::controls
