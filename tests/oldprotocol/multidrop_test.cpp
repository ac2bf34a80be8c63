// Three simulated clocks on one serial line: calling, identifying and searching them through
// the driver and the real transport over a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "old_link_fixture.h"
#include "platform/serial.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"

namespace qv::testing {
namespace {

using sim::ascii::OldClock;

constexpr int kComPort = 5;

class MultiDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    first.SetClientCode(std::nullopt);
    second.SetClientCode(0x1A2B);
    far.SetClientCode(0xC0FFEE);
    line.Attach(1, first);
    line.Attach(2, second);
    line.Attach(300, far);
    ASSERT_TRUE(port.Start());
  }

  int32_t CallAndIdentify(OldHandle handle, int32_t address) {
    if (!driver->CallClockByAddr(handle, address)) return -1;
    int32_t model = 0;
    double version = 0;
    int32_t reader = 0;
    return driver->GetClockModel(handle, &model, &version, &reader) ? model : -1;
  }

  TimeoutScale fast{0.2};
  OldClock first{"Quorvanex008C1.20"};
  OldClock second{"QV,K56C,Ver 1.30"};
  OldClock far{"QV,K20C,Ver 2.10,1"};
  sim::ascii::MultiDropLine line;
  PortDriver port{line, kComPort};
  ComPtr<OldQVProtocol>& driver = port.driver;
};

TEST_F(MultiDrop, OnlyTheCalledClockAnswers) {
  const OldHandle handle = driver->OpenAndCallClock(kComPort, 9600, 2);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(line.commands().front().text, "CALL02");
  EXPECT_EQ(CallAndIdentify(handle, 2), 56);
  EXPECT_EQ(driver->Slot(kComPort).client_code, 0x1A2B);
  EXPECT_TRUE(first.commands().empty());
  EXPECT_TRUE(far.commands().empty());

  // Four hex digits for an address above 255; the slot identifies the clock it now calls.
  EXPECT_EQ(CallAndIdentify(handle, 300), 20);
  EXPECT_EQ(driver->address_width(), 2);
  EXPECT_EQ(far.commands().front().text, "CALL012C");
  EXPECT_EQ(driver->Slot(kComPort).device_class, 3) << "four fields: class 3";
  EXPECT_EQ(driver->Slot(kComPort).client_code, 0xC0FFEE);

  EXPECT_EQ(CallAndIdentify(handle, 1), 8);
  EXPECT_EQ(driver->address_width(), 1);
  EXPECT_EQ(first.commands().front().text, "CALL01");
  EXPECT_EQ(driver->Slot(kComPort).device_class, 1);

  // After "END" the line is in mark parity and no clock answers until the next call.
  driver->SetPortParity(handle, 0);
  ASSERT_TRUE(driver->EndCall(handle));
  platform::LineSettings settings;
  ASSERT_TRUE(platform::GetLineSettings(handle, settings));
  EXPECT_EQ(settings.parity, 3);
  char identity[kOldIdentTextSize] = {};
  EXPECT_FALSE(driver->GetClockVersion(handle, identity));

  // Recalling: a clock that no longer answers "CK" is called anew; one that answers is left be.
  ASSERT_TRUE(driver->RecallClock(handle, 2));
  EXPECT_EQ(line.selected(), 2);
  const size_t heard = line.commands().size();
  ASSERT_TRUE(driver->RecallClock(handle, 2));
  EXPECT_EQ(line.commands().size(), heard + 1) << "only \"CK\"";

  EXPECT_TRUE(driver->ReleasePort(handle));
  EXPECT_EQ(port.comm->GetDevHandle(), 0);
}

TEST_F(MultiDrop, CallsToAbsentClocksFail) {
  const OldHandle handle = driver->OpenAndCallClock(kComPort, 9600, 1);
  ASSERT_GT(handle, 0);
  EXPECT_FALSE(driver->CallClockByAddr(handle, 7));
  EXPECT_TRUE(driver->ProbeCallClock(handle, 2, 200));
  EXPECT_FALSE(driver->ProbeCallClock(handle, 9, 200));
  EXPECT_EQ(line.selected(), std::nullopt) << "the probe ends its call";
  EXPECT_TRUE(driver->ReleasePort(handle));
  EXPECT_EQ(driver->OpenAndCallClock(kComPort, 9600, 9), 0);
  EXPECT_EQ(port.comm->GetDevHandle(), 0);
}

TEST_F(MultiDrop, SearchListsEveryClockOnTheLine) {
  char found[kOldSearchTextSize] = {};
  EXPECT_EQ(driver->SearchClockOnPort(kComPort, 9600, found), 3);
  EXPECT_STREQ(found, "01;02;012C");
  EXPECT_EQ(port.comm->GetDevHandle(), 0) << "the search closes the port";
  EXPECT_EQ(driver->SearchClockOnPort(kComPort, 9600, nullptr), 0);
  EXPECT_EQ(driver->SearchClockOnPort(11, 9600, found), 0);
}

TEST_F(MultiDrop, BroadcastDownloadReachesEveryClock) {
  const OldHandle handle = driver->OpenAndCallClock(kComPort, 9600, 2);
  ASSERT_GT(handle, 0);
  int32_t model = 0, reader = 0;
  double version = 0;
  ASSERT_TRUE(driver->GetClockModel(handle, &model, &version, &reader));
  for (const char* card : {"98765", "12"}) {
    int32_t count = 0;
    ASSERT_TRUE(driver->BroadCastAllCard(handle, nullptr, 3, 0, card, nullptr, nullptr, nullptr, &count, 0));
  }
  int32_t sent = 0;
  ASSERT_TRUE(driver->BroadCastAllCard(handle, nullptr, 3, 1, nullptr, nullptr, nullptr, nullptr, &sent, 0));
  EXPECT_EQ(sent, 2);
  // The called K56 clock's card fields, bucket 12 before bucket 161.
  const std::vector<std::string> fields = {"0200000000000012", "0500000000098765"};
  for (OldClock* clock : {&first, &second, &far}) EXPECT_EQ(clock->List("black"), fields);
  EXPECT_EQ(second.broadcast_marks(), (std::vector<int>{4, 3, 3}));
  platform::LineSettings settings;
  ASSERT_TRUE(platform::GetLineSettings(handle, settings));
  EXPECT_EQ(settings.parity, 4);
  // The next call ends the broadcast: the cards of a single clock stay its own.
  ASSERT_TRUE(driver->CallClockByAddr(handle, 1));
  ASSERT_TRUE(driver->SetBlackCard(handle, "555"));
  EXPECT_EQ(second.List("black").size(), 2u);
}

}  // namespace
}  // namespace qv::testing
