// End to end: the name-list manager on the device server QuorvanexDrv, whose device table names a
// simulated current-protocol clock on loopback UDP. Three entries of the download list go down as
// text lines and come back through the read-back into DeviceNameList.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <memory>

#include "devserver/device_server.h"
#include "manage/fnamelistmgr.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using F = NameListField;

class NameListOnDeviceServer : public test::ControlFixture {
 protected:
  void SetUp() override {
    sim::ae::InstallFamilies(clock_);
    carrier_ = std::make_unique<sim::UdpCarrier>(clock_);
    ASSERT_TRUE(carrier_->Start());
    devserver::DeviceList table;
    const auto link = devserver::DeviceLink::Parse("udp 127.0.0.1 " + std::to_string(carrier_->port()));
    ASSERT_TRUE(link.has_value());
    ASSERT_EQ(table.Add({1, QStringLiteral("前门考勤"), *link, 1}), devserver::DeviceListError::kNone);
    const std::filesystem::path file = QDir(settings_folder()).filePath("devices.txt").toStdString();
    ASSERT_EQ(table.Save(file), devserver::DeviceListError::kNone);
    ASSERT_EQ(devserver::UseDeviceTable(file), devserver::DeviceListError::kNone);
    // The layout the clock keeps its list in (set up once per clock, not by this control): list
    // type, card number, employee number, name.
    QString error;
    setup_ = devserver::Connect(error);
    ASSERT_NE(setup_, nullptr) << error.toStdString();
    ASSERT_EQ(setup_->ListControl().SetListCardSaveFormat(1, QStringLiteral("10 84 93 a7 00 ")).code(), 0);
    context.server = [](QString& e) { return devserver::Connect(e); };
    mgr = MakeControl<TFNameListMgr>(QStringLiteral("FNameListMgr"));
    ASSERT_NE(mgr, nullptr);
    ASSERT_TRUE(mgr->Db().IsOpen()) << mgr->Db().LastError().toStdString();
  }
  void TearDown() override {
    DestroyControl();
    if (setup_) setup_->DevControl().CloseDriver();
    setup_.reset();
    carrier_->Stop();
  }

  sim::ae::Device clock_;
  std::unique_ptr<sim::UdpCarrier> carrier_;
  std::shared_ptr<IDeviceServer> setup_;
  TFNameListMgr* mgr = nullptr;
};

TEST_F(NameListOnDeviceServer, ThreeEntriesGoDownByTextAndReadBackIntoTheDeviceList) {
  ASSERT_EQ(mgr->LvDevice()->topLevelItemCount(), 1);
  QTreeWidgetItem* device = mgr->LvDevice()->topLevelItem(0);
  device->setCheckState(TFNameListMgr::kColDevId, Qt::Checked);
  for (int i = 0; i < 3; ++i) {
    NameListEntry e;
    e[F::kListType] = kListWhite;
    e[F::kCardNo] = QString::number(100200 + i);
    e[F::kEmpNo] = QString::number(7000 + i);
    e[F::kEmpName] = QStringLiteral("员工%1").arg(i);
    ASSERT_TRUE(mgr->Db().Insert(e)) << mgr->Db().LastError().toStdString();
  }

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

  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(Screenshot(QSize(1017, 642)).save(folder + "/fnamelistmgr_devserver_readback.png"));
  }
}

}  // namespace
}  // namespace qv::controls
