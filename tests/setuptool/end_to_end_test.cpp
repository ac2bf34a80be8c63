// End to end: the main window on the real device API library, bound as the program binds it, and
// the simulated clock as its own program on loopback UDP. The LAN search (broadcast to
// 127.255.255.255) finds the clock; the entry is pointed at the simulator's port, the IP setting
// reads the clock's network settings over the link and moves it to loopback by broadcast; a new
// search finds it there and the connection test passes on it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "device_api_binding.h"
#include "device_dialogs.h"
#include "editions.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "window_test_support.h"

namespace qv::setuptool {
namespace {

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The simulator serves until its input closes; port 0 for both of its ports picks free ones.
    sim_.start(QStringLiteral(QV_SIM), {"aeproto-udp", "0", "0"});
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

}  // namespace
}  // namespace qv::setuptool
