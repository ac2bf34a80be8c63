// The name-list manager's screen and database: the page filters and the device view, editing the
// download list with the entry dialog, the name-list line, and personal passwords kept sealed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <sys/stat.h>

#include "manage/fnamelistmgr.h"
#include "manage/namelist_entry_dialog.h"
#include "manage/namelist_line.h"
#include "platform/protected_values.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using F = NameListField;

// An empty name leaves kEmpName unset rather than storing an empty text, and fields not named here
// stay unset as well. Tests add further fields to the returned entry by hand.
NameListEntry Row(int32_t type, const QString& card, const QString& name = {}) {
  NameListEntry e;
  e[F::kListType] = type;
  e[F::kCardNo] = card;
  if (!name.isEmpty()) e[F::kEmpName] = name;
  return e;
}

// The order of the rows is kept, so a comparison with an expected list checks the order the
// database or the page gives as well as which cards are there.
QStringList Cards(const std::vector<NameListEntry>& rows) {
  QStringList cards;
  for (const NameListEntry& r : rows) cards << r.Text(F::kCardNo);
  return cards;
}

// Presses the dialog's OK button; when the dialog stays open, its Cancel button.
int PressOk(QDialog& d) {
  // click() runs the dialog's own OK handler before it returns, so result() already tells whether
  // the input was accepted. Without the Cancel click a refused dialog would be left open; with it
  // the caller gets Rejected as the answer.
  d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  if (d.result() != QDialog::Accepted) d.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
  return d.result();
}

// The tests reach the control through mgr and check its effect on the file through Stored, which
// opens a second NameListDb. What the control shows and what was written are thus compared
// independently. Seed and the raw SQL in the tests run before Make when the control has to find
// the data in place.
class NameListMgrTest : public test::ControlFixture {
 protected:
  NameListMgrTest() {
    server->SetDevices({{1, QStringLiteral("前门考勤机")}, {2, QStringLiteral("后门门禁")}, {15, QStringLiteral("二楼食堂")}});
  }
  // The fixture database in the settings folder: a row of each list type (two white), and rows
  // read back from devices 1 and 2.
  void Seed() {
    // ASSERT_TRUE returns from Seed alone, not from the calling test, so after a failure here the
    // test goes on with a partly filled database and more checks may fail.
    NameListDb db;
    ASSERT_TRUE(db.Open(NameListDb::DefaultFile())) << db.LastError().toStdString();
    // 1002 is inserted last, away from the other white row. The unfiltered list is expected as
    // 1001, 2001, 3001, 4001, 5001, 1002, which tells insertion order from card order.
    for (NameListEntry e : {Row(kListWhite, "1001", QStringLiteral("张三")), Row(kListBlack, "2001"),
                            Row(kListAllowance, "3001"), Row(kListPass, "4001"), Row(kListAttendanceDoor, "5001"),
                            Row(kListWhite, "1002", QStringLiteral("李四"))})
      ASSERT_TRUE(db.Insert(e));
    // Row sets no device number. It comes from the first argument: the device view later expects
    // kDevId 2 on the row stored by the next call.
    ASSERT_TRUE(db.ReplaceDeviceRows(1, {Row(kListWhite, "D1-W"), Row(kListBlack, "D1-B")}));
    ASSERT_TRUE(db.ReplaceDeviceRows(2, {Row(kListPass, "D2-P")}));
  }
  // DestroyControl does not go through mgr, so the pointer must not be used after it until Make
  // has run again.
  TFNameListMgr* Make() {
    mgr = MakeControl<TFNameListMgr>("FNameListMgr");
    return mgr;
  }
  void Trigger(const char* action) { mgr->Action(QString::fromLatin1(action))->trigger(); }
  void ShowPage(int page) {
    mgr->PC1()->setCurrentIndex(page);
    if (!mgr->ShownRows().empty() || page == mgr->PageIndex()) mgr->RefreshView();
  }
  // Reads the download list with kAllPage, which filters out no list type. The open is checked
  // with EXPECT_TRUE because an ASSERT cannot be used in a function that returns a value.
  std::vector<NameListEntry> Stored() {
    NameListDb db;
    EXPECT_TRUE(db.Open(NameListDb::DefaultFile()));
    return db.DownloadRows(TFNameListMgr::kAllPage);
  }
  // Answers the entry dialog: `fill` sets it up, then OK is pressed (Cancel when it stays open).
  void AnswerDialog(std::function<void(TFAddNameList&)> fill) {
    // The answer is queued, so this has to be called before the action that opens the dialog. fill
    // is captured by value because the lambda runs after this method has returned. The reference
    // cast throws if a dialog of another class comes up, which fails the test.
    ui->Answer(sim::UiAnswer::Dialog([fill](QDialog& d) {
      auto& dialog = dynamic_cast<TFAddNameList&>(d);
      fill(dialog);
      return PressOk(dialog);
    }));
  }

  // Null until Make has run.
  TFNameListMgr* mgr = nullptr;
};

TEST_F(NameListMgrTest, PagesFilterByListTypeAndTheDeviceViewShowsOneDevice) {
  Seed();
  Make();
  EXPECT_EQ(mgr->LvDevice()->topLevelItemCount(), 3);
  EXPECT_TRUE(mgr->ShownRows().empty()) << "nothing is shown before the first switch";

  // Each row gives a page and the cards it should show in the two views. Pages 0 to 4 each pass
  // one list type and page 5 passes all. Device 1 holds one white and one black row, so its pages
  // 2 to 4 are expected empty.
  const struct {
    int page;
    QStringList download;
    QStringList device1;
  } pages[] = {
      {0, {"1001", "1002"}, {"D1-W"}}, {1, {"2001"}, {"D1-B"}}, {2, {"3001"}, {}},
      {3, {"4001"}, {}},               {4, {"5001"}, {}},       {5, {"1001", "2001", "3001", "4001", "5001", "1002"}, {"D1-W", "D1-B"}},
  };
  for (const auto& p : pages) {
    mgr->PC1()->setCurrentIndex(p.page);
    // A tab widget signals no change when the index set is already the current one, so the
    // explicit refresh makes sure the rows are loaded in that case too.
    mgr->RefreshView();
    EXPECT_EQ(Cards(mgr->ShownRows()), p.download) << "page " << p.page;
  }
  EXPECT_EQ(mgr->PageModel(5)->CellText(0, 0), QStringLiteral("白名单")) << "page 5 names the list type";

  // Switching to the device view with no device selected selects the first.
  ASSERT_EQ(mgr->SelectedDevice(), nullptr);
  // The click goes through the radio button's handler, as a user's would; setting the view by code
  // could bypass the selection of the first device.
  mgr->Radio2()->click();
  ASSERT_NE(mgr->SelectedDevice(), nullptr);
  EXPECT_EQ(TFNameListMgr::DeviceIdOf(mgr->SelectedDevice()), 1);
  for (const auto& p : pages) {
    mgr->PC1()->setCurrentIndex(p.page);
    mgr->RefreshView();
    EXPECT_EQ(Cards(mgr->ShownRows()), p.device1) << "device page " << p.page;
  }
  QTreeWidgetItem* second = mgr->LvDevice()->topLevelItem(1);
  mgr->LvDevice()->setCurrentItem(second);
  // setCurrentItem does not emit itemClicked, so the signal is sent by hand to stand for the mouse
  // click. The loop ended on page 5, so device 2's pass row is not filtered away.
  emit mgr->LvDevice()->itemClicked(second, 0);
  EXPECT_EQ(Cards(mgr->ShownRows()), QStringList{"D2-P"});
  EXPECT_EQ(mgr->ShownRows()[0].Int(F::kDevId), 2);

  // Still page 5, so all six seeded download rows are expected.
  mgr->Radio1()->click();
  EXPECT_EQ(mgr->ShownRows().size(), 6u) << "back to the download list";
}

TEST_F(NameListMgrTest, TheDeviceViewRefusesEveryEdit) {
  Seed();
  Make();
  mgr->Radio2()->click();
  for (const char* action : {"ActAddLvListCard", "ActDelLvListCard", "ActEditLvListCard", "ActClearLvLIst"}) {
    // Records are cleared for each action, otherwise the message of the action before would be
    // found again and the comparison with a single entry would fail.
    ui->ClearRecords();
    Trigger(action);
    EXPECT_EQ(ui->RecordTexts().filter("MessageBox"), QStringList{"MessageBox: ERROR: 设备名单列表不允许编辑"}) << action;
    EXPECT_EQ(ui->RecordTexts().filter("ExecDialog"), QStringList{}) << action;
  }
  // The counts are those Seed wrote: six download rows and two for device 1. They show that the
  // refused delete and clear left both tables alone.
  EXPECT_EQ(Stored().size(), 6u);
  NameListDb db;
  ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
  EXPECT_EQ(db.DeviceRows(TFNameListMgr::kAllPage, 1).size(), 2u);
}

TEST_F(NameListMgrTest, AddingPresetsThePageAndStoresWhatTheDialogHolds) {
  Make();
  // The tabs and the type box are in different orders: page 0 expects item 1 and page 1 expects
  // item 0. Pages 4 and 5 both expect item 0.
  const struct {
    int page;
    int preset_item;
  } presets[] = {{0, 1}, {1, 0}, {2, 4}, {3, 2}, {4, 0}, {5, 0}};
  for (const auto& p : presets) {
    mgr->PC1()->setCurrentIndex(p.page);
    // -2 is no index a combo box can report, since -1 already means no selection. If the dialog
    // did not open, the value would stay -2 and the comparison would fail.
    int shown = -2;
    ui->Answer(sim::UiAnswer::Dialog([&shown](QDialog& d) {
      shown = dynamic_cast<TFAddNameList&>(d).cbNameType()->currentIndex();
      return int(QDialog::Rejected);
    }));
    Trigger("ActAddLvListCard");
    EXPECT_EQ(shown, p.preset_item) << "page " << p.page;
  }
  EXPECT_TRUE(Stored().empty()) << "a cancelled dialog adds nothing";

  // Page 1: black list, Monday and Friday, two periods, advanced right.
  mgr->PC1()->setCurrentIndex(1);
  // The lambda is run while Trigger is executing, so the checks on the defaults see the dialog
  // before any field is changed.
  AnswerDialog([](TFAddNameList& d) {
    EXPECT_EQ(d.pages()->currentIndex(), 0);
    EXPECT_EQ(d.Edit("edPassword")->text(), QStringLiteral("5807")) << "the shipped default password";
    d.Edit("edCardNo")->setText("9001");
    d.Edit("edEmpName")->setText(QStringLiteral("王五"));
    d.Check(1)->setChecked(true);
    d.Check(5)->setChecked(true);
    // The middle line holds just spaces and the text ends in a line break; neither may count as a
    // period.
    d.Memo1()->setPlainText("0800-1200\n  \n1330-1730\n");
    d.Number("edBlacktimes")->setValue(3);
    d.cbRight()->setCurrentIndex(1);
  });
  Trigger("ActAddLvListCard");
  std::vector<NameListEntry> rows = Stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Int(F::kListType), kListBlack);
  // Check(n) stands for bit n of the week value: boxes 1 and 5 give 2 + 32 = 34.
  EXPECT_EQ(rows[0].Int(F::kWeek), 34);
  // Starts and ends are stored in two separate texts, four digits per period in memo order.
  // 0800-1200 and 1330-1730 give starts 0800 + 1330 and ends 1200 + 1730, so position alone pairs
  // them.
  EXPECT_EQ(rows[0].Text(F::kBeginPass), "08001330");
  EXPECT_EQ(rows[0].Text(F::kEndPass), "12001730");
  EXPECT_EQ(rows[0].Int(F::kBlackNameTimes), 3);
  EXPECT_EQ(rows[0].Int(F::kRight), kRightAdvanced);
  EXPECT_EQ(rows[0].Text(F::kPassword), "5807");
  EXPECT_EQ(Cards(mgr->ShownRows()), QStringList{"9001"}) << "the page shows the new row";

  // No right chosen leaves iRight empty; an ordinary card stores 1.
  for (int item : {-1, 0}) {
    // Index -1 clears the choice in the box. The cards become R-1 and R0, and the rows follow the
    // one for 9001 as rows[1] and rows[2].
    AnswerDialog([item](TFAddNameList& d) {
      d.Edit("edCardNo")->setText(QStringLiteral("R%1").arg(item));
      d.cbRight()->setCurrentIndex(item);
    });
    Trigger("ActAddLvListCard");
  }
  rows = Stored();
  ASSERT_EQ(rows.size(), 3u);
  // The raw value is tested for validity, so that a right left empty is told apart from a stored
  // number.
  EXPECT_FALSE(rows[1][F::kRight].isValid());
  EXPECT_EQ(rows[2].Int(F::kRight), kRightOrdinary);

  // Editing shows the periods again, one line each, and the right.
  mgr->PC1()->setCurrentIndex(5);
  mgr->RefreshView();
  QString memo;
  int right = -2;
  // Capturing by reference works here because the dialog is opened and answered within the emit
  // below, while memo and right are still in scope.
  AnswerDialog([&](TFAddNameList& d) {
    memo = d.Memo1()->toPlainText();
    right = d.cbRight()->currentIndex();
    EXPECT_EQ(d.cbNameType()->currentIndex(), 0) << "the row's list type";
    EXPECT_TRUE(d.Check(1)->isChecked() && d.Check(5)->isChecked() && !d.Check(0)->isChecked());
    d.Edit("edEmpName")->setText(QStringLiteral("改名"));
  });
  // The double click is sent as a signal with the index of row 0, the entry for 9001, which was
  // added first.
  emit mgr->Grid(5)->doubleClicked(mgr->PageModel(5)->index(0, 0));
  // The stored texts are cut into pieces of four and paired again, so the blank line typed earlier
  // does not come back.
  EXPECT_EQ(memo, "0800-1200\n1330-1730");
  EXPECT_EQ(right, 1);
  rows = Stored();
  EXPECT_EQ(rows[0].Text(F::kEmpName), QStringLiteral("改名"));
  EXPECT_EQ(rows[0].Text(F::kBeginPass), "08001330") << "an unchanged memo keeps the periods";
}

TEST_F(NameListMgrTest, OnlyDigitPeriodsCloseTheDialog) {
  // A line without "-" and the other shapes the line cannot be paired from keep the dialog open.
  for (const QString& bad : {QStringLiteral("0800"), QStringLiteral("08:00-12:00"), QStringLiteral("0800-12a0"),
                             QStringLiteral("800-1200"), QStringLiteral("0800-1200-1300")}) {
    // Each bad line follows a good one, so the refused text has to be the offending line alone and
    // not the whole memo. The shapes cover a missing dash, colons, a letter, a three-digit time
    // and a second dash.
    QString refused;
    EXPECT_FALSE(PeriodsOfMemo("0700-0900\n" + bad, &refused)) << bad.toStdString();
    EXPECT_EQ(refused, bad);
  }
  // Spaces around a line and the carriage return are trimmed and the empty line is skipped,
  // leaving two periods.
  const auto ok = PeriodsOfMemo(" 0800-1200 \r\n\n1330-1730");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->begin, "08001330");
  EXPECT_EQ(ok->end, "12001730");
  // Seven digits hold one whole start, 0800; the remaining 133 is dropped. The second end, 1730,
  // then has no start to pair with and is left out too.
  EXPECT_EQ(MemoOfPeriods("0800133", "12001730"), "0800-1200") << "only whole pieces of the starts";

  Make();
  mgr->PC1()->setCurrentIndex(0);
  bool stayed = false;
  ui->Answer(sim::UiAnswer::Dialog([&stayed](QDialog& d) {
    auto& dialog = dynamic_cast<TFAddNameList&>(d);
    dialog.Memo1()->setPlainText("0800");
    // OK is clicked directly because PressOk would cancel the dialog on a refusal. It has to
    // remain open here, turned to page 1, so that the memo can be corrected and OK pressed again.
    dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    stayed = dialog.result() != QDialog::Accepted && dialog.pages()->currentIndex() == 1;
    dialog.Memo1()->setPlainText("0800-1200");
    return PressOk(dialog);
  }));
  Trigger("ActAddLvListCard");
  EXPECT_TRUE(stayed);
  // One message is expected although OK is pressed twice: the second press, with the corrected
  // period, must not complain.
  EXPECT_TRUE(ui->RecordTexts().filter(QStringLiteral("时段[0800]格式不正确")).size() == 1) << ui->RecordTexts().join('\n').toStdString();
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].Text(F::kBeginPass), "0800");
}

TEST_F(NameListMgrTest, DeleteAndClearAskFirstAndWriteAtOnce) {
  Seed();
  Make();
  mgr->PC1()->setCurrentIndex(0);
  mgr->RefreshView();
  QTableView* grid = mgr->Grid(0);

  // One row: its card number in the question; No keeps it.
  grid->setCurrentIndex(mgr->PageModel(0)->index(1, 0));
  ui->Answer(sim::UiAnswer::No());
  Trigger("ActDelLvListCard");
  EXPECT_EQ(ui->RecordTexts().filter("AskOkCancel"), QStringList{"AskOkCancel: : 确定删除列表的名单[卡号1002]?"});
  EXPECT_EQ(Stored().size(), 6u);
  ui->Answer(sim::UiAnswer::Yes());
  Trigger("ActDelLvListCard");
  EXPECT_EQ(Cards(Stored()), (QStringList{"1001", "2001", "3001", "4001", "5001"}));

  // Several rows: the count in the question.
  mgr->PC1()->setCurrentIndex(5);
  grid = mgr->Grid(5);
  // 1002 is gone by now, so rows 1 and 3 of the full list are 2001 and 4001. Select without a
  // clear flag adds the second row to the first, and Rows marks whole rows, which selectedRows()
  // requires to report them.
  for (int r : {1, 3}) grid->selectionModel()->select(mgr->PageModel(5)->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ui->ClearRecords();
  ui->Answer(sim::UiAnswer::Yes());
  Trigger("ActDelLvListCard");
  EXPECT_EQ(ui->RecordTexts().filter("AskOkCancel"), QStringList{"AskOkCancel: : 确定删除列表的名单[2条名单]?"});
  EXPECT_EQ(Cards(Stored()), (QStringList{"1001", "3001", "5001"}));
  // A selection kept by row number would now point at other entries, and a second delete would
  // take those.
  EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());

  // Clearing deletes the rows the page shows, only after the question.
  mgr->PC1()->setCurrentIndex(2);
  // Page 2 shows one row, 3001, so the clear may remove that one and must leave 1001 and 5001. The
  // records are cleared once for both attempts, which is why two questions are counted.
  ui->ClearRecords();
  ui->Answer(sim::UiAnswer::No());
  Trigger("ActClearLvLIst");
  EXPECT_EQ(Stored().size(), 3u);
  ui->Answer(sim::UiAnswer::Yes());
  Trigger("ActClearLvLIst");
  EXPECT_EQ(ui->RecordTexts().filter(QStringLiteral("确定清空列表的名单?")).size(), 2);
  EXPECT_EQ(Cards(Stored()), (QStringList{"1001", "5001"}));
}

TEST_F(NameListMgrTest, ReturnFiresOnClose) {
  Make();
  QSignalSpy spy(mgr, &TFNameListMgr::OnClose);
  mgr->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(NameListMgrTest, TheDefaultPasswordIsASetting) {
  // A setting is taken when it is exactly four digits. One with a letter (12a4) or a fifth digit
  // (12345) falls back to 5807, just as an unset one does.
  const struct {
    const char* setting;
    const char* shown;
  } rows[] = {{nullptr, "5807"}, {"1234", "1234"}, {"12a4", "5807"}, {"12345", "5807"}};
  for (const auto& r : rows) {
    if (r.setting != nullptr) setenv("QV_NAMELIST_DEFAULTPASSWORD", r.setting, 1);
    else unsetenv("QV_NAMELIST_DEFAULTPASSWORD");
    // The dialog is built anew after the variable is set, so each pass shows the default that a
    // newly opened dialog would have.
    TFAddNameList dialog(*ui);
    EXPECT_EQ(dialog.Edit("edPassword")->text(), QString::fromLatin1(r.shown)) << (r.setting ? r.setting : "unset");
  }
  // The environment belongs to the whole process. A value left behind would reach later tests that
  // expect 5807.
  unsetenv("QV_NAMELIST_DEFAULTPASSWORD");
}

TEST_F(NameListMgrTest, PersonalPasswordsAreSealedInTheFile) {
  Make();
  AnswerDialog([](TFAddNameList& d) {
    d.cbNameType()->setCurrentIndex(2);
    d.Edit("edCardNo")->setText("6001");
    d.Edit("edPassword")->setText("7391");
  });
  Trigger("ActAddLvListCard");
  // The control goes first, so the file is examined without the control still holding it.
  DestroyControl();

  // The column holds the sealed form; the clear text is nowhere in the file.
  {
    // The connection and the query live in their own block because removeDatabase must come after
    // both are gone; otherwise Qt warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    db.setDatabaseName(SettingsFile("basedata.db"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(QStringLiteral("SELECT sPassword FROM DownLoadNameList"), db);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("$qvsb1$"))) << q.value(0).toString().toStdString();
    EXPECT_FALSE(q.value(0).toString().contains(QStringLiteral("7391")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("raw"));
  QFile file(SettingsFile("basedata.db"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Searching the raw bytes also covers places a query does not return, such as pages SQLite has
  // freed but not overwritten.
  EXPECT_FALSE(file.readAll().contains("7391"));
  struct stat st {};
  ASSERT_EQ(stat(SettingsFile("protected_values.key").toUtf8().constData(), &st), 0);
  // The mask drops the file type bits; what is left must be read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A new control shows it in clear.
  Make();
  mgr->PC1()->setCurrentIndex(3);
  EXPECT_EQ(mgr->ShownRows().at(0).Text(F::kPassword), "7391");
  DestroyControl();

  // Under another key the value shows empty; the row is still there.
  ASSERT_TRUE(QFile::remove(SettingsFile("protected_values.key")));
  Make();
  mgr->PC1()->setCurrentIndex(3);
  ASSERT_EQ(mgr->ShownRows().size(), 1u);
  EXPECT_EQ(mgr->ShownRows()[0].Text(F::kPassword), "");
}

TEST(ValueProtector, SealsRevealsAndRefusesOthers) {
  QTemporaryDir dir;
  // The path names no file yet: the first Open creates the key, and the later Open on the same
  // path reads it back.
  const std::filesystem::path key = dir.filePath("k.key").toStdString();
  auto p = platform::ValueProtector::Open(key);
  ASSERT_TRUE(p);
  const std::string sealed = p->Seal("5807");
  EXPECT_NE(sealed, p->Seal("5807")) << "a fresh nonce per value";
  EXPECT_EQ(p->Reveal(sealed), "5807");
  EXPECT_EQ(p->Reveal(p->Seal("")), "");

  std::string flipped = sealed;
  // Choosing between A and B guarantees that the character really changes, whatever it was, so the
  // value cannot stay intact by chance.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  // Text without the prefix counts as not sealed, while text with the prefix and an empty,
  // unreadable or altered body counts as damaged. This lets a caller tell a clear value from a
  // broken one.
  const struct {
    std::string text;
    platform::ProtectError error;
  } refused[] = {{"5807", platform::ProtectError::kNotSealed},
                 {"$qvsb1$", platform::ProtectError::kDamaged},
                 {"$qvsb1$!!!", platform::ProtectError::kDamaged},
                 {flipped, platform::ProtectError::kDamaged}};
  for (const auto& r : refused) {
    // Reset for each case, so that an error left by the case before cannot satisfy the check.
    platform::ProtectError e = platform::ProtectError::kNone;
    EXPECT_FALSE(p->Reveal(r.text, &e)) << r.text;
    EXPECT_EQ(e, r.error) << r.text;
  }

  // The same file gives the same key; a key file others may read is refused.
  EXPECT_EQ(platform::ValueProtector::Open(key)->Reveal(sealed), "5807");
  // The content stays the same and just the permissions change, so the refusal can come from them
  // alone.
  ASSERT_EQ(chmod(key.c_str(), 0644), 0);
  platform::ProtectError e = platform::ProtectError::kNone;
  EXPECT_FALSE(platform::ValueProtector::Open(key, &e));
  EXPECT_EQ(e, platform::ProtectError::kKeyFileOpen);
  QFile short_key(dir.filePath("short.key"));
  ASSERT_TRUE(short_key.open(QIODevice::WriteOnly));
  short_key.write("short");
  short_key.close();
  // The permissions are narrowed so that this file passes the check that refused the other one.
  // The failure is then about its content, five bytes, and gives kKeyFile instead of kKeyFileOpen.
  short_key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_FALSE(platform::ValueProtector::Open(dir.filePath("short.key").toStdString(), &e));
  EXPECT_EQ(e, platform::ProtectError::kKeyFile);
}

TEST(NameListLineTest, KeysInOrderAndValuesNeverRescanned) {
  NameListEntry e = Row(kListPass, "12345", QStringLiteral("张三"));
  e[F::kWeek] = 127;
  e[F::kPassword] = "4321";
  e[F::kRight] = 16;
  e[F::kBeginPass] = "0800";
  e[F::kEndPass] = "1200";
  // Fields that are not set still appear, with empty brackets, so the set of keys and their order
  // do not depend on the entry.
  EXPECT_EQ(NameListLine(e),
            QStringLiteral("[listtype]=[2],[cardno]=[12345],[emp_no]=[],[emp_name]=[张三],[week]=[127],"
                           "[CustomInfo1]=[],[CustomInfo2]=[],[CustomInfo3]=[],[CustomInfo4]=[],[Password]=[4321],"
                           "[Right]=[16],[Allowance]=[],[Allowance_time]=[],[AllowanceType]=[],[Blacknametimes]=[],"
                           "[AllowanceStart]=[],[AllowanceEnd]=[],[BeginPass]=[0800],[EndPass]=[1200]"));

  // A value that reads like a placeholder goes in as it stands.
  e[F::kEmpName] = "{password}";
  // If the template were filled by one replacement after another, these values would be replaced
  // in their turn and the password would end up in the name. The line must be built in a single
  // pass.
  e[F::kCustomInfo1] = "{CARDNO}{";
  const QString line = *NameListLine(e);
  EXPECT_TRUE(line.contains("[emp_name]=[{password}]")) << line.toStdString();
  EXPECT_TRUE(line.contains("[CustomInfo1]=[{CARDNO}{]")) << line.toStdString();
  // Keys match without regard to case. An unknown key and a brace that is not closed are copied
  // through unchanged.
  EXPECT_EQ(FillNameListTemplate("{CardNo}|{PASSWORD}|{nokey}|{", e), "12345|4321|{nokey}|{");

  // Brackets, line breaks and NULs cannot travel in a line: the entry is skipped, with a memo
  // text naming the card and why.
  const struct {
    // A QString rather than a char pointer, because the last case holds a NUL, which would end a C
    // string early.
    QString value;
    const char* why;
  } bad_values[] = {{"a],[b", "\"[\"或\"]\""}, {"[", "\"[\"或\"]\""}, {"x]", "\"[\"或\"]\""},
                    {"a\rb", "换行符或空字符"}, {"a\n", "换行符或空字符"}, {QString("a") + QChar(u'\0'), "换行符或空字符"}};
  for (const auto& bad : bad_values) {
    NameListEntry b = Row(kListWhite, "777");
    b[F::kCustomInfo3] = bad.value;
    EXPECT_FALSE(NameListLine(b)) << bad.value.toStdString();
    EXPECT_TRUE(SkippedEntryText(b).contains("777")) << bad.value.toStdString();
    EXPECT_TRUE(SkippedEntryText(b).contains(QString::fromUtf8(bad.why))) << SkippedEntryText(b).toStdString();
  }
  // The line break stands between the lines; none follows the last.
  EXPECT_EQ(JoinNameListLines({"a", "b"}), "a\r\nb");

  // Keys read back map to their columns.
  const struct {
    const char* key;
    F field;
  } mapped[] = {{"DevId", F::kDevId}, {"Password", F::kPassword}, {"Right", F::kRight}, {"ListType", F::kListType}};
  for (const auto& m : mapped) {
    bool found = false;
    // qstrcmp compares with regard to case, so the key must be spelled exactly as listed as well
    // as lead to the right column.
    for (const ReadBackKey& k : ReadBackKeys()) found = found || (qstrcmp(k.key, m.key) == 0 && k.field == m.field);
    EXPECT_TRUE(found) << m.key;
  }
  EXPECT_EQ(ReadBackKeys().size(), 20u);
  NameListEntry r;
  // Numeric columns turn "16" into the number 16, an empty text leaves the field unset, and "x1"
  // stays as text. The card number is kept as text throughout, or 0012 would lose its zeros.
  SetReadBackValue(r, F::kRight, "16");
  SetReadBackValue(r, F::kWeek, "");
  SetReadBackValue(r, F::kAllowance, "x1");
  SetReadBackValue(r, F::kCardNo, "0012");
  EXPECT_EQ(r[F::kRight], QVariant(16));
  EXPECT_FALSE(r[F::kWeek].isValid());
  EXPECT_EQ(r.Text(F::kAllowance), "x1") << "a text that is no number is kept";
  EXPECT_EQ(r.Text(F::kCardNo), "0012");
}

TEST_F(NameListMgrTest, ReplacingADeviceKeepsItsRowsWhenTheWriteFails) {
  Seed();
  NameListDb db;
  ASSERT_TRUE(db.Open(NameListDb::DefaultFile()));
  ASSERT_TRUE(db.ReplaceDeviceRows(1, {Row(kListWhite, "N1"), Row(kListWhite, "N2"), Row(kListBlack, "N3")}));
  EXPECT_EQ(Cards(db.DeviceRows(TFNameListMgr::kAllPage, 1)), (QStringList{"N1", "N2", "N3"}));
  EXPECT_EQ(Cards(db.DeviceRows(TFNameListMgr::kAllPage, 2)), QStringList{"D2-P"}) << "other devices stay";

  // A trigger makes the third insert fail: the whole replacement is undone.
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trigger"));
    raw.setDatabaseName(NameListDb::DefaultFile());
    ASSERT_TRUE(raw.open());
    QSqlQuery q(raw);
    // The trigger stops just the card BAD, so M1 has already gone in when the failure comes. ABORT
    // undoes the failing statement alone; getting N1 to N3 back and M1 out again takes a
    // transaction around the whole replacement.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DeviceNameList WHEN NEW.cardno = 'BAD' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("trigger"));
  EXPECT_FALSE(db.ReplaceDeviceRows(1, {Row(kListWhite, "M1"), Row(kListWhite, "BAD")}));
  EXPECT_FALSE(db.LastError().isEmpty());
  EXPECT_EQ(Cards(db.DeviceRows(TFNameListMgr::kAllPage, 1)), (QStringList{"N1", "N2", "N3"}));

  // DeviceParam rows by device.
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("param"));
    raw.setDatabaseName(NameListDb::DefaultFile());
    ASSERT_TRUE(raw.open());
    QSqlQuery q(raw);
    // The values are given without column names, so they depend on the column order of
    // DeviceParam. The serial is 2^32 + 1, which a 32-bit integer could not hold, and it must come
    // back as the same text.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DeviceParam VALUES (1, '4294967297', 'fmt', ' 32 ')")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("param"));
  ASSERT_EQ(db.DeviceParams(1).size(), 1u);
  EXPECT_EQ(db.DeviceParams(1)[0].serial, "4294967297");
  EXPECT_TRUE(db.DeviceParams(2).empty());
}

TEST_F(NameListMgrTest, AFileThatIsNoDatabaseLeavesTheListsEmptyWithTheReason) {
  QFile bad(SettingsFile("basedata.db"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // SQLite opens a file without reading it, so the missing header shows at the first statement.
  // IsOpen() being false therefore means that opening includes a statement that touches the file.
  bad.write(QByteArray(4096, 'x'));
  bad.close();
  Make();
  EXPECT_FALSE(mgr->Db().IsOpen());
  EXPECT_TRUE(mgr->Memo1()->toPlainText().contains(QStringLiteral("无法打开数据库")));
  mgr->PC1()->setCurrentIndex(5);
  EXPECT_TRUE(mgr->ShownRows().empty());
  // The dialog can still be filled and accepted without a database; the failure comes when the
  // entry is stored, and must give one error message.
  AnswerDialog([](TFAddNameList& d) { d.Edit("edCardNo")->setText("1"); });
  Trigger("ActAddLvListCard");
  EXPECT_EQ(ui->RecordTexts().filter("MessageBox: ERROR").size(), 1);
}

// A table lacking columns is reported when the control opens the file, naming the table and
// the columns; its rows stay.
TEST_F(NameListMgrTest, ATableMissingColumnsIsReportedAtOpen) {
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("short"));
    raw.setDatabaseName(SettingsFile("basedata.db"));
    ASSERT_TRUE(raw.open());
    QSqlQuery q(raw);
    // The table has to exist before Make so that the control meets it in this shape. CARDNO is in
    // capitals on purpose: it must not be listed as missing.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE DownLoadNameList (listtype INTEGER, CARDNO TEXT, emp_no TEXT)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DownLoadNameList VALUES (1, '1001', 'E1')")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("short"));
  Make();
  EXPECT_FALSE(mgr->Db().IsOpen());
  const QString said = mgr->Memo1()->toPlainText();
  EXPECT_TRUE(said.contains(QStringLiteral("表DownLoadNameList缺少列: emp_name, Week, BeginPass"))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("cardno"))) << "names match without regard to case";
  EXPECT_EQ(mgr->StatusBar1()->currentMessage(), said);
  // The picture is taken when the variable is set; an ordinary run skips it.
  if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
    EXPECT_TRUE(Screenshot(QSize(1017, 642)).save(dir + "/fnamelistmgr_missing_columns.png"));
  DestroyControl();
  {
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after"));
    raw.setDatabaseName(SettingsFile("basedata.db"));
    ASSERT_TRUE(raw.open());
    QSqlQuery q(raw);
    // next() moves to the first row; before it, value(0) would have nothing to return.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT cardno FROM DownLoadNameList")) && q.next());
    EXPECT_EQ(q.value(0).toString(), "1001") << "the row is still there";
  }
  QSqlDatabase::removeDatabase(QStringLiteral("after"));
}

TEST_F(NameListMgrTest, Screenshots) {
  TFAddNameList dialog(*ui);
  NameListEntry e = Row(kListPass, "10002", QStringLiteral("李四"));
  // 34 is 2 + 32, boxes 1 and 5, so the picture shows two days ticked along with two periods.
  e[F::kWeek] = 34;
  e[F::kBeginPass] = "08001330";
  e[F::kEndPass] = "12001730";
  e[F::kRight] = 16;
  dialog.Fill(e);
  dialog.show();
  const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", current_folder());
  EXPECT_TRUE(dialog.grab().toImage().save(dir + "/fnamelistmgr_entry.png"));
  // Page 1 holds the periods, the page the dialog also turns to when it refuses one.
  dialog.pages()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.grab().toImage().save(dir + "/fnamelistmgr_entry_times.png"));
}

}  // namespace
}  // namespace qv::controls
