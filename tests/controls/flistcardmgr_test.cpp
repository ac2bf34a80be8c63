// The card-list manager's own screen: creation, the device list, editing the local list, the
// ListCard.cds file, the text export and the column settings in TimeClock.ini.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

#include "controls/device_table.h"
#include "manage/flistcardmgr.h"
#include "manage/listcard_entry_dialog.h"
#include "support/control_fixture.h"
#include "text/gbk_text.h"

namespace qv::controls {
namespace {

// Drives the card-list control through a fixture that supplies a fake device server and scripted
// answers for its dialogs, then checks the local tables, the recorded prompts and the bytes on
// disk. A test calls Make, which stores the control in mgr, queues the answers a dialog will need,
// triggers an action by name and compares the outcome. Answers must be queued before the trigger,
// because the dialog opens and closes inside that call. Some tests call Make again to get a fresh
// control, so models and selections taken from the previous one must be fetched anew.
QByteArray Gbk(const QString& text) {
  const std::string bytes = qv::text::ToGbk(text.toStdString());
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// An unopenable file and an empty one both give an empty array, so a test that must tell them
// apart checks existence separately.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing truncates, so earlier content is replaced; the file is closed when f goes
// out of scope. A failed assertion leaves this helper but not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The server, the user-interface recorder and the current folder come from the base fixture; this
// class adds the control under test and shortcuts for its rows and actions.
class ListCardMgrTest : public test::ControlFixture {
 protected:
  // The pointer is stored before it is returned, so the other helpers work on the newest control
  // while the caller can still assert that creation succeeded.
  TFListCardMgr* Make() {
    mgr = MakeControl<TFListCardMgr>("FListCardMgr");
    return mgr;
  }
  void Trigger(const char* action) { mgr->Action(QString::fromLatin1(action))->trigger(); }
  // Three local rows with Chinese names.
  void AddRows() {
    mgr->AppendListRow({"10001", "A01", QStringLiteral("张三")}, 1);
    // The texts go in by position: card, employee number, name, four custom texts, password. This
    // is the one row with a password and with right 16, which the file test relies on.
    mgr->AppendListRow({"10002", "A02", QStringLiteral("李四"), "", "", "", "", "1234"}, 16);
    mgr->AppendListRow({"10003", "A03", QStringLiteral("王小明")}, 1);
  }
  // Reads in row order, so one comparison checks both which rows remain and their order.
  QStringList Column(const DatasetModel& table, const char* field) const {
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r) values << table.Text(r, QString::fromLatin1(field));
    return values;
  }
  QString Shot(const QString& name) const {
    return qEnvironmentVariable("QV_SCREENSHOT_DIR", current_folder()) + QLatin1Char('/') + name;
  }

  // The pointer is not reset when the control is destroyed, which is why the closing test asks
  // control() instead.
  TFListCardMgr* mgr = nullptr;
};

TEST_F(ListCardMgrTest, CreationLeavesTheScreenAsDescribed) {
  // The devices must be in place before Make, because the control fetches its list while it is
  // being created.
  server->SetDevices({{1, QStringLiteral("前门")}, {12, QStringLiteral("食堂")}});
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(mgr->windowTitle(), QStringLiteral("下载名单管理"));
  EXPECT_FALSE(mgr->showTool());
  EXPECT_EQ(mgr->pcListCrad()->currentIndex(), 0);
  EXPECT_EQ(mgr->pcListCrad()->tabText(0), QStringLiteral("下载名单列表"));
  EXPECT_EQ(mgr->pcListCrad()->tabText(1), QStringLiteral("读设备名单"));
  EXPECT_EQ(mgr->cbListCardType()->currentIndex(), 1);
  EXPECT_EQ(mgr->cbListCardType()->currentText(), QStringLiteral("考勤白名单"));
  EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("当前下载0/0"));
  EXPECT_EQ(mgr->Label3()->text(), QStringLiteral("每下载1000条耗时0秒"));
  EXPECT_FALSE(mgr->Action("ActStopDownLoad")->isEnabled());
  EXPECT_EQ(mgr->Action("ActImportFromDB")->shortcut(), QKeySequence("Ctrl+A"));
  EXPECT_EQ(mgr->Action("ActDelLvListCard")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(mgr->PassTimeList(), (QStringList{"0000", "2400", "127"}));
  // The same three values as the text list above, with the last one converted from "127" to a
  // number.
  EXPECT_EQ(mgr->FirstPassTime(), (PassTimeTriple{"0000", "2400", 127}));
  EXPECT_EQ(mgr->cdsList()->rowCount(), 0);
  // One call in total: creating the control lists the devices but contacts none of them.
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.GetDeviceList()"});

  // The devices, their ids as two digits at least and the record's id behind each item.
  ASSERT_EQ(mgr->DeviceItems().size(), 2u);
  QTreeWidgetItem* second = mgr->DeviceItems()[1];
  EXPECT_EQ(second->text(TFListCardMgr::kColDevId), "12");
  EXPECT_EQ(mgr->DeviceItems()[0]->text(TFListCardMgr::kColDevId), "01");
  EXPECT_EQ(second->text(TFListCardMgr::kColName), QStringLiteral("食堂"));
  EXPECT_EQ(TFListCardMgr::DeviceIdOf(second), 12);
  // The loop runs over the column constants as a range, so a column placed between capacity and
  // status must start out empty as well.
  for (int c = TFListCardMgr::kColCapacity; c <= TFListCardMgr::kColStatus; ++c) EXPECT_TRUE(second->text(c).isEmpty());
  EXPECT_TRUE(mgr->CheckedDevices().empty());
  second->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  ASSERT_EQ(mgr->CheckedDevices().size(), 1u);
  EXPECT_EQ(TFListCardMgr::DeviceIdOf(mgr->CheckedDevices()[0]), 12);

  // The visible columns of the local list: card, employee number, name and right.
  QStringList shown;
  // Walks the model's columns and asks the grid which are hidden, so the check covers the set of
  // visible columns in model order, not a rearranged header.
  for (int c = 0; c < mgr->cdsList()->columnCount(); ++c)
    if (!mgr->dbgListCard()->isColumnHidden(c)) shown << mgr->cdsList()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(shown, (QStringList{"卡号", "工号", "姓名", "门禁权限"}));
  // Emptied because the second grid's headers would otherwise be added to the first grid's.
  shown.clear();
  for (int c = 0; c < mgr->cdsLastListCard()->columnCount(); ++c)
    if (!mgr->DBGridEh1()->isColumnHidden(c)) shown << mgr->cdsLastListCard()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(shown, (QStringList{"卡号", "工号", "姓名", "名单类型", "机号"}));
}

TEST_F(ListCardMgrTest, TheDeviceListHoldsAtMost256DevicesAndStaysEmptyWhenTheCallFails) {
  struct Row {
    int devices;
    bool fails;
    size_t listed;
  };
  // 257 devices is one above the limit, so exactly one is dropped. The failing case comes last,
  // since nothing in the loop takes the scripted failure back.
  for (const Row& row : {Row{257, false, 256u}, Row{3, true, 0u}}) {
    SCOPED_TRACE(row.devices);
    std::vector<DeviceTableEntry> devices;
    // Ids start at 1, so item 8 has id 9 and shows "09", while the last listed item has id 256 and
    // keeps its three digits.
    for (int i = 0; i < row.devices; ++i) devices.push_back({i + 1, QStringLiteral("设备%1").arg(i + 1)});
    server->SetDevices(devices);
    if (row.fails) server->ScriptCode("IDevControl.GetDeviceList", 1);
    ASSERT_NE(Make(), nullptr);
    ASSERT_EQ(mgr->DeviceItems().size(), row.listed);
    if (row.listed > 0) {
      EXPECT_EQ(mgr->DeviceItems().back()->text(TFListCardMgr::kColDevId), "256");
      EXPECT_EQ(mgr->DeviceItems().back()->text(TFListCardMgr::kColName), QStringLiteral("设备256"));
      EXPECT_EQ(mgr->DeviceItems()[8]->text(TFListCardMgr::kColDevId), "09");
    }
    EXPECT_TRUE(ui->records().empty()) << "no message";
  }
}

// Fills the entry dialog as a user would and confirms it (or cancels).
sim::UiAnswer Entry(const ListCardEntry& entry, int right_item, bool confirm = true) {
  // Captures by value, because the callback runs later, when the dialog opens, and the entry
  // passed in is usually a temporary that is gone by then.
  return sim::UiAnswer::Dialog([=](QDialog& d) {
    auto& dialog = dynamic_cast<TFListCardIntoLv&>(d);
    EXPECT_EQ(dialog.pages()->currentIndex(), 0) << "the dialog opens on its first page";
    dialog.Edit("edCardNo")->setText(entry.card_no);
    dialog.Edit("edEmpNo")->setText(entry.emp_no);
    dialog.Edit("edEmpName")->setText(entry.name);
    // The custom texts are counted from zero in the entry and from one in the dialog, so index 1
    // fills edCustom2.
    dialog.Edit("edCustom2")->setText(entry.custom[1]);
    dialog.Edit("edPassword")->setText(entry.password);
    dialog.cbRight()->setCurrentIndex(right_item);
    return confirm ? QDialog::Accepted : QDialog::Rejected;
  });
}

TEST_F(ListCardMgrTest, TheEntryDialogAddsAndEditsRows) {
  ASSERT_NE(Make(), nullptr);
  // Emits the grid's signal directly with an invalid index, as there is no row to click on.
  mgr->dbgListCard()->doubleClicked(QModelIndex());
  EXPECT_TRUE(ui->records().empty()) << "editing an empty list opens nothing";

  ui->Answer(Entry({"", "", "", {}, "", 1}, 0));  // nothing is checked: an empty card number is kept
  Trigger("ActAddLvListCard");
  // The six-character password checks the edit's limit: setText cuts to the maximum length, so
  // "1234" reaches the row.
  ui->Answer(Entry({"20001", "B7", QStringLiteral("赵六"), {"", QStringLiteral("财务部")}, "123456", 1}, 1));
  Trigger("ActAddLvListCard");
  ui->Answer(Entry({"99999", "", "", {}, "", 1}, 0, false));
  Trigger("ActAddLvListCard");
  DatasetModel& list = *mgr->cdsList();
  ASSERT_EQ(list.rowCount(), 2) << "a cancelled entry adds nothing";
  EXPECT_EQ(list.Text(0, "CardNo"), "");
  EXPECT_EQ(list.Int(0, "Right"), 1);
  EXPECT_EQ(list.Text(1, "Name"), QStringLiteral("赵六"));
  EXPECT_EQ(list.Text(1, "CustomInfo2"), QStringLiteral("财务部"));
  EXPECT_EQ(list.Text(1, "Password"), "1234") << "the password edit takes four characters";
  EXPECT_EQ(list.Int(1, "Right"), 16);
  ASSERT_EQ(ui->records().size(), 3u);
  EXPECT_EQ(ui->records()[0].caption, QStringLiteral("名单列表"));

  // Editing shows the row: the right combo shows item 1 for 16 and item 0 for anything else.
  list.Set(0, "Right", 5);
  struct Row {
    int row;
    int shown_item;
  };
  for (const Row& r : {Row{1, 1}, Row{0, 0}}) {
    int shown = -1;
    QString card;
    // Capturing by reference works here because the dialog runs within the doubleClicked call
    // below, while shown and card are still in scope.
    ui->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
      auto& dialog = dynamic_cast<TFListCardIntoLv&>(d);
      shown = dialog.cbRight()->currentIndex();
      card = dialog.Edit("edCardNo")->text();
      dialog.Edit("edEmpName")->setText(QStringLiteral("改名"));
      return QDialog::Accepted;
    }));
    // The current row and the signal's index are set to the same row, so the test does not depend
    // on which of the two the control uses.
    mgr->dbgListCard()->setCurrentIndex(list.index(r.row, 0));
    mgr->dbgListCard()->doubleClicked(list.index(r.row, 0));
    EXPECT_EQ(shown, r.shown_item);
    EXPECT_EQ(card, list.Text(r.row, "CardNo"));
    EXPECT_EQ(list.Text(r.row, "Name"), QStringLiteral("改名"));
  }
  EXPECT_EQ(list.Int(0, "Right"), 1) << "confirming stores the combo's right";
  EXPECT_FALSE(QFile::exists(mgr->ListCardFile())) << "adding and editing do not write ListCard.cds";
}

TEST_F(ListCardMgrTest, DeletingAsksWithTheCardNumberOrTheCountAndWritesTheFileEitherWay) {
  struct Row {
    std::vector<int> selected;  // rows selected in the grid; the current row is the first
    bool yes;
    const char* question;
    QStringList left;
  };
  // One selected row is named by its card number, several by their count. Rows 0 and 2 leave a
  // gap, so deleting both must not shift the second deletion: only 10002 may remain.
  const Row rows[] = {
      {{1}, false, "确定删除列表的名单[卡号10002]?", {"10001", "10002", "10003"}},
      {{0, 2}, false, "确定删除列表的名单[2条名单]?", {"10001", "10002", "10003"}},
      {{1}, true, "确定删除列表的名单[卡号10002]?", {"10001", "10003"}},
      {{0, 2}, true, "确定删除列表的名单[2条名单]?", {"10002"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.question);
    // A new control for each case, so that rows deleted in one case are present again in the next.
    ASSERT_NE(Make(), nullptr);
    AddRows();
    // Removed so that the existence check further down can only succeed for a file written by the
    // delete action, including when the answer was No.
    QFile::remove(mgr->ListCardFile());
    QItemSelectionModel* selection = mgr->dbgListCard()->selectionModel();
    // Making a row current can select it too, so the selection is cleared afterwards and then
    // built from the case's rows. Clearing the selection leaves the current row in place.
    mgr->dbgListCard()->setCurrentIndex(mgr->cdsList()->index(row.selected[0], 0));
    selection->clearSelection();
    for (int r : row.selected)
      selection->select(mgr->cdsList()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ui->ClearRecords();
    ui->Answer(row.yes ? sim::UiAnswer::Yes() : sim::UiAnswer::No());
    Trigger("ActDelLvListCard");
    ASSERT_EQ(ui->records().size(), 2u);  // the beep, then the question
    EXPECT_EQ(ui->records()[1].text, QString::fromUtf8(row.question));
    EXPECT_EQ(Column(*mgr->cdsList(), "CardNo"), row.left);
    EXPECT_TRUE(QFile::exists(mgr->ListCardFile()));
    if (row.yes && row.selected.size() > 1) {
      EXPECT_FALSE(selection->hasSelection());
    }
  }
  // The Del key on the grid asks as well.
  mgr->show();
  // Key shortcuts need an active window, so the key press has to wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(mgr));
  mgr->dbgListCard()->setFocus();
  ui->ClearRecords();
  QTest::keyClick(mgr->dbgListCard(), Qt::Key_Delete);
  // The filter leaves out the beep. Exactly one question also shows that the key is not handled
  // twice, once by the action's shortcut and once by the grid.
  EXPECT_EQ(ui->RecordTexts().filter("AskOkCancel").size(), 1);

  ui->ClearRecords();
  mgr->cdsList()->Clear();
  Trigger("ActDelLvListCard");
  EXPECT_TRUE(ui->records().empty()) << "an empty list asks nothing";
}

// The rows ListCard.cds holds, by column name, in rowid order; and its column names.
std::pair<QStringList, std::vector<QStringList>> ReadListCardFile(const QString& path) {
  std::pair<QStringList, std::vector<QStringList>> got;
  {
    // The inner scope destroys the query and the database object before removeDatabase, which
    // requires that nothing still uses the named connection.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "listcard-test");
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    QSqlQuery query(db);
    // Selecting every column lets the caller see any extra field in the file. SQLite creates a
    // missing file on opening, so a file that was not written shows up as a failure of this query.
    EXPECT_TRUE(query.exec("SELECT * FROM ListCard ORDER BY rowid"));
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c) got.first << record.fieldName(c);
    while (query.next()) {
      QStringList values;
      for (int c = 0; c < record.count(); ++c) values << query.value(c).toString();
      got.second.push_back(values);
    }
  }
  QSqlDatabase::removeDatabase("listcard-test");
  return got;
}

TEST_F(ListCardMgrTest, ListCardFileIsAnSqliteTableWithoutPasswords) {
  ASSERT_NE(Make(), nullptr);
  AddRows();
  // Row 2 becomes the second row once the first is deleted, and CustomInfo4 is the seventh column,
  // so the text is expected at rows[1][6].
  mgr->SetListText(2, "CustomInfo4", QStringLiteral("备注"));
  // The old content is no database, so the save must replace the file instead of opening it and
  // updating a table.
  WriteFile(mgr->ListCardFile(), "an older file of another format");
  ui->Answer(sim::UiAnswer::Yes());
  Trigger("ActDelLvListCard");  // deletes the first row
  const auto [columns, rows] = ReadListCardFile(mgr->ListCardFile());
  EXPECT_EQ(columns, (QStringList{"CardNo", "EmpNo", "Name", "CustomInfo1", "CustomInfo2", "CustomInfo3",
                                  "CustomInfo4", "Right"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (QStringList{"10002", "A02", QStringLiteral("李四"), "", "", "", "", "16"}));
  EXPECT_EQ(rows[1][6], QStringLiteral("备注"));
  // Searches the raw bytes, so a password in an unexpected column or a leftover page would be
  // found too. Its owner, 10002, survives the deletion above.
  EXPECT_FALSE(ReadFile(mgr->ListCardFile()).contains("1234")) << "no password in the file";
  // Nothing but the list itself may remain in the folder, so a journal or a temporary file left by
  // the save would fail here.
  EXPECT_EQ(QDir(current_folder()).entryList(QDir::Files), QStringList{"ListCard.cds"});

  Trigger("ActClearLvLIst");
  EXPECT_EQ(mgr->cdsList()->rowCount(), 0);
  EXPECT_TRUE(ReadListCardFile(mgr->ListCardFile()).second.empty());

  // A second control in the same folder starts empty all the same.
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(mgr->cdsList()->rowCount(), 0);
}

TEST_F(ListCardMgrTest, TextsLongerThanTheFieldAreCut) {
  ASSERT_NE(Make(), nullptr);
  // The limits count characters, not bytes: 24 digits are cut to 20, and twelve Chinese characters
  // to ten.
  const int row = mgr->AppendListRow({"123456789012345678901234", "", QStringLiteral("一二三四五六七八九十百千")}, 1);
  EXPECT_EQ(mgr->cdsList()->Text(row, "CardNo"), "12345678901234567890");
  EXPECT_EQ(mgr->cdsList()->Text(row, "Name"), QStringLiteral("一二三四五六七八九十"));
}

TEST_F(ListCardMgrTest, ExportWritesGbkLinesAndAppendsToAnExistingFile) {
  ASSERT_NE(Make(), nullptr);
  AddRows();
  const QString file = CurrentFile("out.txt");
  // The old line ends with its own line break, so the appended rows start on a new line.
  WriteFile(file, Gbk(QStringLiteral("旧行\r\n")));
  ui->Answer(sim::UiAnswer::Text(CurrentFile("out")));  // typed without its extension
  Trigger("ActExportListCard");
  EXPECT_EQ(ReadFile(file), Gbk(QStringLiteral("旧行\r\n10001\tA01\t张三\r\n10002\tA02\t李四\r\n10003\tA03\t王小明\r\n")));
  EXPECT_GE(ui->process_events_calls(), 3) << "the message loop runs once per row";

  // Page 1: seven fields, each followed by a tab; password and right are empty for read entries.
  DatasetModel& read = *mgr->cdsLastListCard();
  for (const auto& [card, type, dev] : {std::tuple{"30001", 0, 3}, std::tuple{"30002", 3, 12}}) {
    const int r = read.Append();
    read.Set(r, "CardNo", card);
    read.Set(r, "EmpNo", "E");
    read.Set(r, "Name", QStringLiteral("周"));
    read.Set(r, "ListType", type);
    read.Set(r, "Dev_id", dev);
  }
  // The current page decides which list is exported, so the same action now writes the read-back
  // entries.
  mgr->pcListCrad()->setCurrentIndex(1);
  const QString second = CurrentFile("page1.txt");
  ui->Answer(sim::UiAnswer::Text(second));
  Trigger("ActExportListCard");
  EXPECT_EQ(ReadFile(second), Gbk(QStringLiteral("30001\tE\t周\t0\t3\t\t\t\r\n30002\tE\t周\t3\t12\t\t\t\r\n")));

  ui->Answer(sim::UiAnswer::Cancel());
  Trigger("ActExportListCard");
  EXPECT_EQ(QDir(current_folder()).entryList({"*.txt"}).size(), 2) << "a cancelled dialog writes nothing";

  ui->ClearRecords();
  // The folder does not exist, so the file cannot be opened; the expected second record is the
  // message that names the path.
  ui->Answer(sim::UiAnswer::Text(CurrentFile("no such folder/x.txt")));
  Trigger("ActExportListCard");
  ASSERT_EQ(ui->records().size(), 2u);
  EXPECT_EQ(ui->records()[1].kind, "MessageBox");
  EXPECT_TRUE(ui->records()[1].text.contains("no such folder/x.txt"));
}

TEST_F(ListCardMgrTest, ClosingTheControlDuringAnExportEndsItSafely) {
  ASSERT_NE(Make(), nullptr);
  AddRows();
  // Destroys the control the first time the export lets events through, at its first row. With
  // three rows in the list, a final count of 1 shows that the loop stopped there. From then on mgr
  // must not be used.
  ui->SetProcessEventsHook([this](int call) {
    if (call == 1) DestroyControl();
  });
  ui->Answer(sim::UiAnswer::Text(CurrentFile("gone.txt")));
  Trigger("ActExportListCard");
  EXPECT_EQ(control(), nullptr);
  EXPECT_EQ(ui->process_events_calls(), 1);
}

TEST_F(ListCardMgrTest, CustomColumnsRoundTripThroughTimeClockIni) {
  const QString ini = CurrentFile("TimeClock.ini");
  // Chinese text in another section shows whether the file is rewritten byte for byte, as a
  // conversion to another encoding would change these bytes.
  const QByteArray other = Gbk(QStringLiteral("[Settings]\r\nCompany=北京分公司\r\n"));
  // Only one of the four keys is present; a missing key must read as unchecked.
  WriteFile(ini, other + "[FListCardMgr]\r\ncbCustomInfo2=1\r\n");
  ASSERT_NE(Make(), nullptr);
  const int custom2 = mgr->cdsList()->Column("CustomInfo2");
  EXPECT_TRUE(mgr->cbCustomInfo(2)->isChecked());
  EXPECT_FALSE(mgr->cbCustomInfo(1)->isChecked());
  EXPECT_FALSE(mgr->dbgListCard()->isColumnHidden(custom2));
  EXPECT_TRUE(mgr->dbgListCard()->isColumnHidden(mgr->cdsList()->Column("CustomInfo3")));

  // The door check box shows and hides the right; it is not stored.
  const int right = mgr->cdsList()->Column("Right");
  // Checked first so that the next line is a real change: a check box emits nothing when it is set
  // to the state it already has.
  mgr->cbEnableDoor()->setChecked(true);
  mgr->cbEnableDoor()->setChecked(false);
  EXPECT_TRUE(mgr->dbgListCard()->isColumnHidden(right));

  mgr->cbCustomInfo(2)->setChecked(false);
  mgr->cbCustomInfo(3)->setChecked(true);
  EXPECT_TRUE(mgr->dbgListCard()->isColumnHidden(custom2));
  QByteArray at_exit;
  // The file is read inside the handler, so the values below can only be found if they were saved
  // before the signal was emitted.
  QObject::connect(mgr, &TFListCardMgr::OnBtnExit, [&] { at_exit = ReadFile(ini); });
  Trigger("ActExit");
  EXPECT_TRUE(at_exit.startsWith(other)) << "the file's other lines keep their bytes";
  for (const char* line : {"cbCustomInfo1=0", "cbCustomInfo2=0", "cbCustomInfo3=1", "cbCustomInfo4=0"})
    EXPECT_TRUE(at_exit.contains(line)) << line << " is written before OnBtnExit fires";

  ASSERT_NE(Make(), nullptr);
  EXPECT_TRUE(mgr->cbCustomInfo(3)->isChecked());
  EXPECT_FALSE(mgr->cbCustomInfo(2)->isChecked());
  EXPECT_FALSE(mgr->dbgListCard()->isColumnHidden(mgr->cdsList()->Column("CustomInfo3")));

  // A control in another current folder does not see them.
  QTemporaryDir elsewhere;
  // Must be changed before Make, because the column settings are looked up while the control is
  // created.
  context.current_folder = elsewhere.path();
  ASSERT_NE(Make(), nullptr);
  EXPECT_FALSE(mgr->cbCustomInfo(3)->isChecked());
}

TEST_F(ListCardMgrTest, TheGridsRenderChineseRows) {
  server->SetDevices({{1, QStringLiteral("前门考勤机")}, {2, QStringLiteral("后门")}, {15, QStringLiteral("食堂")}});
  ASSERT_NE(Make(), nullptr);
  ASSERT_TRUE(Set("ShowTool", true));
  AddRows();
  mgr->cbCustomInfo(1)->setChecked(true);
  mgr->SetListText(0, "CustomInfo1", QStringLiteral("研发部"));
  DatasetModel& read = *mgr->cdsLastListCard();
  for (const auto& [card, name, type, dev] :
       {std::tuple{"10001", "张三", 1, 1}, std::tuple{"10002", "李四", 3, 2}, std::tuple{"10009", "欧阳娜娜", 0, 15}}) {
    const int r = read.Append();
    read.Set(r, "CardNo", card);
    // Takes the last digit of the card, so 10009 belongs to employee A09.
    read.Set(r, "EmpNo", "A0" + QString(card).right(1));
    read.Set(r, "Name", QString::fromUtf8(name));
    read.Set(r, "ListType", type);
    read.Set(r, "Dev_id", dev);
  }
  mgr->show();
  const QImage local = Screenshot(QSize(1024, 600));
  EXPECT_TRUE(local.save(Shot("flistcardmgr_local.png")));
  mgr->pcListCrad()->setCurrentIndex(1);
  const QImage back = Screenshot(QSize(1024, 600));
  EXPECT_TRUE(back.save(Shot("flistcardmgr_readback.png")));
  // Both images have the same size, so the difference comes from what the two pages draw.
  EXPECT_NE(local, back);

  // Declared on the stack with the control as parent, so it is destroyed at the end of the test,
  // before its parent.
  TFListCardIntoLv entry(mgr);
  entry.Fill({"10002", "A02", QStringLiteral("李四"), {}, "1234", 16});
  entry.show();
  EXPECT_EQ(entry.cbRight()->currentText(), QStringLiteral("高级权限卡"));
  EXPECT_TRUE(entry.grab().toImage().save(Shot("flistcardmgr_entry.png")));
}

}  // namespace
}  // namespace qv::controls
