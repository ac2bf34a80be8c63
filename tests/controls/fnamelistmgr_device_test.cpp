// The name-list manager's device exchange on the fake device server: the download by text lines
// in batches of 8 with its memo lines and labels, a stop and a control closed mid-download, the
// read-back in pages of 16 with its skipped lines and kept rows, the counts, the clears, the
// one-card delete per page, the capacity, and the USB-stick download.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <tuple>

#include "manage/fnamelistmgr.h"
#include "manage/namelist_device_ops.h"
#include "manage/namelist_line.h"
#include "manage/namelist_udisk.h"
#include "support/control_fixture.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

using F = NameListField;
using sim::UiAnswer;

// Runs the name-list manager against a fake device server that records its calls and stores
// downloaded lines, with an SQLite file as the control's own database. The fixture creates three
// devices and one control; a test fills the database or the fake device, checks or selects
// devices, presses an action and compares calls, memo lines and rows. Downloads go from the
// current page's rows to text lines and then to batches of eight, and read-backs take the reverse
// way in pages of sixteen. Time and the message loop are simulated, so a hook can advance the
// clock, press a button or destroy the control in mid-transfer.
QString Shot(const QString& name) {
  return qEnvironmentVariable("QV_SCREENSHOT_DIR", QDir::tempPath()) + QLatin1Char('/') + name;
}

// An empty name is replaced by one built from the card number, so that rows stay distinguishable.
// The remaining fields are left as the entry's constructor sets them.
NameListEntry Entry(int32_t type, const QString& card, const QString& name = QString()) {
  NameListEntry e;
  e[F::kListType] = type;
  e[F::kCardNo] = card;
  e[F::kEmpName] = name.isEmpty() ? QStringLiteral("员工") + card : name;
  e[F::kWeek] = 127;
  e[F::kBeginPass] = QStringLiteral("0800");
  e[F::kEndPass] = QStringLiteral("1800");
  return e;
}

// Each test starts with an open database, three listed devices and an empty call record.
class NameListDeviceTest : public test::ControlFixture {
 protected:
  void SetUp() override {
    // Must come before the control is made, since the device tree is filled during creation.
    server->SetDevices({{1, QStringLiteral("前门")}, {2, QStringLiteral("后门")}, {3, QStringLiteral("食堂")}});
    mgr = MakeControl<TFNameListMgr>(QStringLiteral("FNameListMgr"));
    ASSERT_NE(mgr, nullptr);
    ASSERT_TRUE(mgr->Db().IsOpen()) << mgr->Db().LastError().toStdString();
    ASSERT_EQ(mgr->LvDevice()->topLevelItemCount(), 3);
    // Drops the calls made during creation, so that tests can compare whole call lists.
    server->ClearCalls();
  }

  void Insert(NameListEntry e) { ASSERT_TRUE(mgr->Db().Insert(e)) << mgr->Db().LastError().toStdString(); }
  // Works on the database file beside the control, in one transaction (as another program
  // would): for the fixtures the control has no statement of its own for, and for many rows at once.
  void OnFile(const std::function<void(QSqlQuery&)>& work) {
    {
      // The scope makes the query and the database object disappear before removeDatabase, which
      // requires that nothing still uses the named connection.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
      db.setDatabaseName(NameListDb::DefaultFile());
      ASSERT_TRUE(db.open());
      // One transaction for all the work spares SQLite a commit per row, which matters for the
      // test with 1024 rows.
      ASSERT_TRUE(db.transaction());
      QSqlQuery q(db);
      // A fatal assertion inside the callback returns from the callback alone, so the commit below
      // still runs.
      work(q);
      ASSERT_TRUE(db.commit());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
  }
  // `n` white-list entries with card numbers 100000 + i.
  void InsertWhite(int n) {
    OnFile([&](QSqlQuery& q) {
      ASSERT_TRUE(q.prepare(QStringLiteral("insert into DownLoadNameList (listtype, cardno, emp_name) values (1, ?, ?)")));
      // Every card has six digits, so comparing them as text gives the same order as comparing
      // them as numbers; the timing test deletes by such a comparison.
      for (int i = 0; i < n; ++i) {
        q.addBindValue(QString::number(100000 + i));
        q.addBindValue(QStringLiteral("员工%1").arg(i));
        ASSERT_TRUE(q.exec());
      }
    });
  }
  // Returns null for an unknown id, and the helpers below use the result unchecked, so tests must
  // keep to the ids 1 to 3 set up above.
  QTreeWidgetItem* Device(int32_t id) const {
    for (QTreeWidgetItem* item : mgr->DeviceItems())
      if (TFNameListMgr::DeviceIdOf(item) == id) return item;
    return nullptr;
  }
  void Check(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) Device(id)->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  }
  bool Checked(int32_t id) const { return Device(id)->checkState(TFNameListMgr::kColDevId) == Qt::Checked; }
  void Select(int32_t id) {
    mgr->LvDevice()->clearSelection();
    // Id 0 stands for no device and leaves the selection empty.
    if (id != 0) Device(id)->setSelected(true);
  }
  void Press(const char* action) { mgr->Action(QString::fromLatin1(action))->trigger(); }
  bool Enabled(const char* action) const { return mgr->Action(QString::fromLatin1(action))->isEnabled(); }
  QStringList Memo() const {
    const QString text = mgr->Memo1()->toPlainText();
    // Splitting an empty text would give a list with one empty line, so an empty memo is turned
    // into an empty list here.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }
  // The line counts of the device's DownLoadNameListByString calls, in order.
  QStringList Batches(int32_t id) const {
    QStringList counts;
    for (const sim::ServerCallRecord& c : server->Calls())
      if (c.method == QLatin1String("IListControl.DownLoadNameListByString") && c.dev_id == id) counts << c.args.value(1);
    return counts;
  }
  // The calls of a method as "Dev_id: args".
  QStringList Calls(const char* method) const { return Calls(QString::fromLatin1(method)); }
  // Text arguments keep the quotes they were recorded with, so a deletion reads as 2,1,0,"1" in
  // this form.
  QStringList Calls(const QString& method) const {
    QStringList out;
    for (const sim::ServerCallRecord& c : server->Calls())
      if (c.method == method) out << c.args.join(QLatin1Char(','));
    return out;
  }
  // The first `times` DownLoadNameListByString calls on the device answer 0, the next one `code`.
  void FailBatchAfter(int32_t id, int good, int32_t code) {
    sim::ScriptRule fail;
    fail.method = QStringLiteral("IListControl.DownLoadNameListByString");
    fail.dev_id = id;
    fail.code = code;
    server->Script(fail);
    // With no successes wanted, the failure alone is enough.
    if (good == 0) return;
    sim::ScriptRule ok = fail;
    ok.code = 0;
    ok.times = good;
    server->Script(ok);
  }
  // Stores lines on the fake device as a download by text would.
  void SeedDeviceLines(int32_t id, const QStringList& lines) {
    QString error;
    std::shared_ptr<IDeviceServer> connection = server->Factory()(error);
    ASSERT_NE(connection, nullptr) << error.toStdString();
    ASSERT_TRUE(connection->ListControl()
                    .DownLoadNameListByString(id, static_cast<int32_t>(lines.size()), lines.join("\r\n"))
                    .ok());
    server->ClearCalls();
  }
  // The order is capacity, white, black, allowance, as in the expectations of the count test.
  QStringList Columns(int32_t id) const {
    QTreeWidgetItem* item = Device(id);
    return {item->text(TFNameListMgr::kColCapacity), item->text(TFNameListMgr::kColWhite),
            item->text(TFNameListMgr::kColBlack), item->text(TFNameListMgr::kColAllowance)};
  }
  void ScriptCounts(int32_t id, const QString& text) {
    sim::ScriptRule rule;
    rule.method = QStringLiteral("IListControl.ReadDeviceNameListCount");
    rule.dev_id = id;
    rule.outs = {{"out_counts", text}};
    server->Script(rule);
  }
  void ScriptListCount(int32_t id, int32_t capacity, int32_t white, int32_t black) {
    sim::ScriptRule rule;
    rule.method = QStringLiteral("IListControl.ReadListCardCount");
    rule.dev_id = id;
    rule.outs = {{"out_capacity", capacity}, {"out_white", white}, {"out_black", black}};
    server->Script(rule);
  }
  QStringList Texts(const char* kind) const {
    QStringList out;
    for (const sim::UiRecord& r : ui->records())
      if (r.kind == QLatin1String(kind)) out << r.text;
    return out;
  }

  TFNameListMgr* mgr = nullptr;
};

TEST_F(NameListDeviceTest, DownloadSendsThePagesRowsAsLinesInBatchesOfEight) {
  // Mixed list types: the white-list page sends only type 1, page "所有名单" everything.
  for (int i = 0; i < 10; ++i) Insert(Entry(kListWhite, QString::number(100 + i)));
  Insert(Entry(kListBlack, QStringLiteral("900")));
  Insert(Entry(kListAllowance, QStringLiteral("901")));
  Insert(Entry(kListPass, QStringLiteral("902")));
  struct Case {
    int page;
    QStringList batches;
    int sent;
  };
  // Page 0 takes the ten white rows, page 1 the single black one, and page 5 all thirteen, which
  // split into a full batch and a remainder of five.
  const Case cases[] = {{0, {"8", "2"}, 10}, {1, {"1"}, 1}, {5, {"8", "5"}, 13}};
  Check({1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    server->ClearCalls();
    mgr->Memo1()->clear();
    mgr->PC1()->setCurrentIndex(c.page);
    // Switched to the other view first, so that the check after the download can see the control
    // switching back.
    mgr->Radio2()->setChecked(true);
    // The loop counter runs on through the whole test, so each case compares the difference.
    const int loops = ui->process_events_calls();
    Press("ActStartDownLoad");
    EXPECT_TRUE(mgr->Radio1()->isChecked()) << "the download view is shown";
    EXPECT_EQ(Batches(1), c.batches);
    EXPECT_EQ(ui->process_events_calls() - loops, c.sent) << "the message loop once per entry";
    // The lines travel in list order, joined by CR LF, each as NameListLine builds it.
    QStringList lines;
    // NameListLine may have no line to give for an entry, hence the dereference; the entries used
    // here all have one.
    for (const NameListEntry& e : mgr->Db().DownloadRows(c.page)) lines << *NameListLine(e);
    QStringList sent_lines;
    for (const sim::ServerCallRecord& call : server->Calls())
      if (call.method == QLatin1String("IListControl.DownLoadNameListByString"))
        sent_lines += call.args.value(2).mid(1).chopped(1).split(QStringLiteral("\r\n"));
    EXPECT_EQ(sent_lines, lines);
    // The seconds stay at 0 because this test does not advance the simulated clock.
    EXPECT_EQ(Memo(), QStringList{QStringLiteral("机号[1]设备成功下载%1条名单. 耗时0秒.").arg(c.sent)});
    EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("当前下载%1/%1").arg(c.sent));
    EXPECT_EQ(mgr->PB1()->value(), c.sent);
    // The device's totals are read once after a successful download, not once per batch.
    EXPECT_EQ(Calls("IDataControl.ReadListCardTotal").size(), 1);
    EXPECT_TRUE(Enabled("ActStartDownLoad"));
    EXPECT_FALSE(Enabled("ActStopDownLoad"));
    EXPECT_TRUE(mgr->findChild<QWidget*>(QStringLiteral("GroupBox2"))->isEnabled());
  }
  // Three entries go as one batch of three when the end is reached.
  for (const NameListEntry& e : mgr->Db().DownloadRows(0)) ASSERT_TRUE(mgr->Db().Remove({e.row_id}));
  server->ClearCalls();
  Press("ActStartDownLoad");
  EXPECT_EQ(Batches(1), QStringList{"3"});
}

TEST_F(NameListDeviceTest, EntryTheLineCannotCarryIsSkippedWithAMemoLine) {
  Insert(Entry(kListWhite, QStringLiteral("1")));
  // The name contains the separators of the line format. Sent as it is, it would end the name
  // early and be read as a Right field.
  Insert(Entry(kListWhite, QStringLiteral("2"), QStringLiteral("a],[Right]=[16")));
  Insert(Entry(kListWhite, QStringLiteral("3")));
  Check({1});
  Press("ActStartDownLoad");
  // The skipped entry does not split the batch: its two neighbours travel together.
  EXPECT_EQ(Batches(1), QStringList{"2"});
  const QStringList sent = server->StoredNameListLines(1);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent[0].contains("[cardno]=[1]") && sent[1].contains("[cardno]=[3]"));
  // The second row in download order is the one reported, and its line comes before the summary,
  // which counts two.
  EXPECT_EQ(Memo(), QStringList({SkippedEntryText(mgr->Db().DownloadRows(0)[1]),
                                 QStringLiteral("机号[1]设备成功下载2条名单. 耗时0秒.")}));
}

TEST_F(NameListDeviceTest, TimingLabelEveryThousandEntries) {
  // 1024 is 128 full batches and goes past the thousandth entry; 1000, in the second round, is 125
  // full batches and ends exactly on it.
  InsertWhite(1024);
  Check({1});
  for (const int entries : {1024, 1000}) {
    SCOPED_TRACE(entries);
    if (entries == 1000)
      OnFile([](QSqlQuery& q) { ASSERT_TRUE(q.exec(QStringLiteral("delete from DownLoadNameList where cardno >= '101000'"))); });
    // A known text in the label makes its first change visible, and it also wipes the result of
    // the previous round.
    mgr->Label3()->setText(QStringLiteral("start"));
    // Each entry takes 10 ms; the label's changes are watched from the message loop.
    QStringList seen;
    ui->SetProcessEventsHook([&](int) {
      ui->Advance(10);
      // Records a text when it differs from the last one seen, so the final list shows how often
      // the label changed, not how often the loop ran.
      if (seen.isEmpty() || seen.back() != mgr->Label3()->text()) seen << mgr->Label3()->text();
    });
    Press("ActStartDownLoad");
    ui->SetProcessEventsHook({});
    // With exactly 1000 entries the label may change after the last pass of the message loop,
    // where the hook can no longer see it.
    if (seen.back() != mgr->Label3()->text()) seen << mgr->Label3()->text();
    // 1000 entries at 10 ms each make 10.00 seconds. The 24 further entries of the first round
    // must not change the label again.
    EXPECT_EQ(seen, QStringList({QStringLiteral("start"), QStringLiteral("每下载1000条耗时10.00秒")}));
    EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("当前下载%1/%1").arg(entries));
  }
}

TEST_F(NameListDeviceTest, FailingBatchEndsTheDeviceWithItsMemoLines) {
  InsertWhite(20);
  struct Case {
    int32_t code;
    const char* failure;
  };
  // Two of the codes share one message, and a code without a sentence of its own is printed as a
  // number.
  const Case cases[] = {{kNameListSpaceFull, "机号[1]设备名单空间不足."},
                        {kNameListFormatWrong, "机号[1]设备名单格式不正确."},
                        {kNameListCommFailure, "机号[1]设备通讯失败!"},
                        {kNameListNetTimeout, "机号[1]设备通讯失败!"},
                        {5, "机号[1]设备下载名单失败,代码为5,未下载完成."}};
  Check({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    server->ClearCalls();
    mgr->Memo1()->clear();
    ui->ClearRecords();
    // One batch goes through and the second fails, so eight entries count as downloaded even
    // though sixteen were sent.
    FailBatchAfter(1, 1, c.code);
    Press("ActStartDownLoad");
    EXPECT_EQ(Batches(1), QStringList({"8", "8"})) << "no retry";
    QStringList memo;
    memo << QString::fromUtf8(c.failure);
    memo << QStringLiteral("机号[1]设备成功下载8条名单. 耗时0秒.") << QStringLiteral("机号[2]设备成功下载20条名单. 耗时0秒.");
    EXPECT_EQ(Memo(), memo);
    EXPECT_EQ(Batches(2), QStringList({"8", "8", "4"})) << "the next device is served";
    // Only device 2 is asked for its totals.
    EXPECT_EQ(Calls("IDataControl.ReadListCardTotal"), QStringList{"2"}) << "no counts after a failure";
    // The first beep belongs to device 1 with its failure, the second to device 2, which finished.
    EXPECT_EQ(Texts("Beep"), QStringList({"1000", "100"})) << "long beep for the failure";
  }
}

TEST_F(NameListDeviceTest, StopFromTheMessageLoopAndControlClosedMidDownload) {
  InsertWhite(20);
  Check({1, 2});
  // Stop pressed while the third entry lets events through: that entry is still taken, the
  // three pending lines go, and the second device sends nothing.
  ui->SetProcessEventsHook([&](int call) {
    if (call == 3) Press("ActStopDownLoad");
  });
  Press("ActStartDownLoad");
  // The stop takes effect after the current entry, so three lines are waiting and go out as a
  // short batch instead of being dropped.
  EXPECT_EQ(Batches(1), QStringList{"3"});
  EXPECT_EQ(Batches(2), QStringList{});
  EXPECT_EQ(Memo(), QStringList({QStringLiteral("机号[1]设备成功下载3条名单. 耗时0秒."),
                                 QStringLiteral("机号[2]设备成功下载0条名单. 耗时0秒.")}));
  // Device 2 adds no pass of the message loop, yet it still gets a memo line with 0 entries.
  EXPECT_EQ(ui->process_events_calls(), 3);
  EXPECT_TRUE(Enabled("ActStartDownLoad"));
  EXPECT_FALSE(Enabled("ActStopDownLoad"));
  EXPECT_TRUE(mgr->findChild<QWidget*>(QStringLiteral("GroupBox2"))->isEnabled());

  // The host closes the control from the message loop: the loop ends, nothing more is sent.
  server->ClearCalls();
  ui->SetProcessEventsHook([&](int call) {
    // The hook's number counts from the start of the test. After the 3 passes of the first
    // download, 13 is the tenth entry of this one: a batch of eight has been sent and two lines
    // are waiting.
    if (call == 3 + 10) DestroyControl();
  });
  Press("ActStartDownLoad");
  EXPECT_EQ(control(), nullptr);
  // Those two waiting lines must not be sent. The remaining checks use the server and control(),
  // as mgr points to a destroyed control.
  EXPECT_EQ(Batches(1), QStringList{"8"});
  EXPECT_EQ(Batches(2), QStringList{});
}

TEST_F(NameListDeviceTest, ReadBackReadsTheFirstCheckedDeviceInPagesOfSixteen) {
  QStringList lines;
  // Eighteen usable lines with cards 200 to 217; the two lines inserted below bring the device to
  // twenty.
  for (int i = 0; i < 18; ++i)
    lines << QStringLiteral("[ListType]=[1],[CardNo]=[%1],[Emp_no]=[E%1],[Emp_Name]=[员工%1],[Week]=[127],"
                            "[Password]=[1234],[Right]=[16],[BeginPass]=[0800],[EndPass]=[1700]")
                 .arg(200 + i);
  lines.insert(3, QStringLiteral("[ListType]=[17],[CardNo]=[999]"));  // the device's own list
  lines.insert(5, QStringLiteral("[CardNo]=[998]"));                  // no list type
  SeedDeviceLines(1, lines);
  // Gives the second checked device something to read, so that its empty result further down is
  // meaningful.
  SeedDeviceLines(2, {QStringLiteral("[ListType]=[0],[CardNo]=[5]")});
  Check({1, 2});
  // Selects a device that is not checked, to show that the view moves from it to the device read.
  Select(3);
  Press("ActReadListCard");
  EXPECT_FALSE(Checked(2)) << "later checked devices are unchecked";
  EXPECT_TRUE(Checked(1));
  // The next start is the number of lines received so far: 16, then 4 more make 20, and a page
  // with nothing in it ends the read. Skipped lines count as received.
  EXPECT_EQ(Calls("IListControl.ReadDeviceNameListByString"), QStringList({"1,0,16", "1,16,16", "1,20,16"}));
  EXPECT_TRUE(mgr->Radio2()->isChecked());
  EXPECT_EQ(mgr->SelectedDevice(), Device(1)) << "the view shows the device read";
  // Page 5 stands for all list types, so a row stored under a wrong type would be found here as
  // well.
  const std::vector<NameListEntry> rows = mgr->Db().DeviceRows(5, 1);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[0].Text(F::kCardNo), "200");
  EXPECT_EQ(rows[0].Text(F::kEmpNo), "E200");
  EXPECT_EQ(rows[0].Text(F::kEmpName), "员工200");
  EXPECT_EQ(rows[0].Text(F::kPassword), "1234");
  EXPECT_EQ(rows[0].Int(F::kRight), 16);
  EXPECT_EQ(rows[0].Int(F::kWeek), 127);
  EXPECT_EQ(rows[0].Int(F::kDevId), 1);
  EXPECT_EQ(rows[17].Text(F::kCardNo), "217");
  for (const NameListEntry& r : rows) EXPECT_NE(r.Text(F::kCardNo), "999");
  EXPECT_TRUE(mgr->Db().DeviceRows(5, 2).empty());
  EXPECT_EQ(mgr->PageModel(mgr->PageIndex())->rowCount(), 18) << "the white-list page shows them";

  // None checked.
  Device(1)->setCheckState(TFNameListMgr::kColDevId, Qt::Unchecked);
  server->ClearCalls();
  Press("ActReadListCard");
  EXPECT_TRUE(server->CallTexts().isEmpty());
  ASSERT_FALSE(ui->records().empty());
  EXPECT_EQ(ui->records().back().Text(), QStringLiteral("MessageBox: 提示: 请选择设备"));
  EXPECT_EQ(ui->records().back().icon, MsgIcon::kInformation);
}

TEST_F(NameListDeviceTest, FailedSecondPageKeepsTheOldRows) {
  NameListEntry old = Entry(kListBlack, QStringLiteral("777"));
  // A row from an earlier read, which has to survive until a new read has completed.
  ASSERT_TRUE(mgr->Db().ReplaceDeviceRows(1, {old}));
  QStringList lines;
  // Twenty lines need a second page, starting at 16, for the failure below to hit.
  for (int i = 0; i < 20; ++i) lines << QStringLiteral("[ListType]=[1],[CardNo]=[%1]").arg(300 + i);
  SeedDeviceLines(1, lines);
  sim::ScriptRule fail;
  fail.method = QStringLiteral("IListControl.ReadDeviceNameListByString");
  // Matches the start position, so the first page is delivered in full and its sixteen rows are at
  // hand when the read fails. They must not be stored.
  fail.matcher = [](const QStringList& args) { return args.value(1) == QLatin1String("16"); };
  fail.code = 7;
  server->Script(fail);
  Check({1});
  Press("ActReadListCard");
  EXPECT_EQ(Memo(), QStringList{QStringLiteral("机号[1]设备读名单失败!")});
  const std::vector<NameListEntry> rows = mgr->Db().DeviceRows(5, 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text(F::kCardNo), "777");

  // A page claiming more lines than asked fails the read as well (and is not asked again).
  mgr->Memo1()->clear();
  server->ClearCalls();
  sim::ScriptRule overlong;
  overlong.method = QStringLiteral("IListControl.ReadDeviceNameListByString");
  // The device claims 17 lines where 16 were asked for. The claim alone must end the read, before
  // any further page is requested.
  overlong.outs = {{"io_count", 17}};
  server->Script(overlong);
  Press("ActReadListCard");
  EXPECT_EQ(Calls("IListControl.ReadDeviceNameListByString"), QStringList{"1,0,16"});
  EXPECT_EQ(Memo(), QStringList{QStringLiteral("机号[1]设备读名单失败!")});
  EXPECT_EQ(mgr->Db().DeviceRows(5, 1).size(), 1u);

  // Read again without the failures: the rows are replaced.
  server->ClearCalls();
  // Reuses the rule with code 0, no start position to match and no output of its own, so the lines
  // stored on the fake device come through for every page.
  fail.code = 0;
  fail.matcher = nullptr;
  server->Script(fail);
  Press("ActReadListCard");
  EXPECT_EQ(mgr->Db().DeviceRows(5, 1).size(), 20u);
}

TEST_F(NameListDeviceTest, CountsOfTheSelectedAndCheckedDevices) {
  ScriptCounts(1, "[MaxTotal]=[3000],[White]=[5],[Black]=[2],[Remain]=[2990],[Charge]=[3]");
  // Device 2's text lacks Charge and Black; a value that is no number counts 0.
  ScriptCounts(2, "[MaxTotal]=[500],[White]=[x],[Remain]=[490]");
  server->ScriptCode(QStringLiteral("IListControl.ReadDeviceNameListCount"), 7, 3);
  // An old value in the column shows whether a failed read clears it.
  Device(3)->setText(TFNameListMgr::kColCapacity, QStringLiteral("old"));
  // Device 2 is just selected while 1 and 3 are just checked; the action takes them together, in
  // the order of the list.
  Select(2);
  Check({1, 3});
  Press("ActReadListCardCount");
  EXPECT_EQ(Calls("IListControl.ReadDeviceNameListCount"), QStringList({"1", "2", "3"})) << "list order";
  EXPECT_EQ(Columns(1), QStringList({"3000", "5", "2", "3"}));
  // The unreadable White value becomes "0", while the missing Black and Charge leave their columns
  // empty.
  EXPECT_EQ(Columns(2), QStringList({"500", "0", "", ""})) << "a missing key leaves its column empty";
  EXPECT_EQ(Columns(3), QStringList({"old", "", "", ""})) << "a failed read changes nothing";
  // The memo sentence has no room for a missing value, so for device 2 it prints 0 where the
  // columns stay empty.
  EXPECT_EQ(Memo(), QStringList({QStringLiteral("机号[1]设备名单总数为3000条,白名单5条,黑名单2条,补贴名单3条,剩余名单空间2990条"),
                                 QStringLiteral("机号[2]设备名单总数为500条,白名单0条,黑名单0条,补贴名单0条,剩余名单空间490条")}));
  EXPECT_EQ(Texts("Beep"), QStringList({"100", "100", "1000"}));
}

TEST_F(NameListDeviceTest, ClearsAskPerDevice) {
  struct Case {
    const char* action;
    const char* method;
    const char* question;
  };
  const Case cases[] = {
      {"ActClearWhite", "IListControl.DeleteAllAllowedCard", "确定清空机号[%1]设备的白名单?"},
      {"ActClearBlack", "IListControl.DeleteAllBlackCard", "确定清空机号[%1]设备的黑名单?"},
      {"ActClearListCard", "IListControl.ClearAllNamelist", "确定清空机号[%1]设备所有名单?"},
  };
  // One device selected and two checked, so both ways of choosing a device are covered by the
  // three questions.
  Select(1);
  Check({2, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    server->ClearCalls();
    ui->ClearRecords();
    // The No in the middle must skip device 2 without ending the loop, so device 3 is still asked
    // about and cleared.
    ui->Answer(UiAnswer::Yes());
    ui->Answer(UiAnswer::No());
    ui->Answer(UiAnswer::Yes());
    Press(c.action);
    const QString q = QString::fromUtf8(c.question);
    EXPECT_EQ(Texts("AskOkCancel"), QStringList({q.arg(1), q.arg(2), q.arg(3)}));
    EXPECT_EQ(Calls(QString::fromLatin1(c.method)), QStringList({"1", "3"}));
    // Each clear is followed by the counts of every selected or checked device.
    EXPECT_EQ(Calls("IListControl.ReadDeviceNameListCount"), QStringList({"1", "2", "3", "1", "2", "3"}));
  }
}

TEST_F(NameListDeviceTest, DeleteOneCardTakesTheListTypeOfThePage) {
  struct Case {
    int page;
    const char* card;
    const char* type;  // nullptr: nothing sent
  };
  Insert(Entry(kListAllowance, QStringLiteral("12000")));
  Insert(Entry(kListAttendanceDoor, QStringLiteral("3000")));
  // Pages 0 to 3 send a type of their own whatever the card, here 1, 0, 12 and 2. On page 5 the
  // type comes from the download row: card 12000 is stored as an allowance and gives 12, while 55
  // has no row and so no type.
  const Case cases[] = {{0, "1", "1"},      {1, "1", "0"},     {2, "1", "12"},     {3, "1", "2"},
                        {4, "3000", "3"},   {5, "12000", "12"}, {5, "55", nullptr}};
  Select(2);
  // Device 2 is both selected and checked, and must still be handled once.
  Check({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " " << c.card);
    server->ClearCalls();
    ui->ClearRecords();
    mgr->PC1()->setCurrentIndex(c.page);
    // Page 5 counts the rows of all types, so a row removed from a wrong list would change the
    // number too.
    const size_t before = mgr->Db().DownloadRows(5).size();
    const QString card = QString::fromLatin1(c.card);
    ui->Answer(UiAnswer::Dialog([&](QDialog& d) {
      auto& dialog = dynamic_cast<TFDelNameList&>(d);
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("删除名单"));
      dialog.edCardNo()->setText(card);
      if (c.page == 0) {
        d.adjustSize();
        EXPECT_TRUE(d.grab().toImage().save(Shot("fnamelistmgr_delete.png")));
      }
      return QDialog::Accepted;
    }));
    Press("ActDelListCard");
    QStringList deletes;
    if (c.type != nullptr) {
      // The deletions start with the selected device, unlike the count reads below, which follow
      // the list order.
      for (const char* dev : {"2", "1"})
        deletes << QStringLiteral("%1,%2,0,\"%3\"").arg(QLatin1String(dev), QLatin1String(c.type), card);
    }
    EXPECT_EQ(Calls("IListControl.DeleteNameList"), deletes) << "the selected device first";
    EXPECT_EQ(Calls("IListControl.ReadDeviceNameListCount"), QStringList({"1", "2"}));
    if (c.type == nullptr) {
      EXPECT_EQ(Texts("MessageBox"), QStringList{QStringLiteral("下载列表中没有卡号[55]的名单,无法确定名单类型.")});
    }
    // The download row of that card goes when the page shows it.
    const bool shown = (c.page == 4 || c.page == 5) && c.type != nullptr;
    EXPECT_EQ(mgr->Db().DownloadRows(5).size(), before - (shown ? 1 : 0));
  }
  // Cancelled: nothing deleted, the counts are read all the same.
  server->ClearCalls();
  ui->Answer(UiAnswer::Cancel());
  Press("ActDelListCard");
  EXPECT_TRUE(Calls("IListControl.DeleteNameList").isEmpty());
  EXPECT_EQ(Calls("IListControl.ReadDeviceNameListCount"), QStringList({"1", "2"}));
}

TEST_F(NameListDeviceTest, CapacityIsRefusedWhileListsHoldEntries) {
  ScriptListCount(1, 3000, 0, 0);
  // Four black-list entries are enough to have device 2 refused, while device 1 is empty and may
  // be changed.
  ScriptListCount(2, 2000, 0, 4);
  sim::ScriptRule set;
  set.method = QStringLiteral("IListControl.SetListCardMaxCount");
  // The device grants 4096 although 5000 is asked for, so the test can tell the returned value
  // from the one sent.
  set.outs = {{"io_capacity", 4096}};
  server->Script(set);
  // Device 3 is checked too, to show that the refusal at device 2 ends the whole action and not
  // just that device's turn.
  Check({1, 2, 3});
  ui->Answer(UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFSetMaxCount&>(d);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置名单容量"));
    EXPECT_EQ(dialog.edMaxCount()->value(), 3000) << "preset with the capacity";
    dialog.edMaxCount()->setValue(5000);
    d.adjustSize();
    EXPECT_TRUE(d.grab().toImage().save(Shot("fnamelistmgr_capacity.png")));
    return QDialog::Accepted;
  }));
  Press("ActSetListCardCapacity");
  EXPECT_EQ(Calls("IListControl.SetListCardMaxCount"), QStringList{"1,5000"});
  EXPECT_EQ(Device(1)->text(TFNameListMgr::kColCapacity), "4096") << "the capacity the device gives back";
  EXPECT_EQ(Device(2)->text(TFNameListMgr::kColBlack), "4");
  EXPECT_EQ(Texts("MessageBox"), QStringList{QStringLiteral("设置名单容量前,请先清空名单!")});
  EXPECT_EQ(Calls("IListControl.ReadListCardCount"), QStringList({"1", "2"})) << "the action ends at the refusal";
  EXPECT_EQ(ui->pending_answers(), 0u);
}

TEST_F(NameListDeviceTest, UsbStickGetsTheListOfDevicesWithOneParameterRow) {
  Insert(Entry(kListWhite, QStringLiteral("100")));
  Insert(Entry(kListBlack, QStringLiteral("200")));
  Insert(Entry(kListWhite, QStringLiteral("101")));
  OnFile([](QSqlQuery& q) {
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into DeviceParam (devid, Serial, NameListFmt, NameListLen) values (?, ?, ?, ?)")));
    // 4294967298 is 2^32 + 2, so it splits into a low half of 2 and a high half of 1. The length "
    // 24 " is trimmed before it is converted. Device 3 gets two rows, which makes its parameters
    // ambiguous.
    const std::tuple<int, const char*, const char*, const char*> params[] = {
        {1, "4294967298", "0102030405", " 24 "}, {3, "x", "01", "8"}, {3, "7", "01", "8"}};
    for (const auto& [dev, serial, fmt, len] : params) {
      q.addBindValue(dev);
      q.addBindValue(QString::fromLatin1(serial));
      q.addBindValue(QString::fromLatin1(fmt));
      q.addBindValue(QString::fromLatin1(len));
      ASSERT_TRUE(q.exec());
    }
  });
  QTemporaryDir stick;
  ASSERT_TRUE(stick.isValid());
  ui->SetRemovableMedia({stick.path(), QStringLiteral("/media/user/OTHER")});
  Check({1, 2, 3});
  ui->Answer(UiAnswer::Dialog([&](QDialog& d) {
    auto& dialog = dynamic_cast<TFUNameList&>(d);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("U盘名单下载"));
    EXPECT_EQ(dialog.cbUdisk()->count(), 2);
    EXPECT_EQ(dialog.Drive(), stick.path()) << "the first preselected";
    return QDialog::Accepted;
  }));
  // The white-list page is chosen, so the black entry 200 must not appear in the file and two
  // lines remain.
  mgr->PC1()->setCurrentIndex(0);
  Press("ActUDiskDownLoad");
  // The expected lines are built from the download rows, so they follow the database's order.
  const QStringList lines = {*NameListLine(mgr->Db().DownloadRows(0)[0]), *NameListLine(mgr->Db().DownloadRows(0)[1])};
  // Device 2 has no DeviceParam row and device 3 two: both are skipped without a line.
  EXPECT_EQ(server->CallTexts(),
            QStringList({QStringLiteral("IUDiskControl.UDiskCreateNameListFile(0, 1, \"%1\", 1, \"0102030405\", 24, 2, 1)")
                             .arg(stick.path()),
                         QStringLiteral("IUDiskControl.UDiskWriteNameList(\"%1\")").arg(lines[0]),
                         QStringLiteral("IUDiskControl.UDiskWriteNameList(\"%1\")").arg(lines[1]),
                         QStringLiteral("IUDiskControl.UDiskCloseFile()")}));
  EXPECT_EQ(Memo(), QStringList{QStringLiteral("机号[1]设备U盘写文件结束.")});
  // The progress counts the entries written, not the devices visited.
  EXPECT_EQ(mgr->PB1()->value(), 2);

  // A file the server cannot make: nothing written, no line.
  server->ClearCalls();
  mgr->Memo1()->clear();
  server->ScriptCode(QStringLiteral("IUDiskControl.UDiskCreateNameListFile"), 12);
  ui->Answer(UiAnswer::Dialog([](QDialog&) { return QDialog::Accepted; }));
  Press("ActUDiskDownLoad");
  // After a refused file there is neither a write nor a close call.
  EXPECT_EQ(server->CallTexts().size(), 1);
  EXPECT_TRUE(Memo().isEmpty());

  // No stick: the dialog cannot start.
  ui->SetRemovableMedia({});
  ui->Answer(UiAnswer::Dialog([](QDialog& d) {
    // Without a stick there is no drive to choose, so the dialog can be left by cancelling only.
    EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
    return QDialog::Rejected;
  }));
  server->ClearCalls();
  Press("ActUDiskDownLoad");
  EXPECT_TRUE(server->CallTexts().isEmpty());
}

TEST(NameListUDisk, DialogOffersTheMedia) {
  // The dialog is built without the manager, which shows that it works from the list of paths it
  // is given.
  TFUNameList dialog(nullptr, {QStringLiteral("/media/user/STICK"), QStringLiteral("/run/media/user/CARD")});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("U盘名单下载"));
  EXPECT_EQ(dialog.Drive(), QStringLiteral("/media/user/STICK"));
  EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
  dialog.adjustSize();
  EXPECT_TRUE(dialog.grab().toImage().save(Shot("fnamelistmgr_udisk.png")));
}

TEST(NameListUDisk, FileParamsOfTheParameterRow) {
  struct Row {
    const char* serial;
    const char* len;
    int32_t low, high, length;
  };
  // The serial is taken as a 64-bit number and split into two signed halves, so -1 gives -1 in
  // both. Text that is no number and a value too large for 64 bits, such as the twenty nines, give
  // 0, and the length is converted independently of it.
  const Row rows[] = {
      {"4294967298", "24", 2, 1, 24},
      {" 12 ", " 16 ", 12, 0, 16},
      {"abc", "x", 0, 0, 0},
      {"-1", "", -1, -1, 0},
      {"99999999999999999999", "7", 0, 0, 7},
  };
  for (const Row& r : rows) {
    const UDiskFileParams p = FileParamsOf({QString::fromLatin1(r.serial), QStringLiteral("fmt"), QString::fromLatin1(r.len)});
    EXPECT_EQ(p.serial_low(), r.low) << r.serial;
    EXPECT_EQ(p.serial_high(), r.high) << r.serial;
    EXPECT_EQ(p.length, r.length) << r.len;
    EXPECT_EQ(p.format, "fmt");
  }
}


// The download actions stay off while an import reads its file: "开始下载" and "U盘名单下载"
// pressed from the import's loop send nothing; afterwards the download takes every row.
TEST_F(NameListDeviceTest, DownloadsWaitForTheImportToEnd) {
  // Page 1 is the black list; the imported rows land on the current page, which is why they are
  // looked for there afterwards.
  mgr->PC1()->setCurrentIndex(1);
  mgr->RefreshView();
  Check({1});
  QStringList lines;
  // One card and one name per line, separated by a tab, as the import expects them.
  for (int i = 0; i < 20; ++i) lines << QStringLiteral("%1\t员工%1").arg(300000 + i);
  const QString path = CurrentFile("names.txt");
  std::vector<std::string> bytes;
  for (const QString& l : lines) bytes.push_back(l.toStdString());
  ASSERT_TRUE(text::WriteGbkLines(path.toStdString(), bytes));
  QStringList held;
  const int before = ui->process_events_calls();
  ui->SetProcessEventsHook([&](int call) {
    // The counter does not start at zero, so the offset picks the third pass after this point,
    // when the import still has rows to go.
    if (call != before + 3) return;
    for (const char* action : {"ActStartDownLoad", "ActUDiskDownLoad"}) {
      // The state is noted before the press, since the press itself is expected to do nothing.
      if (!Enabled(action)) held << QString::fromLatin1(action);
      Press(action);
    }
  });
  // The import asks twice: first for the file, then for confirmation in its own dialog.
  ui->Answer(UiAnswer::Text(path));
  ui->Answer(UiAnswer::Dialog([](QDialog& d) {
    // Clicking the real button runs the dialog's own handling, and result() then passes on
    // whatever that decided.
    d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    return d.result();
  }));
  Press("ActInputListCard");
  // Removed so that the download at the end runs without the hook.
  ui->SetProcessEventsHook({});
  EXPECT_EQ(held, (QStringList{"ActStartDownLoad", "ActUDiskDownLoad"}));
  EXPECT_TRUE(Batches(1).isEmpty());
  EXPECT_EQ(ui->unanswered(), 0) << "the stick's dialog never opened";
  // All twenty rows arrived, so pressing the disabled actions did not disturb the import.
  ASSERT_EQ(mgr->Db().DownloadRows(1).size(), 20u);
  EXPECT_TRUE(Enabled("ActStartDownLoad"));
  EXPECT_TRUE(Enabled("ActUDiskDownLoad"));
  Press("ActStartDownLoad");
  // The whole import goes out in one download, in two full batches and a remainder of four.
  EXPECT_EQ(Batches(1), (QStringList{"8", "8", "4"}));
}

}  // namespace
}  // namespace qv::controls
