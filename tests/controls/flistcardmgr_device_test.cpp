// The card-list manager's device operations on the fake device server: the download in batches
// of 8 with its retries, labels, statuses and counts, a stop, the actions a download disables, a
// control destroyed mid-loop, the read-back, the counts, the three clears, one card deleted per
// list type, and the capacity with its checks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include "controls/server_wrappers.h"
#include "manage/flistcardmgr.h"
#include "manage/listcard_device_ops.h"
#include "support/control_fixture.h"
#include "support/golden_image.h"

namespace qv::controls {
namespace {

using sim::UiAnswer;

// Fixture for the tests below: three devices and one manager control. The helpers act through the
// control's own actions and check boxes, and read results from the device list's columns and the
// server's call log.
class ListCardDeviceTest : public test::ControlFixture {
 protected:
  void SetUp() override {
    // The devices go in before the control is made, because the list is expected to hold its three
    // rows as soon as creation returns. The call log is cleared last, so that tests can compare it
    // in full without whatever creation called.
    server->SetDevices({{1, QStringLiteral("前门")}, {2, QStringLiteral("后门")}, {3, QStringLiteral("食堂")}});
    mgr = MakeControl<TFListCardMgr>(QStringLiteral("FListCardMgr"));
    ASSERT_NE(mgr, nullptr);
    ASSERT_EQ(mgr->LvDevice()->topLevelItemCount(), 3);
    server->ClearCalls();
  }

  // Local rows 100200+i, 7000+i, 员工i.
  void AddRows(int n) {
    // Rows are appended and numbered from 0 on each call, so a second call without clearing
    // cdsList repeats the card numbers. AddRows(3) gives cards 100200, 100201 and 100202.
    for (int i = 0; i < n; ++i)
      mgr->AppendListRow({QString::number(100200 + i), QString::number(7000 + i), QStringLiteral("员工%1").arg(i)},
                         TFListCardMgr::kRightOrdinary);
  }
  // Finds a row by device id rather than by position. An id outside the fixture's 1 to 3 gives
  // nullptr, which Check, Status and Counts dereference without a test.
  QTreeWidgetItem* Device(int32_t id) const {
    for (QTreeWidgetItem* item : mgr->DeviceItems())
      if (TFListCardMgr::DeviceIdOf(item) == id) return item;
    return nullptr;
  }
  // Only ticks, never unticks: a device stays checked for later presses in the same test unless
  // its box is cleared by hand.
  void Check(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) Device(id)->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  }
  // trigger() runs the action's handler before it returns, so a whole download or read is over
  // when Press comes back. Anything that must happen during the run, such as a stop or a dialog
  // answer, has to be set up beforehand. The assertion leaves only this helper, not the calling
  // test.
  void Press(const char* action) {
    QAction* a = mgr->Action(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  QString Status(int32_t id) const { return Device(id)->text(TFListCardMgr::kColStatus); }
  // Capacity, white and black as the device list shows them.
  QStringList Counts(int32_t id) const {
    QTreeWidgetItem* item = Device(id);
    return {item->text(TFListCardMgr::kColCapacity), item->text(TFListCardMgr::kColWhite),
            item->text(TFListCardMgr::kColBlack)};
  }
  // The entry counts of the device's DownLoadNameList calls, in order.
  QStringList Batches(int32_t id) const {
    QStringList counts;
    // The log keeps arguments as text, and the second one is the entry count, so batches compare
    // as strings: 20 rows give "8", "8", "4". A retried batch is logged again and therefore
    // appears once per attempt.
    for (const sim::ServerCallRecord& c : server->Calls())
      if (c.method == QLatin1String("IListControl.DownLoadNameList") && c.dev_id == id) counts << c.args.value(1);
    return counts;
  }
  // Counts calls of every method that carry this device id, so zero proves that the device was not
  // contacted at all.
  int CallsOn(int32_t id) const {
    int n = 0;
    for (const sim::ServerCallRecord& c : server->Calls()) n += c.dev_id == id ? 1 : 0;
    return n;
  }
  // Both count methods get the same answer because the actions differ in which they use:
  // downloads, count reads and clears call ReadListCardTotal, while deleting a card and setting
  // the capacity call ReadListCardCount.
  void ScriptTotals(int32_t id, int32_t capacity, int32_t white, int32_t black) {
    for (const char* method : {"IDataControl.ReadListCardTotal", "IListControl.ReadListCardCount"}) {
      sim::ScriptRule rule;
      rule.method = QString::fromLatin1(method);
      rule.dev_id = id;
      rule.outs = {{"out_capacity", capacity}, {"out_white", white}, {"out_black", black}};
      server->Script(rule);
    }
  }
  // DownLoadNameList answers `code` to the next `times` calls (of `count` entries, when given).
  void ScriptBatches(int32_t code, int times, const QString& count = QString()) {
    // The rule names no device, so `times` is what limits it: with 3, a device that uses up three
    // attempts leaves the next one unaffected.
    sim::ScriptRule rule;
    rule.method = QStringLiteral("IListControl.DownLoadNameList");
    rule.code = code;
    rule.times = times;
    // The matcher captures `count` by value because the server runs it after this function has
    // returned. "4" picks out just the last batch of a 20-row list; with no count, the rule has no
    // matcher and applies to any batch.
    if (!count.isEmpty()) rule.matcher = [count](const QStringList& args) { return args.value(1) == count; };
    server->Script(rule);
  }
  bool Enabled(const char* action) const { return mgr->Action(QString::fromLatin1(action))->isEnabled(); }
  QWidget* ManageGroup() const { return mgr->findChild<QWidget*>(QStringLiteral("GroupBox2")); }
  // The failure signal is a beep recorded with the text "1000". Each failed batch attempt gives
  // one, so two failures followed by a success count as 2.
  int LongBeeps() const {
    int n = 0;
    for (const sim::UiRecord& r : ui->records()) n += (r.kind == "Beep" && r.text == "1000") ? 1 : 0;
    return n;
  }

  // Not reset when DestroyControl() runs, so tests that destroy the control look at control() and
  // the server's log afterwards, not at this pointer.
  TFListCardMgr* mgr = nullptr;
};

TEST_F(ListCardDeviceTest, DownloadSendsBatchesOfEightAndShowsTheOutcome) {
  struct Case {
    int rows;
    QStringList batches;
  };
  // The row counts cover a partial last batch (8 + 8 + 4), an exact multiple that must not be
  // followed by an empty batch (8 + 8), and a list shorter than one batch.
  for (const Case& c : {Case{20, {"8", "8", "4"}}, Case{16, {"8", "8"}}, Case{3, {"3"}}}) {
    SCOPED_TRACE(c.rows);
    server->ClearCalls();
    server->ClearStoredValues();
    mgr->cdsList()->Clear();
    AddRows(c.rows);
    // The counter runs on through the whole test, so each case measures the difference from its
    // own start.
    const int loops_before = ui->process_events_calls();
    ScriptTotals(1, 3000, c.rows, 0);
    Check({1});
    Press("ActStartDownLoad");
    EXPECT_EQ(Batches(1), c.batches);
    // arg() replaces both %1 markers, so 20 rows are expected to read "20/20".
    EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("%1/%1").arg(c.rows));
    EXPECT_EQ(mgr->PB1()->value(), c.rows);
    EXPECT_EQ(Status(1), "名单下载成功.");
    EXPECT_EQ(Counts(1), (QStringList{"3000", QString::number(c.rows), "0"}));
    // The order matters: the server's download state is reset once before any device is touched,
    // the connection is checked before a batch is sent, and the totals are read last so that the
    // columns show the state after the download. The size check keeps the indexing below in range.
    const QStringList calls = server->CallTexts();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.first(), "IListControl.ResetDownLoad()");
    EXPECT_EQ(calls[1], "IDataControl.CheckConnect(1)");
    EXPECT_EQ(calls.last(), "IDataControl.ReadListCardTotal(1)");
    EXPECT_EQ(mgr->Label3()->text(), "每下载1000条耗时0秒") << "fewer than 1000 records time nothing";
    EXPECT_EQ(ui->process_events_calls() - loops_before, c.rows) << "the message loop once per record";
  }
  // The fake server adds each download to the device's list, and neither clear in the loop empties
  // it, so the three runs add up to 39 entries.
  EXPECT_EQ(server->StoredNameList(1).size(), 20u + 16u + 3u);
  EXPECT_TRUE(Enabled("ActStartDownLoad"));
  EXPECT_FALSE(Enabled("ActStopDownLoad"));
}

TEST_F(ListCardDeviceTest, EntriesCarryTheRowTheListTypeAndTheFirstPassTimeSet) {
  const int row = mgr->AppendListRow({"3001", "E01", "张三", "c1", "c2", "c3", "c4", "1234"},
                                     TFListCardMgr::kRightAdvanced);
  ASSERT_EQ(row, 0);
  // Two groups of three: begin time, end time, week. The entry must carry the first group
  // (08001300, 12001730, 62), and nothing from the second may appear.
  mgr->SetPassTimeList({"08001300", "12001730", "62", "0900", "1000", "65"});
  // The list type comes from the combo box, not from the row: this index becomes ListType 3 in the
  // entry.
  mgr->cbListCardType()->setCurrentIndex(TFListCardMgr::kAttendanceDoorWhite);
  Check({2});
  Press("ActStartDownLoad");
  const std::vector<TNameList> sent = server->StoredNameList(2);
  ASSERT_EQ(sent.size(), 1u);
  TNameList want;
  want.ListType = 3;
  want.CardNo = "3001";
  want.EmpNo = "E01";
  want.Name = "张三";
  want.CustomInfo1 = "c1";
  want.CustomInfo2 = "c2";
  want.CustomInfo3 = "c3";
  want.CustomInfo4 = "c4";
  want.Week = 62;
  want.BeginTime = "08001300";
  want.EndTime = "12001730";
  want.Password = "1234";
  want.Right = 16;
  EXPECT_EQ(sent[0], want);
  // The list goes to device 2, yet Dev_id inside the entry stays 0: the target device is an
  // argument of the call and is not written into the entry.
  EXPECT_EQ(sent[0].Dev_id, 0);
  EXPECT_EQ(sent[0].Text, QString());
}

// Codes 10060 and 7 are retried up to three attempts for the same batch; 5 and 1010 end the device
// at once. 1010 also has its own status text, while 7 and 5 share one.
TEST_F(ListCardDeviceTest, ABatchIsTriedThreeTimesOnCommunicationFailures) {
  struct Case {
    const char* name;
    int32_t code;  // DownLoadNameList answers it `times` times (to batches of `count` entries)
    int times;
    const char* count;
    QStringList batches;
    const char* status;
    int long_beeps;
    const char* label1;  // records counted when the device ended
  };
  // In the first case the first three "8" are attempts at one batch, followed by the second batch
  // and the remaining 4. Label1 counts records taken from the list, not records stored: a failed
  // first batch leaves 8/20, and a failed last batch already shows 20/20.
  const Case cases[] = {
      {"10060 twice, then stored", 10060, 2, "", {"8", "8", "8", "8", "4"}, "名单下载成功.", 2, "20/20"},
      {"7 three times ends the device", 7, 3, "", {"8", "8", "8"}, "下载名单出错.", 3, "8/20"},
      {"another failure is not retried", 5, 1, "", {"8"}, "下载名单出错.", 1, "8/20"},
      {"1010 on the last partial batch", 1010, 1, "4", {"8", "8", "4"}, "下载名单格式不对.", 1, "20/20"},
  };
  AddRows(20);
  Check({1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->ClearCalls();
    ui->ClearRecords();
    // Each case uses up exactly the answers it scripts, so no failure is left over for the next
    // case.
    ScriptBatches(c.code, c.times, QString::fromLatin1(c.count));
    Press("ActStartDownLoad");
    EXPECT_EQ(Batches(1), c.batches);
    EXPECT_EQ(Status(1), c.status);
    EXPECT_EQ(LongBeeps(), c.long_beeps);
    EXPECT_EQ(mgr->Label1()->text(), c.label1);
    EXPECT_EQ(server->CallTexts().last(), "IDataControl.ReadListCardTotal(1)") << "counts are read all the same";
  }
}

TEST_F(ListCardDeviceTest, AFailedDeviceLeavesTheNextOneServed) {
  AddRows(20);
  Check({1, 2});
  // Device 1 consumes all three failures with its first batch, so the rule is spent when device 2
  // starts. A failure ends that device's part, not the run.
  ScriptBatches(7, 3);
  Press("ActStartDownLoad");
  EXPECT_EQ(Batches(1), (QStringList{"8", "8", "8"}));
  EXPECT_EQ(Status(1), "下载名单出错.");
  EXPECT_EQ(Batches(2), (QStringList{"8", "8", "4"})) << "the next device is served";
  EXPECT_EQ(Status(2), "名单下载成功.");
}

TEST_F(ListCardDeviceTest, UnreachableDeviceGetsAMessageAndNoStatus) {
  AddRows(4);
  Check({1, 2});
  // The last argument is the device: CheckConnect answers 16 for device 1 alone. That device is
  // then left out entirely, with no batch, no totals read and no status text, while device 2 is
  // served as usual.
  server->ScriptCode("IDataControl.CheckConnect", 16, 1);
  Press("ActStartDownLoad");
  EXPECT_TRUE(ui->RecordTexts().contains("MessageBox: 通知: 设备联机失败."));
  EXPECT_EQ(Status(1), "");
  EXPECT_TRUE(Batches(1).isEmpty());
  EXPECT_EQ(server->CallTexts("IDataControl.ReadListCardTotal"), (QStringList{"IDataControl.ReadListCardTotal(2)"}));
  EXPECT_EQ(Status(2), "名单下载成功.");
}

TEST_F(ListCardDeviceTest, TimingLabelShowsTheSecondsOfEachThousandRecords) {
  AddRows(2000);
  Check({1});
  // Every record takes 1 ms on the scripted clock; the 1000th record 500 ms more.
  int shown = 0;
  QStringList texts;
  // The hook runs once per record and drives the clock. The first thousand takes 1000 × 1 ms + 500
  // ms = 1.50 s, and the second 1000 × 1 ms = 1.00 s, which also shows that the measurement
  // restarts after each thousand.
  ui->SetProcessEventsHook([&](int call) {
    ui->Advance(1);
    if (call == 1000) ui->Advance(500);
    // The label for the first thousand is written after the 1000th pass of the message loop, so
    // the 1001st is the first that can see it.
    if (call == 1001) texts << mgr->Label3()->text();
    ++shown;
  });
  Press("ActStartDownLoad");
  EXPECT_EQ(texts, (QStringList{"每下载1000条耗时1.50秒"}));
  EXPECT_EQ(mgr->Label3()->text(), "每下载1000条耗时1.00秒");
  EXPECT_EQ(shown, 2000);
  // 2000 records in batches of 8.
  EXPECT_EQ(Batches(1).size(), 250);
}

TEST_F(ListCardDeviceTest, StopEndsTheRunAfterTheCurrentRecord) {
  AddRows(20);
  Check({1, 2});
  ScriptTotals(1, 3000, 3, 0);
  ui->SetProcessEventsHook([this](int call) {
    // The stop arrives in the message loop of the third record. That record is still taken, so the
    // batch holds 3 entries and Label1 shows 3/20.
    if (call == 3) {
      EXPECT_TRUE(Enabled("ActStopDownLoad"));
      Press("ActStopDownLoad");
    }
  });
  Press("ActStartDownLoad");
  EXPECT_EQ(Batches(1), (QStringList{"3"})) << "the records taken so far go as the last batch";
  EXPECT_EQ(server->StoredNameList(1).size(), 3u);
  EXPECT_EQ(Status(1), "停止下载.");
  // A stopped device still gets its totals read, so the columns match the 3 entries it received.
  EXPECT_EQ(Counts(1), (QStringList{"3000", "3", "0"}));
  EXPECT_EQ(CallsOn(2), 0) << "later devices are not visited";
  EXPECT_EQ(Status(2), "");
  EXPECT_EQ(mgr->Label1()->text(), "3/20");
  EXPECT_TRUE(Enabled("ActStartDownLoad"));
  EXPECT_FALSE(Enabled("ActStopDownLoad"));
  EXPECT_TRUE(ManageGroup()->isEnabled());
  EXPECT_EQ(server->CallTexts("IListControl.ResetDownLoad").size(), 1);
}

TEST_F(ListCardDeviceTest, ListClearedMidDownloadEndsItWithoutBlankEntries) {
  AddRows(20);
  Check({1, 2});
  ui->SetProcessEventsHook([this](int call) {
    // The message loop runs before the record is read from the list. When the list vanishes in the
    // third pass, there is no third record to take, and the two collected earlier, 100200 and
    // 100201, go out as the last batch.
    if (call == 3) Press("ActClearLvLIst");
  });
  Press("ActStartDownLoad");
  EXPECT_EQ(Batches(1), (QStringList{"2"}));
  const std::vector<TNameList> sent = server->StoredNameList(1);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].CardNo, "100201");
  // Device 2 finds an empty list: no batch is sent, and it still ends with the success status.
  EXPECT_TRUE(Batches(2).isEmpty());
  EXPECT_EQ(Status(2), "名单下载成功.");
}

TEST_F(ListCardDeviceTest, DownloadDisablesTheReadsAndTheManagementGroup) {
  AddRows(2);
  Check({1});
  std::vector<bool> during;
  ui->SetProcessEventsHook([&](int) {
    // Overwritten on each pass, so the check after the run sees the state at the last record. The
    // states must be captured here because the actions are enabled again by the time Press
    // returns.
    during = {Enabled("ActStartDownLoad"), Enabled("ActStopDownLoad"), Enabled("ActReadListCard"),
              Enabled("ActReadListCardCount"), ManageGroup()->isEnabled()};
    Press("ActReadListCard");  // disabled: does nothing
    Press("ActReadListCardCount");
    Press("ActStartDownLoad");
  });
  Press("ActStartDownLoad");
  EXPECT_EQ(during, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_TRUE(server->CallTexts("IListControl.ReadDeviceListCard").isEmpty());
  EXPECT_EQ(server->CallTexts("IDataControl.ReadListCardTotal").size(), 1) << "only the download's own";
  EXPECT_EQ(server->CallTexts("IListControl.ResetDownLoad").size(), 1);
  for (const char* a : {"ActStartDownLoad", "ActReadListCard", "ActReadListCardCount"}) EXPECT_TRUE(Enabled(a)) << a;
  EXPECT_TRUE(ManageGroup()->isEnabled());
}

TEST_F(ListCardDeviceTest, DestroyingTheControlDuringALoopEndsIt) {
  AddRows(20);
  Check({1, 2});
  ui->SetProcessEventsHook([this](int call) {
    // By the tenth record the first batch has been sent and two more records are waiting. Those
    // two must be dropped, and neither the totals of device 1 nor anything on device 2 may be
    // called.
    if (call == 10) DestroyControl();
  });
  Press("ActStartDownLoad");
  EXPECT_EQ(control(), nullptr);
  EXPECT_EQ(Batches(1), (QStringList{"8"})) << "nothing is sent once the control is gone";
  EXPECT_EQ(CallsOn(2), 0);
}

TEST_F(ListCardDeviceTest, DestroyingTheControlDuringAReadBackStopsTheServer) {
  std::vector<TNameList> held(5);
  for (int i = 0; i < 5; ++i) held[static_cast<size_t>(i)].CardNo = QString::number(i);
  server->StoreNameList(1, held);
  Check({1, 2});
  // During a read the hook runs inside the server's callback, so the control disappears while the
  // server is still delivering entries. The loop must then answer "stop" instead of touching the
  // destroyed control.
  ui->SetProcessEventsHook([this](int call) {
    if (call == 2) DestroyControl();
  });
  Press("ActReadListCard");
  EXPECT_EQ(control(), nullptr);
  // The callbacks carry the total and a running number from 1, so the stop comes at entry 2 of 5.
  EXPECT_EQ(server->CallTexts(),
            (QStringList{"IListControl.ReadDeviceListCard(1, [0 entries])", "IListControlEvents.OnReadNameList(5, 1)",
                         "IListControlEvents.OnReadNameList(5, 2, stop)"}))
      << "the server is asked to stop and the second device is not read";
}

TEST_F(ListCardDeviceTest, ReadBackKeepsTheLastCheckedDevicesEntries) {
  // Password and right are filled in so that their absence from the result means something. Dev_id
  // is left alone, so the 3 found in each row was put there by the manager.
  auto entry = [](int32_t type, const char* card, const char* name) {
    TNameList e;
    e.ListType = type;
    e.CardNo = QString::fromUtf8(card);
    e.EmpNo = QStringLiteral("E") + card;
    e.Name = QString::fromUtf8(name);
    e.Password = "9999";
    e.Right = 16;
    return e;
  };
  server->StoreNameList(1, {entry(1, "11", "甲"), entry(1, "12", "乙")});
  server->StoreNameList(3, {entry(0, "31", "丙"), entry(2, "32", "丁"), entry(3, "33", "戊")});
  Check({1, 3});
  std::vector<std::pair<int, int>> bars;
  // The bar restarts for each device with that device's entry count as its maximum: 2 for device
  // 1, then 3 for device 3.
  ui->SetProcessEventsHook([&](int) { bars.emplace_back(mgr->PB2()->maximum(), mgr->PB2()->value()); });
  Press("ActReadListCard");
  EXPECT_EQ(mgr->pcListCrad()->currentIndex(), 1);
  const DatasetModel& set = *mgr->cdsLastListCard();
  // Three rows rather than five: reading device 3 replaces the two entries read from device 1.
  ASSERT_EQ(set.rowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(set.Int(r, "Dev_id"), 3);
    EXPECT_EQ(set.Text(r, "password"), "") << "password and right are not taken over";
    EXPECT_EQ(set.Text(r, "right"), "");
  }
  EXPECT_EQ(set.Text(1, "CardNo"), "32");
  EXPECT_EQ(set.Text(1, "EmpNo"), "E32");
  EXPECT_EQ(set.Text(1, "Name"), "丁");
  EXPECT_EQ(set.Int(1, "ListType"), 2);
  EXPECT_EQ(bars, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}}));
  EXPECT_EQ(mgr->PB2()->minimum(), 1);
}

TEST_F(ListCardDeviceTest, ReadBackDisablesTheOtherDeviceActions) {
  server->StoreNameList(1, std::vector<TNameList>(2));
  AddRows(3);
  Check({1});
  std::vector<bool> during;
  ui->SetProcessEventsHook([&](int) {
    during = {Enabled("ActStartDownLoad"), Enabled("ActReadListCard"), Enabled("ActReadListCardCount"),
              ManageGroup()->isEnabled()};
    // A nested download would show up as a CheckConnect call and a nested read as a second
    // ReadDeviceListCard, which is what the checks after the run look for.
    Press("ActStartDownLoad");  // would call the server inside the read's own call
    Press("ActReadListCard");
  });
  Press("ActReadListCard");
  EXPECT_EQ(during, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(server->CallTexts("IListControl.ReadDeviceListCard").size(), 1);
  EXPECT_TRUE(server->CallTexts("IDataControl.CheckConnect").isEmpty());
  for (const char* a : {"ActStartDownLoad", "ActReadListCard", "ActReadListCardCount"}) EXPECT_TRUE(Enabled(a)) << a;
  EXPECT_TRUE(ManageGroup()->isEnabled());
  // Entries with no content still give one row each.
  EXPECT_EQ(mgr->cdsLastListCard()->rowCount(), 2);
}

TEST_F(ListCardDeviceTest, CountsReadTheSelectedDeviceThenTheChecked) {
  ScriptTotals(1, 500, 4, 1);
  ScriptTotals(2, 600, 0, 0);
  server->ScriptCode("IDataControl.ReadListCardTotal", 16, 3);
  Check({1, 3});
  // Device 1 is both selected and checked, so it is read twice, first as the current row and then
  // in the checked pass. Device 2 is neither and is not read, although totals are scripted for it.
  mgr->LvDevice()->setCurrentItem(Device(1));
  Press("ActReadListCardCount");
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDataControl.ReadListCardTotal(1)", "IDataControl.ReadListCardTotal(1)",
                                              "IDataControl.ReadListCardTotal(3)"}));
  EXPECT_EQ(Counts(1), (QStringList{"500", "4", "1"}));
  EXPECT_EQ(Counts(3), (QStringList{"", "", ""})) << "a failed read leaves the columns";
  // The single beep belongs to device 3, whose read is scripted to fail.
  EXPECT_EQ(LongBeeps(), 1);
}

TEST_F(ListCardDeviceTest, ClearsAskFirstAndWriteTheListFileWhateverTheAnswer) {
  struct Case {
    const char* action;
    const char* method;
  };
  const Case cases[] = {{"ActClearListCard", "IListControl.ClearAllNamelist"},
                        {"ActClearWhite", "IListControl.DeleteAllAllowedCard"},
                        {"ActClearBlack", "IListControl.DeleteAllBlackCard"}};
  Check({1, 3});
  ScriptTotals(3, 800, 0, 0);
  for (const Case& c : cases) {
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.action) + (yes ? " yes" : " no"));
      server->ClearCalls();
      ui->ClearRecords();
      // Removed before every run, so finding the file afterwards proves that this run wrote it,
      // also when the answer was No.
      QFile::remove(CurrentFile("ListCard.cds"));
      ui->Answer(yes ? UiAnswer::Yes() : UiAnswer::No());
      Press(c.action);
      // One question names all checked devices, and a single answer covers them all.
      EXPECT_TRUE(ui->RecordTexts().contains("AskOkCancel: : 确定清空机号[1],机号[3],的名单?")) << ui->RecordTexts().join("\n").toStdString();
      const QString m = QString::fromLatin1(c.method);
      // Each device is cleared and then has its totals read before the next one is touched, so its
      // columns reflect the clear.
      const QStringList want = yes ? QStringList{m + "(1)", "IDataControl.ReadListCardTotal(1)", m + "(3)",
                                                 "IDataControl.ReadListCardTotal(3)"}
                                   : QStringList{};
      EXPECT_EQ(server->CallTexts(), want);
      EXPECT_TRUE(QFile::exists(CurrentFile("ListCard.cds")));
    }
  }
  EXPECT_EQ(Counts(3), (QStringList{"800", "0", "0"}));
}

TEST_F(ListCardDeviceTest, DeleteOneCardPerListType) {
  struct Case {
    int list_type;
    const char* typed;
    QString call;
    int rows_left;
  };
  // Door cards are allowed-list entries too: the white lists all delete through DeleteAllowedCard.
  const Case cases[] = {
      {0, "100201", "IListControl.DeleteBlackCard(2, \"100201\")", 2},
      {1, "100201", "IListControl.DeleteAllowedCard(2, \"100201\")", 2},
      {2, "100201", "IListControl.DeleteAllowedCard(2, \"100201\")", 2},
      {3, "100201", "IListControl.DeleteAllowedCard(2, \"100201\")", 2},
      {1, "555", "IListControl.DeleteAllowedCard(2, \"555\")", 3},
  };
  ScriptTotals(2, 700, 9, 1);
  Check({2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_type);
    mgr->cdsList()->Clear();
    AddRows(3);
    // Makes the second row current, which is card 100201. The dialog should offer it, and deleting
    // it moves 100202 up to row 1.
    mgr->dbgListCard()->setCurrentIndex(mgr->cdsList()->index(1, 0));
    mgr->cbListCardType()->setCurrentIndex(c.list_type);
    server->ClearCalls();
    QString shown;
    // The answer is queued before Press because the dialog opens and closes inside it. The
    // references to `shown` and `c` stay valid for the same reason.
    ui->Answer(UiAnswer::Dialog([&](QDialog& d) {
      auto* edit = d.findChild<QLineEdit*>("edCardNo");
      shown = edit->text();
      edit->setText(QString::fromUtf8(c.typed));
      return int(QDialog::Accepted);
    }));
    Press("ActDelListCard");
    EXPECT_EQ(shown, "100201") << "the dialog starts with the current row's card";
    EXPECT_EQ(server->CallTexts(), (QStringList{c.call, "IListControl.ReadListCardCount(2)"}));
    // The typed number decides, not the current row: 555 is still sent to the device, but no local
    // row holds it, so all three remain.
    EXPECT_EQ(mgr->cdsList()->rowCount(), c.rows_left) << "only a row holding that card goes";
    if (c.rows_left == 2) {
      EXPECT_EQ(mgr->cdsList()->Text(1, "CardNo"), "100202");
    }
  }
  EXPECT_EQ(Counts(2), (QStringList{"700", "9", "1"}));
  // Cancelled: nothing is called or deleted.
  server->ClearCalls();
  // No answer is queued this time, and the dialog then counts as cancelled. The three rows are
  // those left by the last case, which deleted none.
  Press("ActDelListCard");
  EXPECT_TRUE(server->CallTexts().isEmpty());
  EXPECT_EQ(mgr->cdsList()->rowCount(), 3);
}

TEST_F(ListCardDeviceTest, CapacityIsSetOnlyOnEmptyCollectedDevices) {
  // Queues one answer for the capacity dialog. `text` is captured by value because the dialog
  // opens after this lambda has returned. insert() enters the text as typing does, subject to a
  // validator on the field, whereas setText() would bypass that.
  auto type_capacity = [this](const QString& text) {
    ui->Answer(UiAnswer::Dialog([text](QDialog& d) {
      auto* edit = d.findChild<QLineEdit*>("edValue");
      edit->clear();
      edit->insert(text);
      return int(QDialog::Accepted);
    }));
  };
  struct Case {
    const char* name;
    int32_t white;
    int32_t uncollected;
    int32_t record_code;
    const char* typed;
    int dialogs;                // capacity dialogs shown
    QStringList shown;          // message texts
    QStringList set_calls;      // SetListCardMaxCount calls
    const char* status1;
  };
  // The first two rows are refused although a number was typed: the dialog comes before the checks
  // for white entries and uncollected records. A failed record count shows its message in the
  // status column rather than in a box. Both checks must pass before SetListCardMaxCount is
  // called.
  const Case cases[] = {
      {"5 white entries", 5, 0, 0, "4000", 1, {"设置名单容前必须先清空名单"}, {}, ""},
      {"records to collect", 0, 2, 0, "4000", 1, {"设置名单容前必须先采集完数据."}, {}, ""},
      {"record count fails", 0, 0, 16, "4000", 1, {}, {}, "设备联机失败."},
      {"blank is refused", 0, 0, 0, "", 1, {"请输入有效的名单容量(数字)."}, {}, ""},
      {"letters are refused", 0, 0, 0, "ab", 1, {"请输入有效的名单容量(数字)."}, {}, ""},
      {"a number", 0, 0, 0, "4000", 2, {}, {"IListControl.SetListCardMaxCount(1, 4000)", "IListControl.SetListCardMaxCount(2, 4000)"},
       "名单容量设置成功."},
  };
  Check({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->ClearCalls();
    server->ClearStoredValues();
    ui->ClearRecords();
    // Cleared by hand so that a status left by the previous case cannot pass for a result of this
    // one.
    Device(1)->setText(TFListCardMgr::kColStatus, "");
    ScriptTotals(1, 3000, c.white, 0);
    ScriptTotals(2, 2000, 0, 0);
    sim::ScriptRule records;
    records.method = "IDataControl.ReadRecordCount";
    records.dev_id = 1;
    records.code = c.record_code;
    // The device holds 10 records in every case; only the uncollected ones block the change, which
    // is why the last case succeeds with 10 and 0.
    records.outs = {{"out_count", 10}, {"out_uncollected", c.uncollected}};
    server->Script(records);
    for (int d = 0; d < c.dialogs; ++d) type_capacity(QString::fromUtf8(c.typed));
    Press("ActSetListCardCapacity");
    QStringList shown;
    for (const sim::UiRecord& r : ui->records())
      if (r.kind == "MessageBox") shown << r.text;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(server->CallTexts("IListControl.SetListCardMaxCount"), c.set_calls);
    EXPECT_EQ(Status(1), c.status1);
    // A refusal or failure on device 1 ends the whole action, unlike a cancelled dialog, which
    // passes on to the next device.
    if (c.set_calls.isEmpty()) {
      EXPECT_EQ(CallsOn(2), 0) << "the action ended";
    }
    // No answer may be left over: this proves that the expected number of dialogs was really
    // shown, one per device in the last case.
    EXPECT_EQ(ui->pending_answers(), 0u);
  }
  EXPECT_EQ(Counts(1)[0], "4000") << "the capacity the server returned";
}

TEST_F(ListCardDeviceTest, CapacityDialogStartsWithTheCapacityReadAndCancelSkipsTheDevice) {
  ScriptTotals(1, 3000, 0, 0);
  ScriptTotals(2, 2000, 0, 0);
  Check({1, 2});
  QString initial, prompt;
  ui->Answer(UiAnswer::Dialog([&](QDialog& d) {
    initial = d.findChild<QLineEdit*>("edValue")->text();
    prompt = d.findChild<QLabel*>("lbPrompt")->text();
    EXPECT_EQ(d.windowTitle(), "请输入");
    return int(QDialog::Rejected);
  }));
  ui->Answer(UiAnswer::Cancel());
  Press("ActSetListCardCapacity");
  EXPECT_EQ(initial, "3000");
  EXPECT_EQ(prompt, "设置名单容量(条)");
  // Both devices are read although both dialogs were cancelled, so a cancel skips one device and
  // not the run. ReadRecordCount is absent, which shows that the records are checked only after
  // the dialog is accepted.
  EXPECT_EQ(server->CallTexts(), (QStringList{"IListControl.ReadListCardCount(1)", "IListControl.ReadListCardCount(2)"}));
  EXPECT_EQ(Counts(2), (QStringList{"2000", "0", "0"}));
}

// The statuses in the device list after a run, saved for a look; the two dialogs of the actions
// held against their goldens.
TEST_F(ListCardDeviceTest, ScreensOfTheDeviceActions) {
  ASSERT_TRUE(Set("ShowTool", true));
  for (const char* name : {"张三", "李四", "王五", "赵六", "欧阳小明"})
    mgr->AppendListRow({QString::number(mgr->cdsList()->rowCount() + 3001), "E" + QString::number(mgr->cdsList()->rowCount()),
                        QString::fromUtf8(name)},
                       TFListCardMgr::kRightOrdinary);
  ScriptTotals(1, 3000, 0, 0);
  ScriptTotals(2, 3000, 5, 0);
  ScriptTotals(3, 10000, 2, 1);
  server->ScriptCode("IListControl.DownLoadNameList", 1010, 1);
  Check({1, 2, 3});
  ui->SetProcessEventsHook([this](int call) {
    // With five rows per device, passes 1 to 5 belong to device 1, 6 to 10 to device 2, and pass
    // 12 is the second record of device 3. One run thus gives three different statuses.
    if (call == 12) Press("ActStopDownLoad");
  });
  Press("ActStartDownLoad");
  EXPECT_EQ((QStringList{Status(1), Status(2), Status(3)}),
            (QStringList{"下载名单格式不对.", "名单下载成功.", "停止下载."}));
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  // The screen is rendered on every run; it is saved only when the environment variable names a
  // folder.
  const QImage screen = Screenshot(QSize(1024, 600));
  if (!folder.isEmpty()) {
    EXPECT_TRUE(screen.save(folder + "/flistcardmgr_device_statuses.png"));
  }

  // Shows the dialog and lets pending events finish so that layout and painting are done before
  // the picture is taken. It then rejects the dialog, so the action changes nothing.
  auto grab = [](QDialog& d, const char* golden) {
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(test::MatchesGolden(d.grab().toImage(), QString::fromLatin1(golden)));
    return int(QDialog::Rejected);
  };
  ui->Answer(UiAnswer::Dialog([&](QDialog& d) { return grab(d, "flistcardmgr_del_card"); }));
  Press("ActDelListCard");
  // Leaves device 2 as the only checked one, so the capacity action opens one dialog and the
  // single queued answer is enough.
  Check({2});
  Device(1)->setCheckState(TFListCardMgr::kColDevId, Qt::Unchecked);
  Device(3)->setCheckState(TFListCardMgr::kColDevId, Qt::Unchecked);
  ScriptTotals(2, 3000, 0, 0);
  ui->Answer(UiAnswer::Dialog([&](QDialog& d) { return grab(d, "flistcardmgr_capacity"); }));
  Press("ActSetListCardCapacity");
}

}  // namespace
}  // namespace qv::controls
