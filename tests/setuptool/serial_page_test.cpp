// The serial page (serial read and set with its log file, device type read and set), the
// initialise button over the ticked devices, the two clearing buttons and their questions, on
// the fake device API and the scripted UI services.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "access_code.h"
#include "editions.h"
#include "fake_device_api.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "serial_page.h"
#include "text/text_file.h"
#include "window_test_support.h"

namespace qv::setuptool {
namespace {

using testing::FakeDeviceApi;
using Calls = std::vector<std::string>;

// Fixture whose device list starts empty. Each test adds the entries it needs, queues answers and
// API results, calls a page operation directly, and reads the outcome from the status line, the
// recorded dialogs and the recorded calls.
class SerialPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
  }

  // Adds one network entry to the list and returns it, so that a test can look at it after an
  // operation. The list widget owns the item; the reference must not outlive window_.
  DeviceItem& AddEntry(int32_t clock_id, const QString& ip, bool ticked = true) {
    auto* item = new DeviceItem(window_->lvDevList);
    // The id is shown as two hex digits, so 0x1F appears as "1f", the form the questions and
    // status texts use too.
    item->setText(kColClockId, QString::asprintf("%.2x", clock_id));
    // This model is none of those the device type test sets, so a change of the column is visible.
    item->setText(kColModel, "63");
    item->info.clock_id = clock_id;
    item->info.comm_style = kStyleNetwork;
    item->info.ip = ip;
    item->info.net_port = 4001;
    item->setCheckState(kColClockId, ticked ? Qt::Checked : Qt::Unchecked);
    return *item;
  }
  QString Status() const { return window_->status_panel->text(); }
  // Success and error styles differ in the label's text colour, which is read back from its
  // palette.
  QColor StatusColour() const { return window_->status_panel->palette().color(QPalette::WindowText); }
  // The log lies in the folder given to the window. The name is the one the file name field holds
  // unless a test changes it.
  std::filesystem::path Log() const { return dir_.path().toStdString() + "/Serialback.txt"; }
  QStringList Messages() const {
    QStringList shown;
    // Only message boxes are collected; yes/no questions are recorded under another kind and are
    // checked separately.
    for (const auto& r : ui_->records())
      if (r.kind == "MessageBox") shown << r.text;
    return shown;
  }

  // The window is declared last and so destroyed first, while the fake API, the UI services and
  // the folder it uses still exist.
  QTemporaryDir dir_;
  FakeDeviceApi fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  std::unique_ptr<TFrmClockMain> window_;
};

// Text colours of the error and the success style on the status line.
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0x80, 0x00);

TEST(SerialInput, LengthsAndTheLogFileName) {
  struct Case {
    QString serial;
    bool save;
    QString file;
    QString problem;
  };
  const QString kLength = "序列号长度不能小于2位或大于15位";
  // The input is trimmed before it is judged: " A " counts as one character and is refused, and 15
  // characters between blanks pass. Lengths 2 and 15 are the accepted limits. A file name matters
  // only when saving is chosen, and one made of blanks counts as missing. An empty problem text
  // means accepted.
  const Case cases[] = {
      {"", false, "", "请输入欲设置的序列号"},
      {"   ", false, "", "请输入欲设置的序列号"},
      {"A", false, "", kLength},
      {" A ", false, "", kLength},
      {"0123456789ABCDEF", false, "", kLength},
      {"AB", false, "", ""},
      {"0123456789ABCDE", false, "", ""},
      {"  0123456789ABCDE  ", false, "", ""},
      {"AB", true, "  ", "你选择了保存文件,但没有输入文件名称"},
      {"AB", true, "Serialback.txt", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SerialInputProblem(c.serial, c.save, c.file), c.problem) << c.serial.toStdString();
}

TEST_F(SerialPageTest, ReadSerial) {
  AddEntry(1, "127.0.0.1");
  window_->ReadSerialNumber();
  EXPECT_EQ(window_->serial_edit->text(), "QV0000000001");
  EXPECT_EQ(Status(), "读取成功！");
  EXPECT_EQ(fake_.CallsTo("ReadSerial"), Calls({"ReadSerial(&, 7)"}));
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 1u);

  // OpenClientSocket reports failure with 0, since any handle it gives is non-zero here.
  fake_.Return("OpenClientSocket", {0});
  window_->ReadSerialNumber();
  EXPECT_EQ(Status(), "连接失败！");
  EXPECT_EQ(StatusColour(), kRed);
}

TEST_F(SerialPageTest, SetSerialRefusesBadInputBeforeAnyCall) {
  AddEntry(1, "127.0.0.1");
  // An empty serial and one that is too short give different messages, so the order of this list
  // fixes the order expected below.
  for (const QString& serial : {QString(""), QString("A")}) {
    window_->serial_edit->setText(serial);
    window_->SetSerialNumber();
  }
  window_->serial_edit->setText("AB");
  window_->serial_save->setChecked(true);
  // The field has to be emptied, because it starts with a default file name.
  window_->serial_file->setText("");
  window_->SetSerialNumber();
  EXPECT_EQ(Messages(), QStringList({"请输入欲设置的序列号", "序列号长度不能小于2位或大于15位",
                                     "你选择了保存文件,但没有输入文件名称"}));
  EXPECT_TRUE(fake_.calls().empty());
  // Typing stops at 15 characters; a serial the program shows keeps all of its characters.
  window_->serial_edit->clear();
  // The limit must apply to typing alone. QLineEdit's own maximum length would also cut a text set
  // by the program, and the 16-character serial below would lose its last character.
  QTest::keyClicks(window_->serial_edit, "1234567890123456");
  EXPECT_EQ(window_->serial_edit->text(), "123456789012345");
  window_->serial_edit->setText("2024000000000001");
  EXPECT_EQ(window_->serial_edit->text(), "2024000000000001");
}

TEST_F(SerialPageTest, SetSerialWithTheLogFile) {
  AddEntry(1, "127.0.0.1");
  window_->serial_save->setChecked(true);
  // The log exists before the operation, with one earlier serial to be found again.
  ASSERT_TRUE(text::WriteGbkLines(Log(), {"2024-01-01 08:00:00.000  QV1234567"}));

  // A serial some line holds, whole or inside a longer one, is refused without a call.
  for (const QString& serial : {QString("QV1234567"), QString("1234"), QString("  V12  ")}) {
    // Dialog records add up, so they are cleared for each serial and the check sees just this
    // one's message.
    ui_->ClearRecords();
    window_->serial_edit->setText(serial);
    window_->SetSerialNumber();
    EXPECT_EQ(Messages(), QStringList({"文本中已经存在该序列号"})) << serial.toStdString();
  }
  EXPECT_TRUE(fake_.calls().empty());

  // A new one is set, trimmed, and logged with the time.
  ui_->ClearRecords();
  // The clock is fixed so that the logged line can be compared whole. The time is written with
  // three digits of milliseconds, 42 becoming ".042", and two blanks precede the serial.
  ui_->SetNow(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 15, 42)));
  window_->serial_edit->setText("  QV7654321 ");
  window_->SetSerialNumber();
  EXPECT_EQ(fake_.CallsTo("SetSerial"), Calls({"SetSerial(7, \"QV7654321\")"}));
  EXPECT_EQ(Messages(), QStringList({"设置成功"}));
  EXPECT_EQ(text::ReadGbkLines(Log()), (std::vector<std::string>{"2024-01-01 08:00:00.000  QV1234567",
                                                                   "2024-05-02 09:30:15.042  QV7654321"}));
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 1u);

  // A set the device refuses is shown on the status line and logs nothing.
  ui_->ClearRecords();
  // SetSerial signals refusal with 0. "QV9" is in neither logged line, so it passes the duplicate
  // check and really reaches the device.
  fake_.Return("SetSerial", {0});
  window_->serial_edit->setText("QV9");
  window_->SetSerialNumber();
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(Status(), "设置序列号失败！");
  EXPECT_EQ(StatusColour(), kRed);
  // Still the two lines from before: the log is written only after the device has accepted the
  // serial.
  EXPECT_EQ(text::ReadGbkLines(Log())->size(), 2u);
  EXPECT_EQ(ui_->busy_depth(), 0);
}

TEST_F(SerialPageTest, SetSerialWithoutSavingMakesNoFile) {
  AddEntry(1, "127.0.0.1");
  // Saving is left unticked, so neither the search for duplicates nor the log entry may create the
  // file.
  window_->serial_edit->setText("QV42");
  window_->SetSerialNumber();
  EXPECT_EQ(Messages(), QStringList({"设置成功"}));
  EXPECT_FALSE(text::FileExists(Log()));
}

TEST_F(SerialPageTest, DeviceTypeReadAndSet) {
  DeviceItem& entry = AddEntry(1, "127.0.0.1");
  struct Read {
    int32_t result;
    int32_t value;
    const char* selected;
    const char* status;
    QColor colour;
  };
  // Order matters, as the selection carries over from row to row. Value 5 matches no entry and
  // leaves QVK64 from the row before. The failed read delivers 1, which would select QVK20 if the
  // value were used in spite of the error.
  const Read reads[] = {
      {0, 1, "QVK20", "读取机器类型成功！", kGreen},
      {0, 17, "QVK68", "读取机器类型成功！", kGreen},
      {0, 19, "QVK64", "读取机器类型成功！", kGreen},
      {0, 5, "QVK64", "读取机器类型成功！", kGreen},  // another value leaves the selection
      {3, 1, "QVK64", "读取机器类型失败！", kRed},
  };
  for (const Read& r : reads) {
    fake_.Return("GetTypeAndMode", {r.result});
    fake_.outs.type_and_mode = r.value;
    window_->ReadDeviceType();
    EXPECT_EQ(window_->type_combo->currentText(), r.selected) << r.value;
    EXPECT_EQ(Status(), r.status) << r.value;
    EXPECT_EQ(StatusColour(), r.colour) << r.value;
  }

  struct Set {
    const char* selected;
    int32_t result;
    const char* call;
    const char* model;
    const char* status;
  };
  // The failing case has to stay last: it selects QVK68 but must leave the K20 that the case
  // before it wrote into the entry.
  const Set sets[] = {
      {"QVK68", 0, "SetTypeAndMode(7, 17)", "K68", "读取机器类型成功！"},
      {"QVK64", 0, "SetTypeAndMode(7, 19)", "K64", "读取机器类型成功！"},
      {"QVK20", 0, "SetTypeAndMode(7, 1)", "K20", "读取机器类型成功！"},
      {"QVK68", 9, "SetTypeAndMode(7, 17)", "K20", "设置机器类型失败！"},
  };
  for (const Set& s : sets) {
    // Calls are cleared for each case, so the single close counted below belongs to this set,
    // including the one that fails.
    fake_.ClearCalls();
    window_->type_combo->setCurrentText(s.selected);
    fake_.Return("SetTypeAndMode", {s.result});
    window_->SetDeviceType();
    EXPECT_EQ(fake_.CallsTo("SetTypeAndMode"), Calls({s.call}));
    EXPECT_EQ(entry.text(kColModel), s.model) << s.selected;
    // The code in the entry's data must change together with the model text in the list, or the
    // two would disagree about the device.
    EXPECT_EQ(entry.info.model_code, ModelCode(s.model)) << s.selected;
    EXPECT_EQ(Status(), s.status);
    EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 1u);
  }
  // No selection sets QVK20's value.
  fake_.ClearCalls();
  window_->type_combo->setCurrentIndex(-1);
  window_->SetDeviceType();
  EXPECT_EQ(fake_.CallsTo("SetTypeAndMode"), Calls({"SetTypeAndMode(7, 1)"}));
}

TEST_F(SerialPageTest, InitialiseThreeDevicesWithTheSecondUnreachable) {
  AddEntry(1, "127.0.0.1");
  AddEntry(2, "127.0.0.2");
  AddEntry(3, "127.0.0.3");
  // The first open gives handle 7 and the second 0. A failed connection ends the whole run, so the
  // third device is not tried.
  fake_.Return("OpenClientSocket", {7, 0});
  ui_->Answer(sim::UiAnswer::Yes());
  window_->InitialiseDevices();
  EXPECT_EQ(fake_.CallsTo("OpenClientSocket"),
            Calls({"OpenClientSocket(\"127.0.0.1\", 4001)", "OpenClientSocket(\"127.0.0.2\", 4001)"}))
      << "the third is not touched";
  // Both calls belong to the first device: initialising takes step 3 and then step 1.
  EXPECT_EQ(fake_.CallsTo("InitK20"), Calls({"InitK20(7, 3)", "InitK20(7, 1)"}));
  EXPECT_EQ(Status(), "连接设备[02]失败！");
  EXPECT_EQ(StatusColour(), kRed);
  // Only the link that opened is closed; the failed open leaves nothing to close.
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 1u);
  EXPECT_EQ(ui_->busy_depth(), 0);

  // The first step failing skips the second; a failure shows in the error style.
  fake_.ClearCalls();
  // Here non-zero is success. The first device fails at step 3 and gets no step 1, the second
  // passes both, and the third passes step 3 and fails at step 1, which makes five calls. Unlike a
  // failed connection, a failed step does not stop the run.
  fake_.Return("InitK20", {0, 1, 1, 1, 0});
  ui_->Answer(sim::UiAnswer::Yes());
  window_->InitialiseDevices();
  EXPECT_EQ(fake_.CallsTo("InitK20"),
            Calls({"InitK20(7, 3)", "InitK20(7, 3)", "InitK20(7, 1)", "InitK20(7, 3)", "InitK20(7, 1)"}));
  EXPECT_EQ(Status(), "初始化设备[03]失败");
  EXPECT_EQ(StatusColour(), kRed);
  fake_.ClearCalls();
  ui_->Answer(sim::UiAnswer::Yes());
  // Nothing is scripted for this run, so the fake's default results apply and all three devices
  // succeed. The status line ends up with the last one.
  window_->InitialiseDevices();
  EXPECT_EQ(Status(), "初始化设备[03]成功");
  EXPECT_EQ(StatusColour(), kGreen);
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 3u);
}

TEST_F(SerialPageTest, ClearingRecordsAndNameLists) {
  AddEntry(0x1F, "127.0.0.1");
  struct Case {
    bool customer;
    void (TFrmClockMain::*operation)();
    const char* export_name;
    int32_t result;
    const char* call;
    const char* status;
    QColor colour;
  };
  // The two calls report success differently: non-zero for ClearAllReadCard, 0 for
  // ClearAllNamelist, where -1 is a failure. The last argument of ClearAllReadCard depends on the
  // edition, 0 for the customer edition and 1 otherwise.
  const Case cases[] = {
      {false, &TFrmClockMain::ClearDeviceRecords, "ClearAllReadCard", 1, "ClearAllReadCard(7, 1)", "清除数据成功！", kGreen},
      {false, &TFrmClockMain::ClearDeviceRecords, "ClearAllReadCard", 0, "ClearAllReadCard(7, 1)", "清除数据失败！", kRed},
      {true, &TFrmClockMain::ClearDeviceRecords, "ClearAllReadCard", 1, "ClearAllReadCard(7, 0)", "清除数据成功！", kGreen},
      {false, &TFrmClockMain::ClearDeviceNameLists, "ClearAllNamelist", 0, "ClearAllNamelist(7)", "清除名单成功", kGreen},
      {false, &TFrmClockMain::ClearDeviceNameLists, "ClearAllNamelist", -1, "ClearAllNamelist(7)", "清除名单失败！", kRed},
  };
  for (const Case& c : cases) {
    // The edition is set for every case, because the window is shared and would otherwise keep the
    // setting of the case before.
    window_->SetCustomerEdition(c.customer);
    fake_.ClearCalls();
    ui_->ClearRecords();
    fake_.Return(c.export_name, {c.result});
    ui_->Answer(sim::UiAnswer::Yes());
    (window_.get()->*c.operation)();
    EXPECT_EQ(fake_.CallsTo(c.export_name), Calls({c.call}));
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(StatusColour(), c.colour);
    EXPECT_EQ(fake_.CallsTo("ClosePortHandle").size(), 1u);
    ASSERT_FALSE(ui_->records().empty());
    EXPECT_EQ(ui_->records()[0].kind, "AskYesNo");
    // The question names the device by its hex id, so the user can see which one is about to be
    // cleared.
    EXPECT_TRUE(ui_->records()[0].text.contains("[1f]")) << ui_->records()[0].text.toStdString();
  }
}

TEST_F(SerialPageTest, QuestionsAnsweredNoSendNothing) {
  AddEntry(1, "127.0.0.1");
  for (auto operation : {&TFrmClockMain::InitialiseDevices, &TFrmClockMain::ClearDeviceRecords,
                         &TFrmClockMain::ClearDeviceNameLists}) {
    ui_->ClearRecords();
    ui_->Answer(sim::UiAnswer::No());
    (window_.get()->*operation)();
    // One record means that the question was the only thing shown and no result box followed the
    // No.
    EXPECT_EQ(ui_->RecordTexts().size(), 1);
    EXPECT_EQ(ui_->records()[0].kind, "AskYesNo");
  }
  EXPECT_TRUE(fake_.calls().empty());
}

TEST_F(SerialPageTest, OperationsWithoutATickedEntryOnlyAskForOne) {
  AddEntry(1, "127.0.0.1", false);
  for (auto operation : {&TFrmClockMain::ReadSerialNumber, &TFrmClockMain::SetSerialNumber,
                         &TFrmClockMain::ReadDeviceType, &TFrmClockMain::SetDeviceType,
                         &TFrmClockMain::InitialiseDevices, &TFrmClockMain::ClearDeviceRecords,
                         &TFrmClockMain::ClearDeviceNameLists, &TFrmClockMain::ReadDeletedRecords}) {
    // The status is reset before each operation; otherwise the text left by the previous one would
    // satisfy the check below.
    window_->ShowStatus("before", 0);
    ui_->ClearRecords();
    (window_.get()->*operation)();
    EXPECT_EQ(Status(), "请选择设备！");
    // The missing tick is noticed before any question or input check, so not even the empty serial
    // field brings up a box.
    EXPECT_TRUE(ui_->records().empty());
  }
  EXPECT_TRUE(fake_.calls().empty());
}

TEST_F(SerialPageTest, TheStatusEditOfEditionADoesNothing) {
  // The checks below hold only for an edition without the status switch, so the test stops at once
  // in any other.
  ASSERT_FALSE(kEdition.status_switch);
  // A matching code is put in place, so that the edition is what keeps the edit from acting and
  // not a wrong entry.
  setenv("QV_TICKBENCH_ACCESSCODE", MakeAccessCodeSetting("code", 1000).c_str(), 1);
  window_->status_edit->setText("code");
  window_->StatusEditEntered();
  // The variable belongs to the whole process and is removed so that later tests do not see it.
  unsetenv("QV_TICKBENCH_ACCESSCODE");
  EXPECT_TRUE(window_->customer_edition());
  EXPECT_TRUE(window_->status_edit->isHidden());
}

}  // namespace
}  // namespace qv::setuptool
