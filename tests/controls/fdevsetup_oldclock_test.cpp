// End to end in one process: the setup control on the device server QuorvanexDrv over a simulated
// old-protocol clock on a multi-drop line behind a pseudo-terminal. The values the device server
// reaches on such a clock (the run-mode page's lock time, swipe intervals and status lamps, the
// work-parameter page's ring times) are read, changed, written and read back; values the clock's
// fields cannot hold are refused with nothing sent; every other page of the clock fails at once
// with its own text, and after the clock's first open the line hears no current-protocol probe
// again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/device_server.h"
#include "oldprotocol/old_timing.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "tables/dataset_model.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

// The driver keeps a clock's identity (and with it its class) for serial ports 1 to 10.
constexpr int kLineCom = 7;
constexpr uint32_t kBellTable = 0x180;

// Bytes of current-protocol frames the line heard from piece `from` on: an old-protocol command
// never carries a byte with the high bit set, the 0xAE frame always does.
size_t CurrentProtocolBytes(const sim::Carrier& line, size_t from) {
  const auto pieces = line.received();
  size_t count = 0;
  for (size_t i = from; i < pieces.size(); ++i)
    count += static_cast<size_t>(std::count_if(pieces[i].begin(), pieces[i].end(), [](uint8_t b) { return b >= 0x80; }));
  return count;
}

class SetupOnOldClock : public test::ControlFixture {
 protected:
  void SetUp() override {
    SetOldTimeoutScaleForTests(0.2);
    // The lamp times, the lock time, the repeat-punch minutes (in hexadecimal, 30), the card
    // interval (6 quarter seconds) and one bell at 08:30 ringing 10 s the clock holds (a clock
    // never set answers that it has none).
    clock_.SetValue("CWG", "03");
    clock_.SetValue("CWE", "05");
    clock_.SetValue("CI8", "05");
    clock_.SetValue("CI5", "1E");
    clock_.SetValue("CH7", "6");
    clock_.SetEeprom(kBellTable, {0x00, 0x30, 0x08, 10});
    line_.Attach(1, clock_);
    carrier_ = std::make_unique<sim::PtyCarrier>(line_);
    ASSERT_TRUE(carrier_->Start());
    setenv(("QV_SERIAL_COM" + std::to_string(kLineCom)).c_str(), carrier_->slave_path().c_str(), 1);
    devserver::DeviceList table;
    ASSERT_EQ(table.Add({1, QStringLiteral("旧考勤机"), *devserver::DeviceLink::Parse("com " + std::to_string(kLineCom) + " 9600"), 1}),
              devserver::DeviceListError::kNone);
    const std::filesystem::path file = QDir(settings_folder()).filePath("devices.txt").toStdString();
    ASSERT_EQ(table.Save(file), devserver::DeviceListError::kNone);
    ASSERT_EQ(devserver::UseDeviceTable(file), devserver::DeviceListError::kNone);
    context.server = [](QString& e) { return devserver::Connect(e); };
    setup_ = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(setup_, nullptr);
    ASSERT_TRUE(Set("Dev_id", 1));
  }
  void TearDown() override {
    DestroyControl();
    carrier_->Stop();
    SetOldTimeoutScaleForTests(1.0);
  }
  test::MemberCall Member(const char* name) {
    const test::MemberCall call = Call(name, {QString(), 0});
    EXPECT_TRUE(call.status.ok()) << name << ": " << call.status.message.toStdString();
    return call;
  }
  QLineEdit* Edit(const char* name) { return setup_->findChild<QLineEdit*>(name); }
  DatasetModel* Rings() { return setup_->findChild<DatasetModel*>(QStringLiteral("cdsRing")); }
  // The ring grid's rows as "hh:mm:ss duration week".
  std::vector<std::string> RingRows() {
    std::vector<std::string> rows;
    DatasetModel* rings = Rings();
    for (int r = 0; r < rings->rowCount(); ++r)
      rows.push_back(QString::asprintf("%02d:%02d:%02d %d %d", rings->Int(r, QStringLiteral("Hour")),
                                       rings->Int(r, QStringLiteral("Minute")), rings->Int(r, QStringLiteral("second")),
                                       rings->Int(r, QStringLiteral("continue")), rings->Int(r, QStringLiteral("week")))
                         .toStdString());
    return rows;
  }
  void SetRing(int row, int hour, int minute, int second, int duration, int week) {
    DatasetModel* rings = Rings();
    if (row == rings->rowCount()) rings->Append();
    rings->Set(row, QStringLiteral("Hour"), hour);
    rings->Set(row, QStringLiteral("Minute"), minute);
    rings->Set(row, QStringLiteral("second"), second);
    rings->Set(row, QStringLiteral("continue"), duration);
    rings->Set(row, QStringLiteral("week"), week);
  }
  // What the clock holds of the values the run-mode page reaches.
  std::vector<std::optional<std::string>> RunModeValues() const {
    return {clock_.Value("CI8"), clock_.Value("CI5"), clock_.Value("CH7"), clock_.Value("CWG"), clock_.Value("CWE")};
  }

  // A clock of a newer class (its replies carry check bytes): it keeps the lock time and the
  // swipe intervals.
  sim::ascii::OldClock clock_{"QV,K68C,Ver 1.30"};
  sim::ascii::MultiDropLine line_;
  std::unique_ptr<sim::PtyCarrier> carrier_;
  TFDevSetup* setup_ = nullptr;
};

TEST_F(SetupOnOldClock, TheReachedValuesRoundTripAndThePagesTheClockLacksFailAtOnce) {
  ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
  ASSERT_EQ(setup_->pages()->ActiveSheetName(), "tsRunMode");
  const size_t after_first_open = carrier_->received().size();

  // Run mode: lock time, swipe intervals and lamps; the clock keeps no door-open timeout.
  test::MemberCall read = Member("ReadSetup");
  ASSERT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();
  EXPECT_TRUE(setup_->oldProtocolDevice());
  const std::vector<std::pair<const char*, QString>> held = {
      {"meLockTime", "5"}, {"edopenOut", "0"}, {"edRepeatSpace", "30"}, {"edBrushSpace", "1.50"},
      {"eGoodLed", "3"},   {"eErrorLed", "5"}};
  for (const auto& [edit, text] : held) EXPECT_EQ(Edit(edit)->text(), text) << edit;
  const std::vector<std::pair<const char*, QString>> changed = {
      {"meLockTime", "12"}, {"edopenOut", "0"}, {"edRepeatSpace", "45"}, {"edBrushSpace", "0.75"},
      {"eGoodLed", "7"},   {"eErrorLed", "12"}};
  for (const auto& [edit, text] : changed) Edit(edit)->setText(text);
  const test::MemberCall write = Member("WriteSetup");
  EXPECT_EQ(write.Result(), 0) << write.ErrMsg().toStdString();
  EXPECT_EQ(clock_.Value("CI8"), "12");
  EXPECT_EQ(clock_.Value("CI5"), "2D");
  EXPECT_EQ(clock_.Value("CH7"), "3");
  for (const auto& [edit, text] : changed) Edit(edit)->clear();
  read = Member("ReadSetup");
  EXPECT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();
  for (const auto& [edit, text] : changed) EXPECT_EQ(Edit(edit)->text(), text) << edit;
  if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty()) {
    EXPECT_TRUE(Screenshot(QSize(1040, 640)).save(QDir(folder).filePath(QStringLiteral("setup_oldclock_runmode.png"))));
  }

  // Values the clock's fields cannot hold: the write fails with the step's text, nothing changes
  // on the clock.
  struct Refused {
    const char* edit;
    const char* text;
    const char* failure;
  };
  for (const Refused& r : {Refused{"meLockTime", "100", "门禁设置写入失败,"}, Refused{"edopenOut", "5", "门禁设置写入失败,"},
                           Refused{"edBrushSpace", "0.3", "打卡时间间隔设置写失败,"},
                           Refused{"edBrushSpace", "1.1", "打卡时间间隔设置写失败,"}}) {
    ASSERT_EQ(Member("ReadSetup").Result(), 0);
    const auto before = RunModeValues();
    Edit(r.edit)->setText(QString::fromLatin1(r.text));
    const test::MemberCall refused = Member("WriteSetup");
    EXPECT_NE(refused.Result(), 0) << r.edit << " " << r.text;
    EXPECT_TRUE(refused.ErrMsg().contains(QString::fromUtf8(r.failure))) << refused.ErrMsg().toStdString();
    EXPECT_EQ(RunModeValues(), before) << r.edit << " " << r.text;
  }
  // A refused value stays in its edit; read the page again so later writes send the clock's own.
  read = Member("ReadSetup");
  ASSERT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();

  // Work parameters: the ring times (every weekday; the clock has no others).
  setup_->SelectSheet(SheetPosition(QStringLiteral("tsWorkMode")));
  ASSERT_EQ(setup_->pages()->ActiveSheetName(), "tsWorkMode");
  read = Member("ReadSetup");
  ASSERT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();
  EXPECT_EQ(RingRows(), std::vector<std::string>{"08:30:00 10 127"});
  SetRing(0, 8, 45, 0, 15, 0x7F);
  SetRing(1, 12, 0, 30, 5, 0x7F);
  const test::MemberCall rings_written = Member("WriteSetup");
  EXPECT_EQ(rings_written.Result(), 0) << rings_written.ErrMsg().toStdString();
  EXPECT_EQ(clock_.Eeprom(kBellTable, 8), (qv::Bytes{0x00, 0x45, 0x08, 15, 0x30, 0x00, 0x12, 5}));
  Rings()->Clear();
  read = Member("ReadSetup");
  EXPECT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();
  const std::vector<std::string> written = {"08:45:00 15 127", "12:00:30 5 127"};
  EXPECT_EQ(RingRows(), written);
  if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty()) {
    EXPECT_TRUE(Screenshot(QSize(1040, 640)).save(QDir(folder).filePath(QStringLiteral("setup_oldclock_workmode.png"))));
  }
  // A ring on some weekdays only, or of no length, is refused before the table is cleared.
  for (const auto& week_and_length : {std::pair{0x3E, 5}, std::pair{0x7F, 0}}) {
    ASSERT_EQ(Member("ReadSetup").Result(), 0);
    SetRing(1, 12, 0, 30, week_and_length.second, week_and_length.first);
    const test::MemberCall refused = Member("WriteSetup");
    EXPECT_NE(refused.Result(), 0);
    EXPECT_TRUE(refused.ErrMsg().contains(QStringLiteral("打铃时间写入失败,"))) << refused.ErrMsg().toStdString();
    EXPECT_EQ(clock_.Eeprom(kBellTable, 8), (qv::Bytes{0x00, 0x45, 0x08, 15, 0x30, 0x00, 0x12, 5}));
  }

  for (const char* sheet : {"tsDisplaySetup", "tsDisplaySetupEx", "tsClockRecordFmt", "tsClockListCardFmt",
                            "tsICCardSetup", "tsFonts", "tsInterfaceParam"}) {
    setup_->SelectSheet(SheetPosition(QString::fromLatin1(sheet)));
    ASSERT_EQ(setup_->pages()->ActiveSheetName(), sheet);
    read = Member("ReadSetup");
    EXPECT_EQ(read.Result(), 11) << sheet;
    EXPECT_EQ(read.ErrMsg(), QStringLiteral("该设备没有此页设置,")) << sheet;
  }
  EXPECT_EQ(CurrentProtocolBytes(*carrier_, after_first_open), 0u);
}

// A clock of the first class keeps no swipe intervals and cannot read its lock time back: those
// steps fail at once with 11 and their texts, the lamps still round trip, nothing of the others is
// sent.
TEST_F(SetupOnOldClock, AFirstClassClockReportsTheValuesItLacks) {
  clock_.SetIdentity("Quorvanex008C1.20");  // the one-field identity of the first clocks
  ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
  test::MemberCall read = Member("ReadSetup");
  EXPECT_EQ(read.Result(), 11);
  EXPECT_EQ(read.ErrMsg(), QStringLiteral("门禁设置读取失败,打卡时间间隔设置读取失败,"));
  EXPECT_EQ(Edit("eGoodLed")->text(), "3");
  Edit("eGoodLed")->setText("9");
  // The values the clock could not give were never read, so they are not sent: the write says so.
  const test::MemberCall write = Member("WriteSetup");
  EXPECT_EQ(write.Result(), 11) << write.ErrMsg().toStdString();
  EXPECT_EQ(write.ErrMsg(), QString::fromUtf8("门禁设置写入失败,打卡时间间隔设置写失败,"));
  EXPECT_EQ(clock_.Value("CWG"), "09");
  EXPECT_EQ(clock_.Value("CI5"), "1E");
  EXPECT_EQ(clock_.Value("CH7"), "6");
  EXPECT_EQ(clock_.Value("CI8"), "05");
}

}  // namespace
}  // namespace qv::controls
