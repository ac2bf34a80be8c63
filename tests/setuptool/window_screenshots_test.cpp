// Pictures of the setup tool's window with two found devices, of each of its pages and of the IP
// dialog, rendered offscreen with the pinned fonts into the build's screenshot folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "device_dialogs.h"
#include "editions.h"
#include "fake_device_api.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "window_test_support.h"

namespace qv::setuptool {
namespace {

// Pictures of each edition's build get the edition's letter.
QString Named(const QString& name) { return QStringLiteral("tickbench_%1_").arg(kEdition.init_button ? "a" : "b") + name; }

// Each test starts from a window that has already searched a fake network and listed two devices,
// then sets what its own picture needs. The pictures are for a person to look at; the checks
// mainly tell that the files were written.
class WindowPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
    // The search reads these answers, so both are set before SearchDevices runs, and the count
    // matches the two records packed into the buffer.
    fake_.outs.search = test::SearchBuffer({test::kFrontDoor, test::kCanteen});
    fake_.outs.search_count = 2;
    window_->SearchDevices();
    window_->lvDevList->topLevelItem(0)->setCheckState(kColClockId, Qt::Checked);
    window_->show();
  }

  // Members go in reverse order, so the window is destroyed before the services, the fake and the
  // settings folder it was built on.
  QTemporaryDir dir_;
  testing::FakeDeviceApi fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  std::unique_ptr<TFrmClockMain> window_;
};

TEST_F(WindowPictures, TwoFoundDevices) {
  const QString path = test::SaveScreenshot(*window_, Named("devices.png"));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(QImage(path).size(), window_->size());
}

TEST_F(WindowPictures, EveryPageOfTheInternalEdition) {
  window_->SetCustomerEdition(false);
  EXPECT_EQ(window_->windowTitle(), "新K20设置工具 - 内部版");
  // One name per visible page, in tab order. A page that becomes visible needs a name here,
  // because shot indexes the array before the total is compared with 5.
  const char* names[] = {"device_list", "upgrade", "records", "internal_test", "serial"};
  QTabWidget& pages = *window_->pages;
  int shot = 0;
  for (int i = 0; i < pages.count(); ++i) {
    if (!pages.isTabVisible(i)) {
      EXPECT_EQ(pages.widget(i), window_->init_page) << "only the initialise page stays hidden";
      continue;
    }
    pages.setCurrentIndex(i);
    // The number in the file name is the tab index, while the name follows the count of visible
    // pages, so a hidden tab leaves a gap in the numbers but uses up no name.
    const QString name = Named(QStringLiteral("page_%1_%2.png").arg(i).arg(names[shot++]));
    EXPECT_FALSE(test::SaveScreenshot(*window_, name).isEmpty()) << name.toStdString();
  }
  EXPECT_EQ(shot, 5);
}

TEST_F(WindowPictures, IpDialog) {
  // As the window opens it on the first ticked device, in the internal edition (MAC editable).
  window_->SetCustomerEdition(false);
  QString path;
  // The answer is queued first and runs when SetDeviceIp executes its dialog. Rejected then ends
  // it as a cancel, and a path still empty afterwards means that no dialog came or no file was
  // written.
  ui_->Answer(sim::UiAnswer::Dialog([&](QDialog& dialog) {
    dialog.show();
    path = test::SaveScreenshot(dialog, Named("ip_dialog.png"));
    return static_cast<int>(QDialog::Rejected);
  }));
  window_->SetDeviceIp();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_FALSE(QImage(path).isNull());
}

TEST_F(WindowPictures, DeviceAndMacDialogs) {
  // The device dialog of "添加设备" on each of its panels, and the MAC dialog.
  QStringList paths;
  for (bool network : {true, false}) {
    ui_->Answer(sim::UiAnswer::Dialog([&, network](QDialog& d) {
      // A cast to a reference throws std::bad_cast when another kind of dialog is opened, so the
      // wrong one is not pictured.
      auto& dialog = dynamic_cast<TFrmClockInfo&>(d);
      dialog.clock_id->setText("1");
      dialog.ip->setText("127.0.0.1");
      dialog.SetNetwork(network);
      dialog.show();
      paths << test::SaveScreenshot(dialog, Named(network ? "device_dialog_network.png" : "device_dialog_serial.png"));
      return static_cast<int>(QDialog::Rejected);
    }));
    window_->AddDevice();
  }
  window_->SetCustomerEdition(false);
  ui_->Answer(sim::UiAnswer::Dialog([&](QDialog& dialog) {
    dialog.show();
    paths << test::SaveScreenshot(dialog, Named("mac_dialog.png"));
    return static_cast<int>(QDialog::Rejected);
  }));
  window_->ChangeMac();
  // A failed save still adds an empty path, so the count tells that three dialogs opened and the
  // loop below tells whether their pictures were written.
  ASSERT_EQ(paths.size(), 3);
  for (const QString& path : paths) EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
}

TEST_F(WindowPictures, RecordPageWithRows) {
  const char* names[] = {"张三", "李四", "王小明", "Anna", "赵六"};
  for (int i = 0; i < 5; ++i) {
    RecordRow row;
    row.list_no = i + 1;
    row.datetime = QDateTime(QDate(2024, 5, 2), QTime(8, 10 + i, 30));
    row.cardno = QString::number(12345670 + i);
    row.empno = QString::number(100 + i);
    row.empname = QString::fromUtf8(names[i]);
    // The fourth row alone gets a non-zero result, so the page shows both kinds: i = 3 gives
    // 08:13:30, card 12345673, number 103 and result 4.
    row.cardresult = i == 3 ? 4 : 0;
    row.clockid = 0x0A;
    row.mark = "3f";
    ASSERT_TRUE(window_->records().Insert(row));
  }
  window_->records().ShowAll();
  window_->record_grid->resizeColumnsToContents();
  window_->record_start->setDate(QDate(2024, 5, 1));
  window_->record_end->setDate(QDate(2024, 5, 31));
  window_->pages->setCurrentWidget(window_->record_page);
  const QString path = test::SaveScreenshot(*window_, Named("records_with_rows.png"));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_EQ(window_->record_grid->model()->rowCount(), 5);
}

TEST_F(WindowPictures, SerialPageOfTheInternalEdition) {
  window_->SetCustomerEdition(false);
  window_->serial_edit->setText("2024051700009999");  // a current-protocol device's 16 digits, as read
  window_->serial_save->setChecked(true);
  window_->pages->setCurrentWidget(window_->serial_page);
  ASSERT_TRUE(window_->pages->isTabVisible(window_->pages->indexOf(window_->serial_page)));
  // isHidden() reports whether the group itself was hidden, whatever the state of the page around
  // it, which isVisible() would mix in.
  EXPECT_EQ(window_->type_group->isHidden(), !kEdition.type_group);
  EXPECT_FALSE(test::SaveScreenshot(*window_, Named("serial_page.png")).isEmpty());
}

}  // namespace
}  // namespace qv::setuptool
