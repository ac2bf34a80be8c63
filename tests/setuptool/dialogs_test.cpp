// The setup tool's dialogs: the checks OK runs, in order, with the message of the first that
// fails, and the defaults a new dialog shows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "device_dialogs.h"
#include "input_checks.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::setuptool {
namespace {

// The dialog lists the models in this order. The default K20 is index 0, and the count of 10 is
// checked below, so changes here affect those checks.
const QStringList kModels = {"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91", "K68", "K64"};

// Presses OK; the message box shown, or "" when the dialog closed with OK.
QString PressOk(QDialog& dialog, sim::ScriptedUiServices& ui) {
  // The cases share one ui object, so messages from an earlier press must go first or they would
  // be taken for this one's.
  ui.ClearRecords();
  // Start from Rejected, so that an Accepted left over from an earlier press cannot hide a
  // refusal. This matters for the MAC test, which reuses one dialog for all its cases.
  dialog.setResult(QDialog::Rejected);
  dialog.accept();
  if (ui.records().empty()) {
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    return {};
  }
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "a refused OK keeps the dialog open";
  // Exactly one message is allowed: the checks have to stop at the first failure instead of
  // reporting each bad field in turn.
  EXPECT_EQ(ui.records().size(), 1u);
  EXPECT_EQ(ui.records().front().kind, "MessageBox");
  return ui.records().front().text;
}

TEST(ClockInfoDialog, DefaultsAndPanels) {
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  TFrmClockInfo dialog(ui, kModels);
  EXPECT_EQ(dialog.windowTitle(), "设备管理");
  EXPECT_EQ(dialog.model->currentText(), "K20");
  EXPECT_EQ(dialog.model->count(), 10);
  EXPECT_TRUE(dialog.tcp_udp->isChecked());
  EXPECT_EQ(dialog.port->text(), "4001");
  EXPECT_EQ(dialog.com_port->currentText(), "COM1");
  EXPECT_EQ(dialog.com_port->count(), 9);
  EXPECT_EQ(dialog.baud->currentText(), "9600");
  // The dialog is not shown in this test, so isVisible would be false for both panels. isHidden
  // reports the panel's own setting and works without a window on screen.
  EXPECT_FALSE(dialog.network_panel->isHidden());
  EXPECT_TRUE(dialog.serial_panel->isHidden());
  dialog.serial_line->click();
  EXPECT_TRUE(dialog.network_panel->isHidden());
  EXPECT_FALSE(dialog.serial_panel->isHidden());
  dialog.tcp_udp->click();
  EXPECT_FALSE(dialog.network_panel->isHidden());
  EXPECT_EQ(dialog.ok->text(), "确定(&O)");
  EXPECT_EQ(dialog.cancel->text(), "取消(&C)");
}

TEST(ClockInfoDialog, ChecksInOrder) {
  struct Case {
    const char* clock_id;
    int model;  // index, -1 = none chosen
    bool network;
    const char* ip;
    const char* port;
    int com;   // index
    int baud;  // index
    const char* message;  // "" = accepted
  };
  // The clock ID is read as hex, with spaces around it ignored, from 0 to ffff; 10000 is one too
  // many. The checks run in the order ID, model, then IP and port for a network entry or COM port
  // and baud rate for a serial one. Network ports run from 1 to 65535.
  const Case cases[] = {
      {"1", 0, true, "127.0.0.1", "4001", 0, 0, ""},
      {"0", 0, true, "127.0.0.1", "4001", 0, 0, ""},
      {" ffff ", 0, true, "127.0.0.1", "65535", 0, 0, ""},
      {"zz", 0, true, "127.0.0.1", "4001", 0, 0, "请输入正确的机号"},
      {"", 0, true, "127.0.0.1", "4001", 0, 0, "请输入正确的机号"},
      {"-1", 0, true, "127.0.0.1", "4001", 0, 0, "请输入正确的机号"},
      {"10000", 0, true, "127.0.0.1", "4001", 0, 0, "请输入正确的机号"},
      {"zz", -1, true, "", "0", 0, 0, "请输入正确的机号"},  // the first failing check speaks
      {"1", -1, true, "127.0.0.1", "4001", 0, 0, "请选择机型"},
      {"1", 0, true, "  ", "4001", 0, 0, "请输入IP地址"},
      {"1", 0, true, "127.0.0.1", "0", 0, 0, "请输入正确的网络端口"},
      {"1", 0, true, "127.0.0.1", "65536", 0, 0, "请输入正确的网络端口"},
      {"1", 0, true, "127.0.0.1", "x1", 0, 0, "请输入正确的网络端口"},
      {"1", 0, false, "", "0", 0, 0, ""},  // the network fields are not read for a serial entry
      {"1", 0, false, "", "", -1, 0, "请选择串口"},
      {"1", 0, false, "", "", 0, -1, "请选择波特率"},
  };
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  for (const Case& c : cases) {
    // A new dialog per case keeps one row's input from reaching the next.
    TFrmClockInfo dialog(ui, kModels);
    dialog.clock_id->setText(c.clock_id);
    // Index -1 clears a combo box's selection, which is how the rows stand for a choice not made.
    dialog.model->setCurrentIndex(c.model);
    dialog.SetNetwork(c.network);
    dialog.ip->setText(c.ip);
    dialog.port->setText(c.port);
    dialog.com_port->setCurrentIndex(c.com);
    dialog.baud->setCurrentIndex(c.baud);
    EXPECT_EQ(PressOk(dialog, *ui), QString(c.message)) << c.clock_id << " " << c.ip << " " << c.port;
  }
}

TEST(IpSetDialog, DefaultsAndEdition) {
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  TFrmIPSet dialog(ui);
  EXPECT_EQ(dialog.windowTitle(), "IP设置");
  EXPECT_EQ(dialog.ip->text(), "172.16.11.19");
  EXPECT_EQ(dialog.mask->text(), "255.255.0.0");
  EXPECT_EQ(dialog.gateway->text(), "172.16.11.254");
  EXPECT_EQ(dialog.mac->text(), "");
  EXPECT_EQ(dialog.port->text(), "4000");
  EXPECT_EQ(dialog.auto_ip->currentText(), "否");
  dialog.SetCustomerEdition(true);
  // The switch must work both ways: the customer edition locks the MAC field and leaving it
  // unlocks the field again.
  EXPECT_TRUE(dialog.mac->isReadOnly());
  dialog.SetCustomerEdition(false);
  EXPECT_FALSE(dialog.mac->isReadOnly());
}

TEST(IpSetDialog, ChecksInOrder) {
  struct Case {
    const char* ip;
    const char* mask;
    const char* gateway;
    const char* mac;
    const char* port;
    const char* message;
  };
  const char* ok_mac = "00-1a-2b-3c-4d-5e";
  // Checks run in the order IP, mask, gateway, MAC, port; the last row has all five wrong and must
  // report the IP. Addresses need four parts from 0 to 255, with outer spaces ignored. A MAC needs
  // six two-digit hex pairs joined by dashes in either case, so 001-a-2b-3c-4d-5e fails although
  // its length is right.
  const Case cases[] = {
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", ok_mac, "4001", ""},
      {" 0.0.0.0 ", "255.255.255.255", "1.2.3.4", " 00-1A-2B-3C-4D-FF ", "1", ""},
      {"192.168.1.256", "255.255.255.0", "192.168.1.1", ok_mac, "4001", "Ip地址格式错误"},
      {"192.168.1.-5", "255.255.255.0", "192.168.1.1", ok_mac, "4001", "Ip地址格式错误"},
      {"192.168.1.1.1", "255.255.255.0", "192.168.1.1", ok_mac, "4001", "Ip地址格式错误"},
      {"192.168..1", "255.255.255.0", "192.168.1.1", ok_mac, "4001", "Ip地址格式错误"},
      {"192.168.1.a", "255.255.255.0", "192.168.1.1", ok_mac, "4001", "Ip地址格式错误"},
      {"192.168.1.1", "255.255.0", "192.168.1.1", ok_mac, "4001", "子网掩码格式错误"},
      {"192.168.1.1", "255.255.255.0", "300.1.1.1", ok_mac, "4001", "网关地址格式错误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", "00-1a-2b-3c-4d", "4001", "mac地址格式有误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", "00-1a-2b-3c-4d-5g", "4001", "mac地址格式有误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", "00 1a 2b 3c 4d 5e", "4001", "mac地址格式有误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", "001-a-2b-3c-4d-5e", "4001", "mac地址格式有误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", ok_mac, "40x1", "网络端口有误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", ok_mac, "0", "网络端口有误"},
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", ok_mac, "65536", "网络端口有误"},
      {"1.1.1.256", "bad", "bad", "bad", "bad", "Ip地址格式错误"},
  };
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  for (const Case& c : cases) {
    TFrmIPSet dialog(ui);
    dialog.ip->setText(c.ip);
    dialog.mask->setText(c.mask);
    dialog.gateway->setText(c.gateway);
    dialog.mac->setText(c.mac);
    dialog.port->setText(c.port);
    // The comparison includes the message text, so a row also fails when the input is refused for
    // the wrong field.
    EXPECT_EQ(PressOk(dialog, *ui), QString(c.message)) << c.ip << " " << c.mac << " " << c.port;
  }
}

TEST(MacSetDialog, NewMacNeedsSixPairs) {
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  TFrmMacSet dialog(ui);
  EXPECT_EQ(dialog.windowTitle(), "MAC地址修改");
  EXPECT_TRUE(dialog.old_mac->isReadOnly());
  // A length check alone is not enough: the colon form and the one starting with zz both have the
  // right 17 characters and must still be refused.
  const std::pair<const char*, const char*> cases[] = {
      {"00-1a-2b-3c-4d-5e", ""},
      {"00-1A-2B-3C-4D-5E", ""},
      {"00-1a-2b-3c-4d-5", "mac地址格式有误"},
      {"00:1a:2b:3c:4d:5e", "mac地址格式有误"},  // 17 characters, yet no pairs separated by "-"
      {"zz-1a-2b-3c-4d-5e", "mac地址格式有误"},
      {"", "mac地址格式有误"},
  };
  // One dialog serves all the rows, including those after an accepted OK, so accepting must leave
  // it usable for another press.
  for (const auto& [mac, message] : cases) {
    dialog.new_mac->setText(mac);
    EXPECT_EQ(PressOk(dialog, *ui), QString(message)) << mac;
  }
}

TEST(TypedNumbers, ReadWithDefaults) {
  EXPECT_EQ(ParseClockIdHex("a"), 10);
  EXPECT_EQ(ParseClockIdHex("000A"), 10);
  // The 0x prefix must be refused. QString's own base-16 conversion accepts it, so replacing the
  // parser with a bare toInt call would break this.
  EXPECT_EQ(ParseClockIdHex("0x1"), std::nullopt);
  EXPECT_EQ(NumberOr("4002", 4001), 4002);
  // Text that is no number gives the fallback instead of an error, so the caller cannot tell it
  // from a typed 4001.
  EXPECT_EQ(NumberOr("port", 4001), 4001);
  // The dialogs refuse a MAC separated by spaces, so text in that form has to pass through here
  // before it can satisfy their check.
  EXPECT_EQ(MacWithDashes("00 1a 2b 3c 4d 5e"), "00-1a-2b-3c-4d-5e");
}

}  // namespace
}  // namespace qv::setuptool
