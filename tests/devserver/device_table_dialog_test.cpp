// The control host's device table dialog edits the server's table: a device added through the
// form is in the table and its file, a change is saved, a refused entry says why and changes
// nothing, and a removal asks first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "device_table_dialog.h"
#include "devserver/device_server.h"

namespace qv::devserver::testing {
namespace {

class DeviceTableDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / ("qv_dialog_" + std::to_string(std::random_device{}()) + ".txt");
    DeviceList list;
    ASSERT_EQ(list.Add({1, "Door", *DeviceLink::Parse("udp 127.0.0.1 5005"), 1}), DeviceListError::kNone);
    ASSERT_EQ(list.Save(file_), DeviceListError::kNone);
    ASSERT_EQ(UseDeviceTable(file_), DeviceListError::kNone);
    dialog_ = std::make_unique<host::DeviceTableDialog>();
  }
  void TearDown() override {
    dialog_.reset();
    std::filesystem::remove(file_);
  }
  template <class T>
  T* Child(const char* name) {
    T* w = dialog_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::vector<DeviceEntry> FileEntries() {
    DeviceList list;
    EXPECT_EQ(list.Load(file_), DeviceListError::kNone);
    return list.Entries();
  }

  std::filesystem::path file_;
  std::unique_ptr<host::DeviceTableDialog> dialog_;
};

TEST_F(DeviceTableDialogTest, AddChangeAndRemoveReachTheTableFile) {
  auto* table = Child<QTableWidget>("deviceTable");
  Child<QSpinBox>("devId")->setValue(2);
  Child<QLineEdit>("deviceName")->setText(QString::fromUtf8("食堂 1"));
  Child<QComboBox>("linkKind")->setCurrentIndex(0);  // serial line, COM1 at 9600 by default
  Child<QSpinBox>("clockId")->setValue(3);
  Child<QPushButton>("addDevice")->click();
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(FileEntries(), (std::vector<DeviceEntry>{{1, "Door", *DeviceLink::Parse("udp 127.0.0.1 5005"), 1},
                                                      {2, QString::fromUtf8("食堂 1"), *DeviceLink::Parse("com 1 9600"), 3}}));

  // The same id again is refused with its reason; nothing changes.
  Child<QPushButton>("addDevice")->click();
  EXPECT_TRUE(Child<QLabel>("status")->text().contains("in use")) << Child<QLabel>("status")->text().toStdString();
  EXPECT_EQ(FileEntries().size(), 2u);

  // Selecting a row fills the form; a change is saved.
  table->selectRow(0);
  EXPECT_EQ(Child<QSpinBox>("devId")->value(), 1);
  EXPECT_EQ(Child<QLineEdit>("address")->text(), "127.0.0.1");
  Child<QSpinBox>("udpPort")->setValue(6006);
  Child<QPushButton>("changeDevice")->click();
  EXPECT_EQ(FileEntries()[0].link, *DeviceLink::Parse("udp 127.0.0.1 6006"));
  EXPECT_EQ(Devices()[0].link.port, 6006);

  // A bad address is refused.
  Child<QLineEdit>("address")->setText("not an address");
  Child<QPushButton>("changeDevice")->click();
  EXPECT_TRUE(Child<QLabel>("status")->text().startsWith("Not saved")) << Child<QLabel>("status")->text().toStdString();
  EXPECT_EQ(FileEntries()[0].link.port, 6006);

  // Removal asks first: declined, then confirmed.
  auto answer = [](QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [button] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(button)->click();
    });
  };
  table->selectRow(1);
  answer(QMessageBox::No);
  Child<QPushButton>("removeDevice")->click();
  EXPECT_EQ(FileEntries().size(), 2u);
  answer(QMessageBox::Yes);
  Child<QPushButton>("removeDevice")->click();
  EXPECT_EQ(FileEntries().size(), 1u);
  EXPECT_EQ(table->rowCount(), 1);
}

// A line the server cannot read: the dialog says which, and "Add" leaves the file as it is
// instead of saving a table of the new device alone.
TEST_F(DeviceTableDialogTest, AFileThatDoesNotLoadIsNamedAndNotSavedOver) {
  const std::string bytes = "1|Door|udp 127.0.0.1 5005|1\r\n2|Desk|usb 1|70000\r\n";
  std::ofstream(file_, std::ios::binary) << bytes;
  dialog_ = std::make_unique<host::DeviceTableDialog>();
  auto* status = Child<QLabel>("status");
  EXPECT_TRUE(status->text().contains("clock id") && status->text().contains("(line 2)")) << status->text().toStdString();

  Child<QSpinBox>("devId")->setValue(3);
  Child<QLineEdit>("deviceName")->setText("Gate");
  Child<QPushButton>("addDevice")->click();
  EXPECT_TRUE(status->text().startsWith("Not saved") && status->text().contains("(line 2)")) << status->text().toStdString();
  std::ifstream in(file_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

}  // namespace
}  // namespace qv::devserver::testing
