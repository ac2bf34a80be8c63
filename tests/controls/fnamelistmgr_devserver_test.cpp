// End to end: the name-list manager on the device server QuorvanexDrv, whose device table names a
// simulated current-protocol clock on loopback UDP. Three entries of the download list go down as
// text lines and come back through the read-back into DeviceNameList; the same entries go to a
// USB stick (a temporary folder the UI services report as removable) as the device's file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "deviceapi/quorvanex.h"
#include "devserver/device_server.h"
#include "manage/fnamelistmgr.h"
#include "served_device.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/namelist.h"
#include "sim/carrier.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using F = NameListField;

class NameListOnDeviceServer : public test::ControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(device_.Start(settings_folder(), QStringLiteral("前门考勤")));
    // The layout the clock keeps its list in (set up once per clock, not by this control): list
    // type, card number, employee number, name.
    ASSERT_EQ(device_.server().ListControl().SetListCardSaveFormat(1, QStringLiteral("10 84 93 a7 00 ")).code(), 0);
    context.server = [](QString& e) { return devserver::Connect(e); };
    mgr = MakeControl<TFNameListMgr>(QStringLiteral("FNameListMgr"));
    ASSERT_NE(mgr, nullptr);
    ASSERT_TRUE(mgr->Db().IsOpen()) << mgr->Db().LastError().toStdString();
  }
  void TearDown() override {
    DestroyControl();
    device_.Stop();
  }

  void InsertEntries(int n) {
    for (int i = 0; i < n; ++i) {
      NameListEntry e;
      e[F::kListType] = kListWhite;
      e[F::kCardNo] = QString::number(100200 + i);
      e[F::kEmpNo] = QString::number(7000 + i);
      e[F::kEmpName] = QStringLiteral("员工%1").arg(i);
      ASSERT_TRUE(mgr->Db().Insert(e)) << mgr->Db().LastError().toStdString();
    }
  }

  test::ServedDevice device_;
  TFNameListMgr* mgr = nullptr;
};

TEST_F(NameListOnDeviceServer, ThreeEntriesGoDownByTextAndReadBackIntoTheDeviceList) {
  ASSERT_EQ(mgr->LvDevice()->topLevelItemCount(), 1);
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  InsertEntries(3);

  mgr->Action(QStringLiteral("ActStartDownLoad"))->trigger();
  EXPECT_EQ(mgr->Memo1()->toPlainText(), QStringLiteral("机号[1]设备成功下载3条名单. 耗时0秒."));
  EXPECT_EQ(mgr->Label1()->text(), QStringLiteral("当前下载3/3"));
  EXPECT_EQ(device->text(TFNameListMgr::kColWhite), "3");

  mgr->Action(QStringLiteral("ActReadListCard"))->trigger();
  const std::vector<NameListEntry> back = mgr->Db().DeviceRows(5, 1);
  ASSERT_EQ(back.size(), 3u) << mgr->Memo1()->toPlainText().toStdString();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const NameListEntry& e = back[static_cast<size_t>(i)];
    EXPECT_EQ(e.Text(F::kCardNo).toLongLong(), 100200 + i);  // the clock gives it ten digits wide
    EXPECT_EQ(e.Text(F::kEmpNo), QString::number(7000 + i));
    EXPECT_EQ(e.Text(F::kEmpName), QStringLiteral("员工%1").arg(i));
    EXPECT_EQ(e.Int(F::kListType), kListWhite);
    EXPECT_EQ(e.Int(F::kDevId), 1);
  }
  EXPECT_TRUE(mgr->Radio2()->isChecked());
  EXPECT_EQ(mgr->PageModel(mgr->PageIndex())->rowCount(), 3);
  QTableView* grid = mgr->CurrentGrid();
  const QString card = mgr->PageModel(mgr->PageIndex())->CellText(0, 0);
  EXPECT_EQ(card.size(), 10);
  // A cell shows its text whole when the text and the item's margins fit (as QTableView lays it out).
  const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
  EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(card) + margins) << "the card numbers show whole";

  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(Screenshot(QSize(1017, 642)).save(folder + "/fnamelistmgr_devserver_readback.png"));
  }
}

// An entry the clock cannot take (a line break or NUL that would cut its line, a card number
// with letters where the clock keeps numbers) is skipped with a memo line; the other 39 of the
// 40 arrive, also those sharing its batch.
TEST_F(NameListOnDeviceServer, AnEntryTheClockCannotTakeIsSkippedAndTheOtherThirtyNineArrive) {
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  InsertEntries(40);
  const struct {
    F field;
    QString value;
    QString memo;
  } cases[] = {
      {F::kEmpName, QStringLiteral("张\r三"), QStringLiteral("卡号[100211]的名单含有换行符或空字符,不能下载,已跳过.")},
      {F::kEmpName, QStringLiteral("张三\n"), QStringLiteral("卡号[100211]的名单含有换行符或空字符,不能下载,已跳过.")},
      {F::kCustomInfo2, QStringLiteral("a") + QChar(u'\0') + "b", QStringLiteral("卡号[100211]的名单含有换行符或空字符,不能下载,已跳过.")},
      {F::kCardNo, QStringLiteral("12AB34"),
       QStringLiteral("机号[1]设备不接受卡号[12AB34]的名单(卡号或时间段等不符合设备的名单格式),已跳过.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    ASSERT_EQ(device_.server().ListControl().ClearAllNamelist(1).code(), 0);
    std::vector<NameListEntry> rows = mgr->Db().DownloadRows(TFNameListMgr::kAllPage);
    ASSERT_EQ(rows.size(), 40u);
    NameListEntry bad = rows[11];  // the fourth of the second batch of 8
    const QVariant before = bad[c.field];
    bad[c.field] = c.value;
    ASSERT_TRUE(mgr->Db().Update(bad));
    mgr->Memo1()->clear();
    mgr->RefreshView();

    mgr->Action(QStringLiteral("ActStartDownLoad"))->trigger();
    EXPECT_EQ(mgr->Memo1()->toPlainText(), c.memo + QStringLiteral("\n机号[1]设备成功下载39条名单. 耗时0秒."));
    EXPECT_EQ(device->text(TFNameListMgr::kColWhite), "39");
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (!folder.isEmpty() && c.field == F::kCardNo) {
      mgr->Memo1()->appendPlainText(cases[0].memo);  // both kinds of memo line in one picture
      EXPECT_TRUE(Screenshot(QSize(1017, 642)).save(folder + "/fnamelistmgr_devserver_skipped.png"));
    }

    mgr->Action(QStringLiteral("ActReadListCard"))->trigger();
    QSet<qlonglong> cards;
    for (const NameListEntry& e : mgr->Db().DeviceRows(TFNameListMgr::kAllPage, 1)) cards.insert(e.Text(F::kCardNo).toLongLong());
    EXPECT_EQ(cards.size(), 39);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(cards.contains(100200 + i), i != 11) << i;

    bad[c.field] = before;
    ASSERT_TRUE(mgr->Db().Update(bad));
    mgr->Radio1()->setChecked(true);
    mgr->RefreshView();
  }
}

TEST_F(NameListOnDeviceServer, UsbStickGetsTheDevicesFileWithTheEntries) {
  mgr->LvDevice()->topLevelItem(0)->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  InsertEntries(3);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
    db.setDatabaseName(NameListDb::DefaultFile());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral(
        "insert into DeviceParam (devid, Serial, NameListFmt, NameListLen) values (1, '1234', '10 84 93 a7 ', '32')")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
  QTemporaryDir stick;
  ASSERT_TRUE(stick.isValid());
  ui->SetRemovableMedia({stick.path()});
  ui->Answer(sim::UiAnswer::Dialog([](QDialog&) { return QDialog::Accepted; }));
  mgr->Action(QStringLiteral("ActUDiskDownLoad"))->trigger();
  EXPECT_EQ(mgr->Memo1()->toPlainText(), QStringLiteral("机号[1]设备U盘写文件结束."));

  const std::filesystem::path file = std::filesystem::path(stick.path().toStdString()) / "QV_DEV" / "DOWNLIST" / "QV00001.LST";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::filesystem::path text = std::filesystem::path(stick.path().toStdString()) / "list.txt";
  ASSERT_EQ(::UDiskToFile(file.c_str(), text.c_str()), 0);
  std::ifstream in(text, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (int i = 0; i < 3; ++i) EXPECT_NE(content.find(std::to_string(100200 + i)), std::string::npos) << content;
}


// A clock that stops answering between two batches: the download ends as a communication
// failure with the entries stored before it, never as a success.
TEST_F(NameListOnDeviceServer, AClockSilentMidDownloadIsACommunicationFailure) {
  mgr->LvDevice()->topLevelItem(0)->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  InsertEntries(40);
  device_.SilenceAfter(0x05C4, 2);  // two batches stored, then nothing answers
  mgr->Action(QStringLiteral("ActStartDownLoad"))->trigger();
  EXPECT_EQ(mgr->Memo1()->toPlainText(),
            QStringLiteral("机号[1]设备通讯失败!\n机号[1]设备成功下载16条名单. 耗时0秒."));
  EXPECT_TRUE(mgr->Action(QStringLiteral("ActStartDownLoad"))->isEnabled());
}


// A card number the clock's 4-byte card field cannot hold: its batch is refused with a memo line
// and stores nothing (it would have been stored as card 0000000000).
TEST_F(NameListOnDeviceServer, ACardNumberBeyondTheFieldIsRefused) {
  mgr->LvDevice()->topLevelItem(0)->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  InsertEntries(1);
  NameListEntry wide;
  wide[F::kListType] = kListWhite;
  wide[F::kCardNo] = QStringLiteral("4294967296");
  ASSERT_TRUE(mgr->Db().Insert(wide)) << mgr->Db().LastError().toStdString();
  mgr->Action(QStringLiteral("ActStartDownLoad"))->trigger();
  EXPECT_EQ(mgr->Memo1()->toPlainText(),
            QStringLiteral("机号[1]设备名单卡号超出设备卡号范围,该批名单未下载.\n机号[1]设备成功下载0条名单. 耗时0秒."));
  EXPECT_EQ(mgr->LvDevice()->topLevelItem(0)->text(TFNameListMgr::kColWhite), "");
  EXPECT_EQ(device_.device().With<sim::ae::NameListStore>([](sim::ae::NameListStore& s) { return s.records.size(); }), 0u);
}

}  // namespace
}  // namespace qv::controls
