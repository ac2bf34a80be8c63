// End to end in one process: the setup control on the device server QuorvanexDrv over a simulated
// old-protocol clock on a multi-drop line behind a pseudo-terminal. The run-mode page's status
// lamps, the one set of values the device server reaches on such a clock, are read, changed,
// written and read back; every other page of the clock fails at once with its own text, and after
// the clock's first open the line hears no current-protocol probe again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "devserver/device_server.h"
#include "oldprotocol/old_timing.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

constexpr int kLineCom = 57;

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
    // The lamp times the clock holds (a clock never set answers that it has none).
    clock_.SetValue("CWG", "03");
    clock_.SetValue("CWE", "05");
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

  sim::ascii::OldClock clock_{"QV,K56C,Ver 1.30"};
  sim::ascii::MultiDropLine line_;
  std::unique_ptr<sim::PtyCarrier> carrier_;
  TFDevSetup* setup_ = nullptr;
};

TEST_F(SetupOnOldClock, TheLampsRoundTripAndThePagesTheClockLacksFailAtOnce) {
  ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
  ASSERT_EQ(setup_->pages()->ActiveSheetName(), "tsRunMode");
  const size_t after_first_open = carrier_->received().size();

  test::MemberCall read = Member("ReadSetup");
  ASSERT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();
  EXPECT_TRUE(setup_->oldProtocolDevice());
  EXPECT_EQ(Edit("eGoodLed")->text(), "3");
  EXPECT_EQ(Edit("eErrorLed")->text(), "5");
  Edit("eGoodLed")->setText("7");
  Edit("eErrorLed")->setText("12");
  const test::MemberCall write = Member("WriteSetup");
  EXPECT_EQ(write.Result(), 0) << write.ErrMsg().toStdString();
  Edit("eGoodLed")->clear();
  Edit("eErrorLed")->clear();
  read = Member("ReadSetup");
  EXPECT_EQ(read.Result(), 0) << read.ErrMsg().toStdString();
  EXPECT_EQ(Edit("eGoodLed")->text(), "7");
  EXPECT_EQ(Edit("eErrorLed")->text(), "12");
  if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty()) {
    EXPECT_TRUE(Screenshot(QSize(1040, 640)).save(QDir(folder).filePath(QStringLiteral("setup_oldclock_runmode.png"))));
  }

  for (const char* sheet : {"tsDisplaySetup", "tsWorkMode", "tsDisplaySetupEx", "tsClockRecordFmt", "tsClockListCardFmt",
                            "tsICCardSetup", "tsFonts", "tsInterfaceParam"}) {
    setup_->SelectSheet(SheetPosition(QString::fromLatin1(sheet)));
    ASSERT_EQ(setup_->pages()->ActiveSheetName(), sheet);
    read = Member("ReadSetup");
    EXPECT_EQ(read.Result(), 11) << sheet;
    EXPECT_EQ(read.ErrMsg(), QStringLiteral("该设备没有此页设置,")) << sheet;
  }
  EXPECT_EQ(CurrentProtocolBytes(*carrier_, after_first_open), 0u);
}

}  // namespace
}  // namespace qv::controls
