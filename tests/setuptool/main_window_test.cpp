// The setup tool's main window on the fake device API and scripted UI services: the search into
// the device list, add, edit and delete, the ticked entries the operations act on, the connection
// test, the status line, conf.ini, the IP setting and the MAC change.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "device_dialogs.h"
#include "editions.h"
#include "fake_device_api.h"
#include "lan_devices.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "window_test_support.h"

namespace qv::setuptool {
namespace {

using testing::FakeDeviceApi;
using Calls = std::vector<std::string>;

// Members are destroyed in reverse order, so the window goes first, while the UI services, the
// device table and the folder it was built on still exist. Keep window_ last when adding members.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
  }

  QTreeWidget& list() { return *window_->lvDevList; }
  // The cast is unchecked: it holds only as long as the window puts nothing but DeviceItem objects
  // at the top level of the list.
  DeviceItem& item(int i) { return *static_cast<DeviceItem*>(list().topLevelItem(i)); }
  QStringList Row(int i) {
    QStringList row;
    for (int c = 0; c < kColCount; ++c) row << list().topLevelItem(i)->text(c);
    return row;
  }
  void Tick(int i) { list().topLevelItem(i)->setCheckState(kColClockId, Qt::Checked); }
  QString Status() const { return window_->status_panel->text(); }
  // Adds an entry through the device dialog, filled by `fill`.
  void Add(std::function<void(TFrmClockInfo&)> fill) {
    // The answer has to be queued before AddDevice, which opens the dialog and waits for it. The
    // cast to a reference throws if another kind of dialog turns up, and result() is returned
    // rather than a fixed code, so that the window sees what accept() left there.
    ui_->Answer(sim::UiAnswer::Dialog([fill](QDialog& d) {
      auto& dialog = dynamic_cast<TFrmClockInfo&>(d);
      fill(dialog);
      dialog.accept();
      return dialog.result();
    }));
    window_->AddDevice();
  }
  void AddNetwork(const QString& id, const QString& ip, const QString& port) {
    // The texts are captured by value because the lambda is stored in the queued answer. The id is
    // typed as hexadecimal: "a" becomes clock id 10.
    Add([=](TFrmClockInfo& d) {
      d.clock_id->setText(id);
      d.ip->setText(ip);
      d.port->setText(port);
    });
  }

  QTemporaryDir dir_;
  FakeDeviceApi fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  std::unique_ptr<TFrmClockMain> window_;
};

TEST_F(MainWindowTest, SearchFillsTheListFromTheRecords) {
  fake_.outs.search = test::SearchBuffer({test::kFrontDoor, test::kCanteen});
  fake_.outs.search_count = 2;
  ui_->ClearRecords();
  window_->SearchDevices();

  ASSERT_EQ(list().topLevelItemCount(), 2);
  // The id column keeps two digits for a small id, "0a" for 10, while an entry typed in the dialog
  // keeps its text as typed, "a". The model column shows the record's code 63 here, not a model
  // name.
  EXPECT_EQ(Row(0), QStringList({"0a", "127.0.0.5", "00-1A-2B-3C-4D-5E", "5000", "63", "TCP/UDP", "0123456789ABCDEF"}));
  EXPECT_EQ(Row(1), QStringList({"1234", "127.0.0.6", "00-1A-2B-3C-4D-5F", "4001", "20", "TCP/UDP", "QV7"}));
  const TClockInfo& a = item(0).info;
  EXPECT_EQ(a.clock_id, 10);
  EXPECT_EQ(a.ip, "127.0.0.5");
  EXPECT_EQ(a.mask, "255.0.0.0");
  EXPECT_EQ(a.gateway, "127.0.0.1");
  EXPECT_EQ(a.net_port, 5000);
  EXPECT_EQ(a.model_code, 63);
  EXPECT_EQ(a.mac, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(a.serial, "0123456789ABCDEF") << "a 16-character serial fills its field; the model code after it stays out";
  EXPECT_EQ(a.comm_style, kStyleNetwork);
  EXPECT_EQ(a.handle, 0);
  EXPECT_EQ(item(1).info.clock_id, 0x1234);
  EXPECT_EQ(list().topLevelItem(0)->checkState(kColClockId), Qt::Unchecked);
  EXPECT_EQ(Status(), "搜索到TCP/UDP设备2台");
  // The beep of the status line lies between busy on and busy off, so the result is announced
  // while the window is still marked busy.
  EXPECT_EQ(ui_->RecordTexts(), QStringList({"Busy: : on", "Beep: 2500: 150", "Busy: : off"}));
  EXPECT_EQ(fake_.calls(), Calls({"SearchLanDevice(&, &)"}));
}

TEST_F(MainWindowTest, SearchOutcomes) {
  struct Case {
    const char* name;
    int32_t result;
    int32_t count;
    int items;
    const char* status;
  };
  const Case cases[] = {
      {"nothing found", 1, 0, 0, "搜索到TCP/UDP设备0台"},
      {"failed search shows nothing", 0, 2, 0, "before"},
      {"a count below 0 reads no record", 1, -1, 0, "搜索到TCP/UDP设备0台"},
      {"a count above the buffer's 256 records reads 256", 1, 300, 256, "搜索到TCP/UDP设备256台"},
  };
  for (const Case& c : cases) {
    AddNetwork("1", "127.0.0.1", "4001");  // a search clears the list first
    window_->ShowStatus("before", 2);
    fake_.outs.search = test::SearchBuffer({test::kFrontDoor, test::kCanteen});
    // The buffer is given two records in each case, so the count alone decides how many rows
    // appear: 300 is cut to 256 and makes 256 rows, and -1 makes none. The failed search has a
    // count of 2 and still shows nothing, with the earlier entry gone and the status line left at
    // "before".
    fake_.outs.search_count = c.count;
    fake_.Return("SearchLanDevice", {c.result});
    window_->SearchDevices();
    EXPECT_EQ(list().topLevelItemCount(), c.items) << c.name;
    EXPECT_EQ(Status(), c.status) << c.name;
    EXPECT_EQ(ui_->busy_depth(), 0) << c.name;
    EXPECT_TRUE(list().updatesEnabled()) << c.name;
  }
}

TEST_F(MainWindowTest, AddEditAndDeleteEntries) {
  // A network entry with the dialog's defaults but an IP.
  AddNetwork("a", "127.0.0.9", "4001");
  ASSERT_EQ(list().topLevelItemCount(), 1);
  EXPECT_EQ(Row(0), QStringList({"a", "127.0.0.9", "", "4001", "K20", "TCP/UDP", ""}));
  EXPECT_EQ(item(0).info.clock_id, 10);
  EXPECT_EQ(item(0).info.comm_style, kStyleNetwork);
  EXPECT_EQ(item(0).info.net_port, 4001);
  EXPECT_EQ(item(0).info.model_number, ModelNumber("K20"));

  // A serial entry on COM3 at 38400 with model K57.
  Add([](TFrmClockInfo& d) {
    d.clock_id->setText("1F");
    d.SetNetwork(false);
    // Indexes count from 0: the third port is COM3, the third rate 38400 and the third model K57.
    // The entry keeps the real values (3, 38400, 57), not the indexes.
    d.com_port->setCurrentIndex(2);
    d.baud->setCurrentIndex(2);
    d.model->setCurrentIndex(2);
  });
  ASSERT_EQ(list().topLevelItemCount(), 2);
  EXPECT_EQ(Row(1), QStringList({"1F", "COM3", "", "38400", "K57", "232/485", ""}));
  const TClockInfo& s = item(1).info;
  EXPECT_EQ(s.clock_id, 0x1F);
  EXPECT_EQ(s.comm_style, kStyleSerial);
  EXPECT_EQ(s.com_port, 3);
  EXPECT_EQ(s.baud_rate, 38400);
  EXPECT_EQ(s.model_number, 57);

  // A serial entry with the dialog's defaults: COM1, 9600, K20.
  Add([](TFrmClockInfo& d) {
    d.clock_id->setText("2");
    d.SetNetwork(false);
  });
  ASSERT_EQ(list().topLevelItemCount(), 3);
  EXPECT_EQ(Row(2), QStringList({"2", "COM1", "", "9600", "K20", "232/485", ""}));
  EXPECT_EQ(item(2).info.com_port, 1);
  EXPECT_EQ(item(2).info.baud_rate, 9600);
  EXPECT_EQ(item(2).info.model_number, ModelNumber("K20"));
  // Deleting a tree item also takes it out of its list, so the rows are back to two, which the
  // checks after the cancelled dialog and the edit rely on.
  delete list().topLevelItem(2);

  // A cancelled dialog adds nothing.
  ui_->Answer(sim::UiAnswer::Cancel());
  window_->AddDevice();
  EXPECT_EQ(list().topLevelItemCount(), 2);

  // Edit the serial entry: the dialog opens with its values; it becomes a network entry.
  Tick(1);
  // The lambda captures these by reference, which works because EditDevice runs the dialog before
  // it returns. They are read before SetNetwork and the new texts change the dialog, so they show
  // what the entry filled in. The checks come after the call for the same reason.
  QString seen_title, seen_com, seen_baud, seen_model;
  bool seen_serial = false;
  ui_->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmClockInfo&>(d);
    seen_title = dialog.windowTitle();
    seen_serial = !dialog.IsNetwork();
    seen_com = dialog.com_port->currentText();
    seen_baud = dialog.baud->currentText();
    seen_model = dialog.model->currentText();
    dialog.SetNetwork(true);
    dialog.ip->setText("127.0.0.7");
    dialog.port->setText("4002");
    dialog.accept();
    return dialog.result();
  }));
  window_->EditDevice();
  EXPECT_EQ(seen_title, "修改设备");
  EXPECT_TRUE(seen_serial);
  EXPECT_EQ(seen_com, "COM3");
  EXPECT_EQ(seen_baud, "38400");
  EXPECT_EQ(seen_model, "K57");
  // The id and the model were not touched in the dialog and come through the edit unchanged,
  // although the entry went from serial to network. The address and port columns now show network
  // values in place of COM3 and 38400.
  EXPECT_EQ(Row(1), QStringList({"1F", "127.0.0.7", "", "4002", "K57", "TCP/UDP", ""}));
  EXPECT_EQ(item(1).info.comm_style, kStyleNetwork);
  EXPECT_EQ(item(1).info.ip, "127.0.0.7");
  EXPECT_EQ(item(1).info.net_port, 4002);

  // Delete the ticked entry.
  window_->DeleteDevice();
  ASSERT_EQ(list().topLevelItemCount(), 1);
  EXPECT_EQ(list().topLevelItem(0)->text(kColClockId), "a");
  EXPECT_TRUE(fake_.calls().empty()) << "the list lives in the window only";
}

TEST_F(MainWindowTest, OperationsWithoutATickedEntryOnlyAskForOne) {
  AddNetwork("1", "127.0.0.1", "4001");
  using Operation = void (TFrmClockMain::*)();
  for (Operation op : {&TFrmClockMain::EditDevice, &TFrmClockMain::DeleteDevice, &TFrmClockMain::TestConnection,
                       &TFrmClockMain::SetDeviceIp, &TFrmClockMain::ChangeMac}) {
    // "before" is set anew for each operation; otherwise the prompt left by the previous one would
    // satisfy the status check even if this operation showed nothing.
    window_->ShowStatus("before", 0);
    ui_->ClearRecords();
    (window_.get()->*op)();
    EXPECT_EQ(Status(), "请选择设备！");
    EXPECT_TRUE(ui_->records().empty()) << ui_->RecordTexts().join("; ").toStdString();  // kind 2: no beep
  }
  EXPECT_EQ(list().topLevelItemCount(), 1);
  EXPECT_TRUE(fake_.calls().empty());
}

TEST_F(MainWindowTest, TwoTickedEntries) {
  AddNetwork("a", "127.0.0.1", "4001");
  AddNetwork("b", "127.0.0.2", "4002");
  AddNetwork("c", "127.0.0.3", "4003");
  Tick(1);
  Tick(2);

  // Single-device operations act on the first ticked entry: edit its port, and the next
  // connection uses the new one.
  ui_->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmClockInfo&>(d);
    EXPECT_EQ(dialog.clock_id->text(), "b");
    dialog.port->setText("4100");
    dialog.accept();
    return dialog.result();
  }));
  window_->EditDevice();
  EXPECT_EQ(Row(1)[kColPort], "4100");
  EXPECT_EQ(Row(2)[kColPort], "4003");

  // The connection test walks both; the clock id opened is the caption read as hexadecimal.
  ui_->ClearRecords();
  window_->TestConnection();
  EXPECT_EQ(fake_.CallsTo("OpenClientSocket"),
            Calls({"OpenClientSocket(\"127.0.0.2\", 4100)", "OpenClientSocket(\"127.0.0.3\", 4003)"}));
  // Captions "b" and "c" are opened as 11 and 12, and the status text shows the same ids as two
  // hexadecimal digits, "0b" and "0c". Each device is closed before the test ends, so both handles
  // are 0 again below.
  EXPECT_EQ(fake_.CallsTo("CallClock"), Calls({"CallClock(7, 11)", "CallClock(7, 12)"}));
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 2u);
  EXPECT_EQ(Status(), "连接设备[0c]成功！");
  EXPECT_EQ(ui_->RecordTexts(),
            QStringList({"Busy: : on", "Beep: 2500: 150", "Beep: 2500: 150", "Busy: : off"}));
  EXPECT_EQ(item(1).info.handle, 0);
  EXPECT_EQ(item(2).info.handle, 0);

  // The first fails: the test stops there.
  fake_.ClearCalls();
  ui_->ClearRecords();
  // One scripted 0 fails the first open. The log then holds that single call: nothing is left to
  // close, and the second ticked entry is not tried.
  fake_.Return("OpenClientSocket", {0});
  window_->TestConnection();
  EXPECT_EQ(fake_.calls(), Calls({"OpenClientSocket(\"127.0.0.2\", 4100)"}));
  EXPECT_EQ(Status(), "连接设备[0b]失败！");
  EXPECT_EQ(ui_->RecordTexts(), QStringList({"Busy: : on", "Beep: 2500: 450", "Busy: : off"}));

  // The second fails after the first passed.
  fake_.ClearCalls();
  // The first device takes the 1 and passes, the second takes the 0 and fails. Both sockets open
  // with the standing result, hence two closes of the same handle 7, one for each device.
  fake_.Return("CallClock", {1, 0});
  window_->TestConnection();
  EXPECT_EQ(fake_.CallsTo("OpenClientSocket").size(), 2u);
  EXPECT_EQ(Status(), "连接设备[0c]失败！");
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle"), Calls({"ClosePortHandle(7)", "ClosePortHandle(7)"}))
      << "the passed link and the one that did not answer are both closed";
}

TEST_F(MainWindowTest, StatusKinds) {
  struct Case {
    int kind;
    QColor text;
    QStringList beeps;
  };
  // Kind 0 is green with a beep of 150, kind 1 red with a longer one of 450, and kind 2 red and
  // silent. The grey background is shared by the three.
  const Case cases[] = {
      {0, QColor(0x00, 0x80, 0x00), {"Beep: 2500: 150"}},
      {1, QColor(0xFF, 0x00, 0x00), {"Beep: 2500: 450"}},
      {2, QColor(0xFF, 0x00, 0x00), {}},
  };
  for (const Case& c : cases) {
    ui_->ClearRecords();
    window_->ShowStatus(QStringLiteral("状态%1").arg(c.kind), c.kind);
    EXPECT_EQ(Status(), QStringLiteral("状态%1").arg(c.kind));
    EXPECT_EQ(window_->status_panel->palette().color(QPalette::WindowText), c.text) << c.kind;
    EXPECT_EQ(window_->status_panel->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(ui_->RecordTexts(), c.beeps) << c.kind;
  }
}

TEST_F(MainWindowTest, FirmwarePathKeptInConfIni) {
  const std::string conf = (dir_.path() + "/conf.ini").toStdString();
  // GBK on disk, beside a section of another program.
  {
    // The inner block closes the stream, so the bytes are on disk before the window below reads
    // them. The path is read when a window is constructed, which is why the one from SetUp has to
    // be replaced.
    std::ofstream out(conf, std::ios::binary);
    out << "[OTHER]\r\nKey=1\r\n[CLOCK]\r\nUPDATEFILE=D:\\\xB9\xCC\xBC\xFE\\k20.dwn\r\n";
  }
  window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
  EXPECT_EQ(window_->firmware_path->text(), "D:\\固件\\k20.dwn");
  window_->firmware_path->setText("E:\\新\\k21.dwn");
  window_->close();
  std::ifstream in(conf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The whole file is compared, so the save has to leave the other section, the order and the CR
  // LF ends as they were and change just the value, again written as GBK.
  EXPECT_EQ(text, "[OTHER]\r\nKey=1\r\n[CLOCK]\r\nUPDATEFILE=E:\\\xD0\xC2\\k21.dwn\r\n");

  // An empty path is not written; a missing file starts the edit empty.
  QDir(dir_.path()).remove("conf.ini");
  window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
  EXPECT_EQ(window_->firmware_path->text(), "");
  window_->close();
  EXPECT_FALSE(QFile::exists(dir_.path() + "/conf.ini"));
}

TEST_F(MainWindowTest, WindowCreation) {
  EXPECT_EQ(window_->windowTitle(), "新K20设置工具 - 客户版");
  EXPECT_TRUE(window_->customer_edition());
  const QTabWidget& pages = *window_->pages;
  QStringList visible;
  // A hidden page still counts in count() and keeps its index, so the loop has to ask for each
  // tab's visibility.
  for (int i = 0; i < pages.count(); ++i)
    if (pages.isTabVisible(i)) visible << pages.tabText(i);
  EXPECT_EQ(visible, QStringList({"设备联机", "设备升级", "补采记录"}));
  EXPECT_EQ(pages.currentIndex(), 0);
  // isHidden() reports that a widget was hidden explicitly and does not depend on its window being
  // on screen, as isVisible() would for a child widget.
  EXPECT_TRUE(window_->clear_records_button->isHidden());
  EXPECT_TRUE(window_->clear_lists_button->isHidden());
  EXPECT_FALSE(window_->menu_mac->isVisible());
  EXPECT_EQ(window_->init_button->isHidden(), !kEdition.init_button);
  EXPECT_EQ(window_->type_group->isHidden(), !kEdition.type_group);
  EXPECT_EQ(window_->status_edit->isHidden(), !kEdition.status_switch);
  // The record page's dates: the first of the current month to today.
  EXPECT_EQ(window_->record_start->date(), QDate(2024, 1, 1));
  EXPECT_EQ(window_->record_end->date(), ui_->Now().date());
  QStringList headers;
  for (int c = 0; c < kColCount; ++c) headers << list().headerItem()->text(c);
  EXPECT_EQ(headers, QStringList({"机号", "IP地址/串口", "MAC地址", "端口/波特率", "机型", "通讯方式", "搜机序列号"}));
  QStringList menu;
  // actions() lists hidden actions too, so this checks the menu's texts and order, not what the
  // customer edition lets the user see.
  for (const QAction* a : window_->list_menu->actions()) menu << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(menu, QStringList({"连接测试", "删除", "修改", "-", "IP设置", "Mac修改"}));
}

// Fills the IP dialog from what `read` gives and presses OK, or records it and cancels.
struct IpDialogSeen {
  QString ip, mask, gateway, mac, port, auto_ip;
  bool mac_read_only = false;
};

sim::UiAnswer IpDialog(IpDialogSeen& seen, std::function<void(TFrmIPSet&)> change) {
  return sim::UiAnswer::Dialog([&seen, change](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmIPSet&>(d);
    // The values go in by position and have to follow the order of the members of IpDialogSeen:
    // five of the six texts come from edits that look alike, and a swap would still compile.
    // `seen` is held by reference and must outlive the answer; `change` is copied.
    seen = {dialog.ip->text(), dialog.mask->text(), dialog.gateway->text(), dialog.mac->text(),
            dialog.port->text(), dialog.auto_ip->currentText(), dialog.mac->isReadOnly()};
    // Without the cast the lambda would return an enum here and an int below, and its return type
    // could not be deduced.
    if (!change) return static_cast<int>(QDialog::Rejected);
    change(dialog);
    dialog.accept();
    return dialog.result();
  });
}

TEST_F(MainWindowTest, IpSettingFillsTheDialogFromTheDeviceOrTheEntry) {
  // The entry comes from a search because the search also fills its mask, gateway and MAC, the
  // values the dialog falls back on later in the test.
  fake_.outs.search = test::SearchBuffer({test::kFrontDoor});
  fake_.outs.search_count = 1;
  window_->SearchDevices();
  Tick(0);

  // Read from the device: its MAC's blanks become "-", the port is the second one.
  IpDialogSeen seen;
  ui_->Answer(IpDialog(seen, nullptr));
  fake_.ClearCalls();
  window_->SetDeviceIp();
  EXPECT_EQ(seen.ip, "192.168.1.100");
  EXPECT_EQ(seen.mask, "255.255.255.0");
  EXPECT_EQ(seen.gateway, "192.168.1.1");
  EXPECT_EQ(seen.mac, "00-1A-2B-3C-4D-5E");
  // Three different ports tell the sources apart: 4000 is the device's first, 4001 its second, and
  // 5000 the one in the entry, which shows up in the fallback cases below.
  EXPECT_EQ(seen.port, "4001");
  EXPECT_EQ(seen.auto_ip, "否");
  EXPECT_TRUE(seen.mac_read_only) << "the customer edition";
  EXPECT_EQ(fake_.calls(), Calls({"OpenClientSocket(\"127.0.0.5\", 5000)", "SelectCommStyle(2)", "CallClock(7, 10)",
                                  "ReadClockTime(7, &)", "ReadLanIPAndMac_4G(7, &, &, &, &, &, &, &)",
                                  "UnCallClock(7)", "ClosePortHandle(7)"}));
  EXPECT_EQ(item(0).info.handle, 0);

  // The read fails: the entry's values; the device cannot be reached at all: the same.
  for (bool reached : {true, false}) {
    // The exports report failure in opposite ways: the read fails with a code such as 7, the open
    // with 0. In either case the dialog still opens, so an answer is queued for both passes.
    if (reached) fake_.Return("ReadLanIPAndMac_4G", {7});
    else fake_.Return("OpenClientSocket", {0});
    ui_->Answer(IpDialog(seen, nullptr));
    window_->SetDeviceIp();
    EXPECT_EQ(seen.ip, "127.0.0.5") << reached;
    EXPECT_EQ(seen.mask, "255.0.0.0");
    EXPECT_EQ(seen.gateway, "127.0.0.1");
    EXPECT_EQ(seen.mac, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(seen.port, "5000");
  }
  EXPECT_EQ(ui_->busy_depth(), 0);
  EXPECT_TRUE(fake_.CallsTo("SetK20StaticIP").empty()) << "a cancelled dialog sends nothing";
}

TEST_F(MainWindowTest, IpSettingSendsByBroadcast) {
  fake_.outs.search = test::SearchBuffer({test::kFrontDoor});
  fake_.outs.search_count = 1;
  window_->SearchDevices();
  Tick(0);
  IpDialogSeen seen;
  auto change = [](TFrmIPSet& d) {
    d.ip->setText("127.0.0.8");
    d.port->setText("4321");
  };

  // Refused: nothing of the entry changes.
  fake_.Return("SetK20StaticIP", {2});
  ui_->Answer(IpDialog(seen, change));
  fake_.ClearCalls();
  window_->SetDeviceIp();
  // The first argument is 0 and not the open handle 7: the setting goes out without the link, with
  // clock id 10 naming the device. The mask and gateway are those read from it, and the one port
  // of the dialog is sent twice.
  EXPECT_EQ(fake_.CallsTo("SetK20StaticIP"),
            Calls({"SetK20StaticIP(0, 10, \"127.0.0.8\", \"255.255.255.0\", \"192.168.1.1\", 4321, 4321, 0, "
                   "\"00-1A-2B-3C-4D-5E\")"}));
  EXPECT_EQ(Status(), "设置IP失败！");
  EXPECT_EQ(item(0).info.ip, "127.0.0.5");

  ui_->Answer(IpDialog(seen, change));
  window_->SetDeviceIp();
  EXPECT_EQ(Status(), "设置IP成功！");
  EXPECT_EQ(Row(0), QStringList({"0a", "127.0.0.8", "00-1A-2B-3C-4D-5E", "4321", "63", "TCP/UDP", "0123456789ABCDEF"}));
  const TClockInfo& info = item(0).info;
  EXPECT_EQ(info.ip, "127.0.0.8");
  EXPECT_EQ(info.net_port, 4321);
  EXPECT_EQ(info.mask, "255.255.255.0");
  EXPECT_EQ(info.gateway, "192.168.1.1");
  EXPECT_EQ(info.mac, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(ui_->busy_depth(), 0);

  // The internal edition: the MAC can be edited and is sent; the texts go as the checks read them.
  window_->SetCustomerEdition(false);
  ui_->Answer(IpDialog(seen, [](TFrmIPSet& d) {
    d.mac->setText(" 00-1a-2b-3c-4d-70 ");
    d.gateway->setText(" 192.168.1.2");
  }));
  fake_.ClearCalls();
  window_->SetDeviceIp();
  EXPECT_FALSE(seen.mac_read_only);
  EXPECT_EQ(fake_.CallsTo("SetK20StaticIP"),
            Calls({"SetK20StaticIP(0, 10, \"192.168.1.100\", \"255.255.255.0\", \"192.168.1.2\", 4001, 4001, 0, "
                   "\"00-1a-2b-3c-4d-70\")"}));
  EXPECT_EQ(Row(0)[kColMac], "00-1a-2b-3c-4d-70");
  EXPECT_EQ(item(0).info.mac, "00-1a-2b-3c-4d-70");
}

TEST_F(MainWindowTest, SerialEntriesHaveNoNetworkSettings) {
  Add([](TFrmClockInfo& d) {
    d.clock_id->setText("1");
    d.SetNetwork(false);
  });
  Tick(0);
  ui_->ClearRecords();
  // The entry is ticked, so the prompt to select a device is not what stops these two. They have
  // to return on the serial style before opening a link, a dialog or the busy state.
  window_->SetDeviceIp();
  window_->ChangeMac();
  EXPECT_TRUE(fake_.calls().empty());
  EXPECT_TRUE(ui_->records().empty());
}

TEST_F(MainWindowTest, MacChange) {
  fake_.outs.search = test::SearchBuffer({test::kFrontDoor});
  fake_.outs.search_count = 1;
  window_->SearchDevices();
  Tick(0);
  const Calls open = {"OpenClientSocket(\"127.0.0.5\", 5000)", "SelectCommStyle(2)", "CallClock(7, 10)",
                      "ReadClockTime(7, &)", "ReadLanIPAndMac_4G(7, &, &, &, &, &, &, &)"};
  const Calls close = {"UnCallClock(7)", "ClosePortHandle(7)"};
  // The capture by value copies the pointer, not the text, so the string behind `old_seen` has to
  // live until the dialog has run. Both edits are read before the new value goes in, which shows
  // that the new one starts as a copy of the old.
  auto mac_dialog = [](const QString& new_mac, QString* old_seen) {
    return sim::UiAnswer::Dialog([=](QDialog& d) {
      auto& dialog = dynamic_cast<TFrmMacSet&>(d);
      *old_seen = dialog.old_mac->text() + "|" + dialog.new_mac->text();
      dialog.new_mac->setText(new_mac);
      dialog.accept();
      return dialog.result();
    });
  };

  // The same value: nothing is sent, the link is closed.
  QString seen;
  window_->ShowStatus("before", 2);
  ui_->Answer(mac_dialog("00-1A-2B-3C-4D-5E", &seen));
  fake_.ClearCalls();
  window_->ChangeMac();
  EXPECT_EQ(seen, "00-1A-2B-3C-4D-5E|00-1A-2B-3C-4D-5E");
  // Open and close follow each other with nothing between them: the dialog was accepted, yet an
  // unchanged MAC sends no setting and leaves the status line alone.
  Calls expected = open;
  expected.insert(expected.end(), close.begin(), close.end());
  EXPECT_EQ(fake_.calls(), expected);
  EXPECT_EQ(Status(), "before");

  // A new value: sent over the open link with the read settings and the first port twice.
  ui_->Answer(mac_dialog("00-1a-2b-3c-4d-60", &seen));
  fake_.ClearCalls();
  window_->ChangeMac();
  expected = open;
  // Here the first argument is the open handle 7, so the setting must come before the close. The
  // port is 4000, the device's first, where the IP setting sends the 4001 shown in its dialog.
  expected.push_back("SetK20StaticIP(7, 10, \"192.168.1.100\", \"255.255.255.0\", \"192.168.1.1\", 4000, 4000, 0, "
                     "\"00-1a-2b-3c-4d-60\")");
  expected.insert(expected.end(), close.begin(), close.end());
  EXPECT_EQ(fake_.calls(), expected);
  EXPECT_EQ(Status(), "MAC地址设置成功！");
  EXPECT_EQ(Row(0)[kColMac], "00-1a-2b-3c-4d-60");
  EXPECT_EQ(item(0).info.mac, "00-1a-2b-3c-4d-60");
  EXPECT_EQ(item(0).info.handle, 0);

  // Refused by the device; the MAC cannot be read; the device cannot be reached.
  struct Failure {
    void (*script)(FakeDeviceApi&);
    bool dialog;
    const char* status;
    // A link that opened is closed once whatever fails after it, even when the clock gives no
    // time; a socket that did not open leaves nothing to close, hence 0.
    size_t closes;
  };
  const Failure failures[] = {
      {[](FakeDeviceApi& f) { f.Return("SetK20StaticIP", {3}); }, true, "MAC地址设置失败！", 1},
      {[](FakeDeviceApi& f) { f.Return("ReadLanIPAndMac_4G", {1}); }, false, "无法读取MAC地址", 1},
      {[](FakeDeviceApi& f) { f.Return("ReadClockTime", {0}); }, false, "连接失败！", 1},
      {[](FakeDeviceApi& f) { f.Return("OpenClientSocket", {0}); }, false, "连接失败！", 0},
  };
  for (const Failure& f : failures) {
    f.script(fake_);
    // An answer is queued only where the dialog is reached. One too many would be taken by the
    // next dialog and would break the count of pending answers at the end.
    if (f.dialog) ui_->Answer(mac_dialog("00-1a-2b-3c-4d-61", &seen));
    fake_.ClearCalls();
    window_->ChangeMac();
    EXPECT_EQ(Status(), f.status);
    EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), f.closes) << f.status;
    EXPECT_EQ(item(0).info.handle, 0) << f.status;
    // The MAC ends in 60 from the change that succeeded above; 61 is the one the refused case
    // tried to set and must not reach the entry.
    EXPECT_EQ(item(0).info.mac, "00-1a-2b-3c-4d-60") << f.status;
  }
  EXPECT_EQ(ui_->pending_answers(), 0u);
}

}  // namespace
}  // namespace qv::setuptool
