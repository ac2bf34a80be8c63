// End to end: the card-list manager on the device server QuorvanexDrv, whose device table names a
// simulated current-protocol clock on loopback UDP. Twenty local entries go down in batches of 8
// and come back equal through the read-back; a download after a read-back sends the local list;
// a clock that falls silent mid-download has its batch tried three times.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "devserver/device_server.h"
#include "manage/flistcardmgr.h"
#include "served_device.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/namelist.h"
#include "sim/carrier.h"
#include "support/control_fixture.h"
#include "text/text_file.h"

namespace qv::controls {
namespace {

// A connection to the server that also notes the download progress the server reports, so the
// test sees the batches the control sent (one report per batch: entries sent since the reset).
class NotingConnection final : public IDeviceServer, public IListControlEvents {
 public:
  NotingConnection(std::shared_ptr<IDeviceServer> inner, std::shared_ptr<std::vector<int32_t>> sent)
      : inner_(std::move(inner)), sent_(std::move(sent)) {}
  IDevControl& DevControl() override { return inner_->DevControl(); }
  ICardControl& CardControl() override { return inner_->CardControl(); }
  IDisplayControl& DisplayControl() override { return inner_->DisplayControl(); }
  IDoorControl& DoorControl() override { return inner_->DoorControl(); }
  IDataControl& DataControl() override { return inner_->DataControl(); }
  ITestControl& TestControl() override { return inner_->TestControl(); }
  IListControl& ListControl() override { return inner_->ListControl(); }
  IMealControl& MealControl() override { return inner_->MealControl(); }
  IPhotoControl& PhotoControl() override { return inner_->PhotoControl(); }
  IUDiskControl& UDiskControl() override { return inner_->UDiskControl(); }
  std::shared_ptr<INameListArray> CreateNameListArray() override { return inner_->CreateNameListArray(); }
  void SetListEvents(IListControlEvents* sink) override {
    sink_ = sink;
    inner_->SetListEvents(sink == nullptr ? nullptr : this);
  }
  void OnAfterDownLoad(int32_t max, int32_t position, bool& stop) override {
    sent_->push_back(position);
    sink_->OnAfterDownLoad(max, position, stop);
  }
  void OnReadNameList(int32_t max, int32_t position, bool& stop) override { sink_->OnReadNameList(max, position, stop); }

 private:
  std::shared_ptr<IDeviceServer> inner_;
  std::shared_ptr<std::vector<int32_t>> sent_;
  IListControlEvents* sink_ = nullptr;
};

class ListCardOnDeviceServer : public test::ControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(device_.Start(settings_folder(), QStringLiteral("前门考勤")));
    // The layout the clock keeps its list in (set up once per clock, not by this control): list
    // type, card number, employee number, name.
    ASSERT_EQ(device_.server().ListControl().SetListCardSaveFormat(1, QStringLiteral("10 84 93 a7 00 ")).code(), 0);

    context.server = [sent = sent_](QString& e) -> std::shared_ptr<IDeviceServer> {
      auto inner = devserver::Connect(e);
      return inner ? std::make_shared<NotingConnection>(inner, sent) : nullptr;
    };
    mgr = MakeControl<TFListCardMgr>(QStringLiteral("FListCardMgr"));
    ASSERT_NE(mgr, nullptr);
  }
  void TearDown() override {
    DestroyControl();
    device_.Stop();
  }

  void AddRows(const std::vector<int>& cards) {
    for (int card : cards)
      mgr->AppendListRow({QString::number(card), QString::number(card % 10000), QStringLiteral("员工%1").arg(card)},
                         TFListCardMgr::kRightOrdinary);
  }
  void Press(const char* action) { mgr->Action(QString::fromLatin1(action))->trigger(); }
  // The card numbers the read-back set holds, in order.
  std::vector<long long> ReadBackCards() {
    Press("ActReadListCard");
    std::vector<long long> cards;
    for (int row = 0; row < mgr->cdsLastListCard()->rowCount(); ++row)
      cards.push_back(mgr->cdsLastListCard()->Text(row, "CardNo").toLongLong());
    return cards;
  }
  size_t RecordsOnDevice() {
    return device_.device().With<sim::ae::NameListStore>([](sim::ae::NameListStore& s) { return s.records.size(); });
  }

  test::ServedDevice device_;
  std::shared_ptr<std::vector<int32_t>> sent_ = std::make_shared<std::vector<int32_t>>();
  TFListCardMgr* mgr = nullptr;
};

TEST_F(ListCardOnDeviceServer, TwentyEntriesGoDownInBatchesOfEightAndReadBackEqual) {
  ASSERT_EQ(mgr->LvDevice()->topLevelItemCount(), 1);
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  EXPECT_EQ(device->text(TFListCardMgr::kColDevId), "01");
  EXPECT_EQ(device->text(TFListCardMgr::kColName), "前门考勤");
  device->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  for (int i = 0; i < 20; ++i)
    mgr->AppendListRow({QString::number(100200 + i), QString::number(7000 + i), QStringLiteral("员工%1").arg(i)},
                       TFListCardMgr::kRightOrdinary);

  mgr->Action(QStringLiteral("ActStartDownLoad"))->trigger();
  EXPECT_EQ(*sent_, (std::vector<int32_t>{8, 16, 20}));
  EXPECT_EQ(device->text(TFListCardMgr::kColStatus), "名单下载成功.");
  EXPECT_EQ(mgr->Label1()->text(), "20/20");
  EXPECT_EQ(device->text(TFListCardMgr::kColWhite), "20");
  EXPECT_EQ(device->text(TFListCardMgr::kColBlack), "0");

  mgr->Action(QStringLiteral("ActReadListCard"))->trigger();
  const DatasetModel& back = *mgr->cdsLastListCard();
  ASSERT_EQ(back.rowCount(), 20);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Text(i, "CardNo").toLongLong(), 100200 + i);  // the clock gives it ten digits wide
    EXPECT_EQ(back.Text(i, "EmpNo"), QString::number(7000 + i));
    EXPECT_EQ(back.Text(i, "Name"), QStringLiteral("员工%1").arg(i));
    EXPECT_EQ(back.Int(i, "ListType"), TFListCardMgr::kAttendanceWhite);
    EXPECT_EQ(back.Int(i, "Dev_id"), 1);
  }

  ASSERT_TRUE(Set("ShowTool", true));
  const QImage shot = Screenshot(QSize(1024, 600));
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(shot.save(folder + "/flistcardmgr_devserver_readback.png"));
  }
}

TEST_F(ListCardOnDeviceServer, AnImportedGbkTextFileGoesDownAndReadsBackEqual) {
  ASSERT_EQ(mgr->LvDevice()->topLevelItemCount(), 1);
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  const std::vector<std::tuple<int, QString, QString>> people = {
      {300101, "8101", QStringLiteral("张三")}, {300102, "8102", QStringLiteral("李四")},
      {300103, "8103", QStringLiteral("王小明")}, {300104, "8104", QStringLiteral("赵六")}};
  std::vector<std::string> lines;
  for (const auto& [card, emp, name] : people)
    lines.push_back((QString::number(card) + "\t" + emp + "\t" + name).toStdString());
  lines.insert(lines.begin() + 2, "300199\tno name");  // two fields: skipped
  const QString file = CurrentFile("names.txt");
  ASSERT_TRUE(text::WriteGbkLines(file.toStdString(), lines));

  ui->Answer(sim::UiAnswer::Text(file));
  mgr->Action(QStringLiteral("ActInputListCard"))->trigger();
  ASSERT_EQ(mgr->cdsList()->rowCount(), 4);
  EXPECT_EQ(mgr->Label1()->text(), "0/4");

  mgr->Action(QStringLiteral("ActStartDownLoad"))->trigger();
  EXPECT_EQ(device->text(TFListCardMgr::kColStatus), "名单下载成功.");
  EXPECT_EQ(device->text(TFListCardMgr::kColWhite), "4");

  mgr->Action(QStringLiteral("ActReadListCard"))->trigger();
  const DatasetModel& back = *mgr->cdsLastListCard();
  ASSERT_EQ(back.rowCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& [card, emp, name] = people[static_cast<size_t>(i)];
    EXPECT_EQ(back.Text(i, "CardNo").toLongLong(), card);
    EXPECT_EQ(back.Text(i, "EmpNo"), emp);
    EXPECT_EQ(back.Text(i, "Name"), name);
    EXPECT_EQ(back.Int(i, "ListType"), TFListCardMgr::kAttendanceWhite);
  }
}


// The read-back fills the same name-list array the download sends from: the next download still
// sends the local list, not the entries read.
TEST_F(ListCardOnDeviceServer, ADownloadAfterAReadBackSendsTheLocalList) {
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  AddRows({100200, 100201, 100202});
  Press("ActStartDownLoad");
  ASSERT_EQ(device->text(TFListCardMgr::kColStatus), "名单下载成功.");
  Press("ActClearLvLIst");

  ASSERT_EQ(ReadBackCards(), (std::vector<long long>{100200, 100201, 100202}));
  AddRows({444, 555});
  Press("ActStartDownLoad");
  EXPECT_EQ(device->text(TFListCardMgr::kColStatus), "名单下载成功.");
  EXPECT_EQ(device->text(TFListCardMgr::kColWhite), "5");
  EXPECT_EQ(ReadBackCards(), (std::vector<long long>{100200, 100201, 100202, 444, 555}));
}

// A clock that stops answering between two batches is a communication failure: the batch is
// tried three times (a long beep each), then the download ends as an error with what was stored.
TEST_F(ListCardOnDeviceServer, AClockSilentMidDownloadHasItsBatchTriedThreeTimes) {
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  std::vector<int> cards;
  for (int i = 0; i < 40; ++i) cards.push_back(100200 + i);
  AddRows(cards);
  device_.SilenceAfter(0x05C4, 2);  // two batches stored, then nothing answers
  Press("ActStartDownLoad");
  EXPECT_EQ(device->text(TFListCardMgr::kColStatus), "下载名单出错.");
  EXPECT_EQ(*sent_, (std::vector<int32_t>{8, 16}));
  EXPECT_EQ(RecordsOnDevice(), 16u);
  QStringList beeps;
  for (const sim::UiRecord& r : ui->records())
    if (r.kind == QLatin1String("Beep")) beeps << r.text;
  EXPECT_EQ(beeps, (QStringList{"1000", "1000", "1000"}));
  EXPECT_TRUE(mgr->Action(QStringLiteral("ActStartDownLoad"))->isEnabled());
}


// A card number the clock's 4-byte card field cannot hold is refused with a message; its batch
// stores nothing (it would have been stored as card 0000000000).
TEST_F(ListCardOnDeviceServer, ACardNumberBeyondTheFieldIsRefused) {
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFListCardMgr::kColDevId, Qt::Checked);
  mgr->AppendListRow({"100200", "7000", QStringLiteral("员工")}, TFListCardMgr::kRightOrdinary);
  mgr->AppendListRow({"4294967296", "7001", QStringLiteral("超长")}, TFListCardMgr::kRightOrdinary);
  Press("ActStartDownLoad");
  EXPECT_EQ(device->text(TFListCardMgr::kColStatus), "下载名单出错.");
  QStringList shown;
  for (const sim::UiRecord& r : ui->records())
    if (r.kind == QLatin1String("MessageBox")) shown << r.text;
  EXPECT_EQ(shown, QStringList{QStringLiteral("机号[1]设备名单卡号超出设备卡号范围,该批名单未下载.")});
  EXPECT_EQ(RecordsOnDevice(), 0u);
  EXPECT_EQ(device->text(TFListCardMgr::kColWhite), "0");
}

}  // namespace
}  // namespace qv::controls
