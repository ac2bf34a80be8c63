// End to end: the main window on the real device API library, bound as the program binds it, and
// the simulated clock as its own program on loopback UDP. The LAN search (broadcast to
// 127.255.255.255) finds the clock; the entry is pointed at the simulator's port, the IP setting
// reads the clock's network settings over the link and moves it to loopback by broadcast; a new
// search finds it there and the connection test passes on it. The clock also takes a firmware
// upgrade (its firmware's guard pattern given to both sides) and has its memory dumped, each on
// the window's worker and shown in its page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/verify.h"

#include "device_api_binding.h"
#include "device_dialogs.h"
#include "editions.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "window_test_support.h"
#include "workers.h"

namespace qv::setuptool {
namespace {

constexpr char kGuard[] = "3C5AA50FF0C3";

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The simulator serves until its input closes; port 0 for both of its ports picks free ones.
    // Its firmware takes the guard pattern below before upgrade mode; memory area 4 holds byte
    // i = i * 7 + i / 256.
    sim_.start(QStringLiteral(QV_SIM),
               {"aeproto-udp", "0", "0", "--upgrade-guard", kGuard, "--memory-pattern", "4"});
    ASSERT_TRUE(sim_.waitForStarted());
    ASSERT_TRUE(sim_.waitForReadyRead(10000));
    // "udp ADDRESS PORT broadcast ADDRESS PORT"
    const QStringList where = QString::fromLatin1(sim_.readLine()).trimmed().split(' ');
    ASSERT_EQ(where.size(), 6);
    ASSERT_EQ(where[0], "udp");
    ASSERT_EQ(where[3], "broadcast");
    ASSERT_EQ(where[4], "127.255.255.255");
    port_ = where[2].toInt();
    setenv("QV_SETTINGS_DIR", dir_.path().toUtf8().constData(), 1);
    setenv("QV_TRANSPORT_BROADCASTADDRESS", "127.255.255.255", 1);
    setenv("QV_TRANSPORT_BROADCASTPORT", where[5].toUtf8().constData(), 1);
    QString error;
    binding_ = DeviceApiBinding::Bind(QV_DEVICE_API, kEdition.export_count, &error);
    ASSERT_TRUE(binding_) << error.toStdString();
    window_ = std::make_unique<TFrmClockMain>(binding_->api(), ui_, dir_.path().toStdString());
  }
  void TearDown() override {
    window_.reset();
    sim_.closeWriteChannel();
    if (!sim_.waitForFinished(5000)) sim_.kill();
  }

  // An entry for the simulated clock on loopback, ticked.
  DeviceItem* AddSimulatedClock() {
    auto* item = new DeviceItem(window_->lvDevList);
    item->setCheckState(kColClockId, Qt::Checked);
    item->setText(kColClockId, "01");
    item->setText(kColAddress, "127.0.0.1");
    item->setText(kColPort, QString::number(port_));
    item->info.clock_id = 1;
    item->info.comm_style = kStyleNetwork;
    item->info.ip = "127.0.0.1";
    item->info.net_port = port_;
    return item;
  }

  QStringList Row(int i) const {
    QStringList row;
    for (int c = 0; c < kColCount; ++c) row << window_->lvDevList->topLevelItem(i)->text(c);
    return row;
  }

  QTemporaryDir dir_;
  QProcess sim_;
  int port_ = 0;
  std::optional<DeviceApiBinding> binding_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  std::unique_ptr<TFrmClockMain> window_;
};

TEST_F(EndToEnd, SearchSetIpAndConnectionTestOnTheSimulatedClock) {
  QTreeWidget& list = *window_->lvDevList;
  window_->SearchDevices();
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(window_->status_panel->text(), "搜索到TCP/UDP设备1台");
  // The clock's stored network record: 192.168.1.100, port 5000.
  EXPECT_EQ(Row(0).mid(0, 6), QStringList({"01", "192.168.1.100", "00-1A-2B-3C-4D-5E", "5000", "63", "TCP/UDP"}));
  EXPECT_EQ(Row(0)[kColSerial].size(), 16);

  // Point the entry at the simulator on loopback.
  list.topLevelItem(0)->setCheckState(kColClockId, Qt::Checked);
  ui_->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmClockInfo&>(d);
    dialog.ip->setText("127.0.0.1");
    dialog.port->setText(QString::number(port_));
    dialog.model->setCurrentIndex(dialog.model->findText("K63"));
    dialog.accept();
    return dialog.result();
  }));
  window_->EditDevice();

  // The IP dialog shows what the clock reports over the link; OK moves it to loopback.
  QString seen;
  ui_->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmIPSet&>(d);
    seen = QStringList({dialog.ip->text(), dialog.mask->text(), dialog.gateway->text(), dialog.mac->text(),
                        dialog.port->text()})
               .join(' ');
    dialog.ip->setText("127.0.0.1");
    dialog.mask->setText("255.0.0.0");
    dialog.gateway->setText("127.0.0.1");
    dialog.port->setText(QString::number(port_));
    dialog.accept();
    return dialog.result();
  }));
  window_->SetDeviceIp();
  EXPECT_EQ(seen, "192.168.1.100 255.255.255.0 192.168.1.1 00-1a-2b-3c-4d-5e 2000");
  EXPECT_EQ(window_->status_panel->text(), "设置IP成功！");

  // Found again where it now is; the connection test passes on it.
  window_->SearchDevices();
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(Row(0).mid(0, 4), QStringList({"01", "127.0.0.1", "00-1A-2B-3C-4D-5E", QString::number(port_)}));
  list.topLevelItem(0)->setCheckState(kColClockId, Qt::Checked);
  window_->TestConnection();
  EXPECT_EQ(window_->status_panel->text(), "连接设备[01]成功！");
  EXPECT_EQ(static_cast<DeviceItem*>(list.topLevelItem(0))->info.handle, 0);
  EXPECT_EQ(ui_->busy_depth(), 0);
  EXPECT_EQ(ui_->pending_answers(), 0u);
}

// The serial page on the simulated current-protocol clock: a read shows all 16 digits, a serial
// the page takes is set and read back as the device holds it (16 digits, zeros in front), and a
// serial the device refuses is reported.
TEST_F(EndToEnd, SerialPageReadsAndSetsTheSimulatedClocksSerial) {
  AddSimulatedClock();
  window_->ReadSerialNumber();
  EXPECT_EQ(window_->status_panel->text(), "读取成功！");
  const QString first = window_->serial_edit->text();
  EXPECT_EQ(first.size(), 16) << first.toStdString();

  window_->serial_edit->setText("202405170000123");
  window_->SetSerialNumber();
  QStringList messages;
  for (const sim::UiRecord& r : ui_->records())
    if (r.kind == "MessageBox") messages << r.text;
  EXPECT_EQ(messages, QStringList{"设置成功"});
  window_->serial_edit->clear();
  window_->ReadSerialNumber();
  EXPECT_EQ(window_->serial_edit->text(), "0202405170000123");

  window_->serial_edit->setText("QV9");
  window_->SetSerialNumber();
  EXPECT_EQ(window_->status_panel->text(), "设置序列号失败！");
  window_->ReadSerialNumber();
  EXPECT_EQ(window_->serial_edit->text(), "0202405170000123") << "nothing was set";
  EXPECT_EQ(ui_->busy_depth(), 0);
}

}  // namespace
}  // namespace qv::setuptool

namespace qv::setuptool {
namespace {

void PutLE(std::string& f, size_t at, uint32_t v, size_t width) {
  for (size_t i = 0; i < width; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
}

// A firmware file of `size` bytes: the 64-byte header stating the body behind it, both CRCs right.
std::string FirmwareImage(size_t size) {
  std::string f(size, '\0');
  for (size_t i = 0; i < size; ++i) f[i] = static_cast<char>(i * 13 + 5);
  const auto body = static_cast<uint32_t>(size - 64);
  PutLE(f, 36, body, 4);
  PutLE(f, 20, 0, 4);
  const auto bytes = [&f](size_t at, size_t n) { return ByteView(reinterpret_cast<const uint8_t*>(f.data()) + at, n); };
  PutLE(f, 26, Verify::CRC16(bytes(64, body)), 2);
  PutLE(f, 62, Verify::CRC16(bytes(0, 62)), 2);
  return f;
}

TEST_F(EndToEnd, UpgradeOfTheSimulatedClockWithTheGuardSet) {
  setenv("QV_UPGRADE_MODEGUARD", kGuard, 1);
  AddSimulatedClock();
  // A file name beyond ASCII reaches the library as the file system spells it.
  const QString firmware = dir_.path() + "/固件.dwn";
  {
    QFile file(firmware);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string image = FirmwareImage(64 + 3 * 256 + 100);
    file.write(image.data(), static_cast<qint64>(image.size()));
  }
  std::vector<int> shown;
  QObject::connect(window_->upgrade_progress, &QProgressBar::valueChanged, window_.get(),
                   [&](int value) { shown.push_back(value); });
  window_->firmware_path->setText(firmware);
  window_->StartUpgrade();
  window_->WaitForWorkers();
  unsetenv("QV_UPGRADE_MODEGUARD");
  EXPECT_EQ(window_->status_panel->text(), "升级成功！");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_TRUE(window_->upgrade_button->isEnabled());
  EXPECT_EQ(ui_->busy_depth(), 0);

  window_->show();
  window_->pages->setCurrentWidget(window_->upgrade_page);
  EXPECT_FALSE(test::SaveScreenshot(*window_, "tickbench_a_upgrade_done.png").isEmpty());
}

TEST_F(EndToEnd, DumpOfTheSimulatedClocksMemory) {
  AddSimulatedClock();
  const auto memory = [](size_t i) { return static_cast<uint8_t>(i * 7 + i / 256); };
  struct Case {
    const char* end;
    const char* chunk;
    size_t bytes;
  };
  // The clock answers at most 512 bytes a read: a larger block ends the dump after its first read.
  for (const Case c : {Case{"150", "256", 336}, Case{"1000", "595", 512}}) {
    SCOPED_TRACE(c.chunk);
    window_->dump_start->setText("0000");
    window_->dump_end->setText(c.end);
    window_->dump_chunk->setText(c.chunk);
    window_->StartDump();
    window_->WaitForWorkers();
    EXPECT_EQ(window_->status_panel->text(), "读取完成！");
    const QStringList memo = window_->dump_memo->toPlainText().split('\n');
    ASSERT_EQ(static_cast<size_t>(memo.size()), (c.bytes + 15) / 16 + 1);
    EXPECT_EQ(memo[0], "000000 00 07 0e 15 1c 23 2a 31 38 3f 46 4d 54 5b 62 69 ");
    EXPECT_EQ(memo[16], "000100 01 08 0f 16 1d 24 2b 32 39 40 47 4e 55 5c 63 6a ");
    EXPECT_EQ(memo.back(), QString("读取完成.总共读取%1字节.").arg(c.bytes));
    std::ifstream in((dir_.path() + "/test.bin").toStdString(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(file.size(), c.bytes);
    for (size_t i = 0; i < file.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(file[i]), memory(i)) << i;
  }
  EXPECT_EQ(static_cast<DeviceItem*>(window_->lvDevList->topLevelItem(0))->info.handle, 0);
  EXPECT_EQ(ui_->busy_depth(), 0);

  // The page after the first dump, in the internal edition that shows it.
  window_->dump_end->setText("150");
  window_->dump_chunk->setText("256");
  window_->StartDump();
  window_->WaitForWorkers();
  window_->SetCustomerEdition(false);
  window_->show();
  window_->pages->setCurrentWidget(window_->internal_page);
  EXPECT_FALSE(test::SaveScreenshot(*window_, "tickbench_a_dump_done.png").isEmpty());
}

}  // namespace
}  // namespace qv::setuptool
