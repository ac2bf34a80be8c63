// End to end in one process: the advanced door setup on the device server QuorvanexDrv over a
// simulated door controller on loopback UDP. A rule added in the dialog and a changed door row
// are written and read back as they were sent; a deleted rule is gone after the next write.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devserver/device_server.h"
#include "manage/fadvsetup.h"
#include "manage/fadvsetup_dialogs.h"
#include "served_device.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

class AdvSetupOnDeviceServer : public test::ControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(device_.Start(settings_folder(), QStringLiteral("前门")));
    context.server = [](QString& e) { return devserver::Connect(e); };
    adv = MakeControl<TFAdvSetup>(QStringLiteral("FAdvSetup"));
    ASSERT_NE(adv, nullptr);
    ASSERT_TRUE(Set("Dev_id", 1));
  }
  void TearDown() override {
    DestroyControl();
    device_.Stop();
  }
  int Member(const char* name) {
    const test::MemberCall call = Call(name, {QString(), 0});
    EXPECT_TRUE(call.status.ok()) << call.status.message.toStdString();
    return call.Result();
  }
  QPushButton* Button(const char* name) { return adv->findChild<QPushButton*>(name); }

  test::ServedDevice device_;
  TFAdvSetup* adv = nullptr;
};

TEST_F(AdvSetupOnDeviceServer, RowsWrittenReadBackAndADeletedRuleIsGone) {
  ASSERT_EQ(Member("ReadSetup"), 0);
  ASSERT_EQ(adv->cdsDoorCtrlParam()->rowCount(), 1);
  ASSERT_EQ(adv->cdsLinkage()->rowCount(), 0);

  // Door 1: contact 常开, exit button 常闭, assist input 高电平, lock drives the lock, assist
  // output active low.
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditDoorCtrl&>(d);
    const int choices[] = {1, 2, 1, 2, 2};
    for (int g = 0; g < 5; ++g) dialog.Group(g)->button(choices[g])->setChecked(true);
    dialog.findChild<QPushButton*>("btnOK")->click();
    return dialog.result();
  }));
  Button("btnDoorEdit")->click();
  // A rule on "刷卡事件": door 1 enabled on output 3, door 2 disabled on output 5 with logic 1.
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditLinkage&>(d);
    dialog.cbEvent()->setCurrentIndex(dialog.cbEvent()->findText("刷卡事件"));
    const char* cells[2][3] = {{"1", "3", "0"}, {"", "5", "1"}};
    for (int n = 0; n < 2; ++n)
      for (int r = 0; r < 3; ++r) dialog.sgDoors()->item(r, n)->setText(cells[n][r]);
    dialog.findChild<QPushButton*>("btnOK")->click();
    return dialog.result();
  }));
  Button("btnLinkageAdd")->click();
  ASSERT_EQ(Member("WriteSetup"), 0);

  ASSERT_EQ(Member("ReadSetup"), 0);
  const DatasetModel& doors = *adv->cdsDoorCtrlParam();
  ASSERT_EQ(doors.rowCount(), 1);
  for (const char* flag : {"DoorInput_Open", "GetoutButton_Close", "AssistInput_High", "LockOutput_Lock",
                           "AssistOutput_Low"})
    EXPECT_EQ(doors.Int(0, flag), 1) << flag;
  const DatasetModel& rules = *adv->cdsLinkage();
  ASSERT_EQ(rules.rowCount(), 1);
  EXPECT_EQ(rules.Int(0, "LinkageIndex"), 0);
  EXPECT_EQ(rules.Int(0, "EventId"), 0x26);
  EXPECT_EQ(rules.Int(0, "DoorCount"), 2);
  EXPECT_EQ(rules.Int(0, "D1Enable"), 1);
  EXPECT_EQ(rules.Int(0, "D1Out"), 3);
  EXPECT_EQ(rules.Int(0, "D2Enable"), 0);
  EXPECT_EQ(rules.Int(0, "D2Out"), 5);
  EXPECT_EQ(rules.Int(0, "D2Flag"), 1);

  Button("btnLinkageDelete")->click();
  ASSERT_EQ(Member("WriteSetup"), 0);
  ASSERT_EQ(Member("ReadSetup"), 0);
  EXPECT_EQ(adv->cdsLinkage()->rowCount(), 0);
}

// A device on a UDP port that hears everything and answers nothing.
class Unanswering final : public sim::Responder {
 public:
  std::vector<Bytes> Feed(ByteView, bool) override { return {}; }
  void Spoil(sim::Fault, Bytes&) override {}
};

// A device that cannot be reached is given up at its open, in both directions, with the setup
// control's words and the server's code for a silent device on a network link (its time-out);
// the line hears one failed connection, not one per door and rule.
TEST_F(AdvSetupOnDeviceServer, AnUnreachableDeviceStopsAtTheFirstFailedConnection) {
  Unanswering nobody;
  sim::UdpCarrier silent{nobody};
  ASSERT_TRUE(silent.Start());
  devserver::DeviceList table;
  for (const auto& [id, port] : {std::pair{1, device_.port()}, std::pair{2, silent.port()}})
    ASSERT_EQ(table.Add({id, QStringLiteral("门%1").arg(id), *devserver::DeviceLink::Parse("udp 127.0.0.1 " + std::to_string(port)), 1}),
              devserver::DeviceListError::kNone);
  const std::filesystem::path file = QDir(settings_folder()).filePath("two.txt").toStdString();
  ASSERT_EQ(table.Save(file), devserver::DeviceListError::kNone);
  ASSERT_EQ(devserver::UseDeviceTable(file), devserver::DeviceListError::kNone);

  // What one failed connection puts on the link.
  constexpr int32_t kNetworkTimeOut = 10060;
  ASSERT_EQ(device_.server().DevControl().TestConnect(2).code(), kNetworkTimeOut);
  const size_t one_connection = silent.received().size();
  ASSERT_GT(one_connection, 0u);

  // Rows to write: the door row read from the reachable device and a rule.
  ASSERT_EQ(Member("ReadSetup"), 0);
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditLinkage&>(d);
    dialog.cbEvent()->setCurrentIndex(dialog.cbEvent()->findText("刷卡事件"));
    dialog.sgDoors()->item(0, 0)->setText("1");
    dialog.findChild<QPushButton*>("btnOK")->click();
    return dialog.result();
  }));
  Button("btnLinkageAdd")->click();
  ASSERT_EQ(adv->cdsLinkage()->rowCount(), 1);

  ASSERT_TRUE(Set("Dev_id", 2));
  for (const char* member : {"WriteSetup", "ReadSetup"}) {
    const size_t before = silent.received().size();
    const test::MemberCall call = Call(member, {QStringLiteral("上次"), 0});
    ASSERT_TRUE(call.status.ok()) << member;
    EXPECT_EQ(call.Result(), kNetworkTimeOut) << member;
    EXPECT_EQ(call.ErrMsg(), QStringLiteral("连接设备失败")) << member;
    EXPECT_EQ(silent.received().size() - before, one_connection) << member;
  }
  EXPECT_FALSE(adv->findChild<QGroupBox*>("GroupBox1")->isEnabled());
  EXPECT_FALSE(adv->findChild<QGroupBox*>("GroupBox2")->isEnabled());
  silent.Stop();
}

}  // namespace
}  // namespace qv::controls
