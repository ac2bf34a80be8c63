// Selecting clocks on a shared link through the exports: calling clocks alternately on the
// multi-drop line and on UDP, and first calls on a freshly opened line.
#include <algorithm>
#include <string>
#include <vector>

#include "device_api_fixture.h"

namespace qv::testing {
namespace {

// 2026-03-14 08:30:00 as a host date-time.
constexpr double kSetTime = 46095.0 + 8.5 / 24.0;

class ClockSelection : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    line_.Attach(300, far_);
  }

  // The identification text the called clock gives through the export.
  static std::string VersionOf(int32_t handle) {
    char text[1024] = {};
    if (!GetClockVersion(handle, text)) return "(no answer)";
    return text;
  }
  // The texts of the commands `clock` was handed.
  static std::vector<std::string> Heard(const sim::ascii::OldClock& clock) {
    std::vector<std::string> texts;
    for (const auto& c : clock.commands()) texts.push_back(c.text);
    return texts;
  }

  sim::ascii::OldClock far_{"QV,K20C,Ver 2.10,1"};
};

// Calling a clock identified before on the line ends the call of the other clock and calls it
// again, so the commands that follow reach the clock the host selected.
TEST_F(ClockSelection, CallingClocksAlternatelyOnTheLineReachesEachOne) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(h, 0);
  ASSERT_EQ(CallClock(h, 2), 1);
  ASSERT_EQ(CallClock(h, 300), 1);
  EXPECT_EQ(VersionOf(h), "QV,K20C,Ver 2.10,1");

  const size_t far_heard = far_.commands().size();
  const size_t before = LineCommands().size();
  ASSERT_EQ(CallClock(h, 2), 1);
  const auto heard = LineCommandsFrom(before);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], "END");
  EXPECT_EQ(heard[1], "CALL02");
  ASSERT_GT(far_.commands().size(), far_heard);
  EXPECT_EQ(far_.commands()[far_heard].text, "END") << "the end goes to the clock called before";
  EXPECT_EQ(line_.selected(), std::optional<uint16_t>(2));
  EXPECT_EQ(ControllerOf(h).current_clock_id(), 2);

  EXPECT_EQ(VersionOf(h), "QV,K56C,Ver 1.30");
  const size_t far_before_set = far_.commands().size();
  ASSERT_EQ(SetClockTime(h, kSetTime), 1);
  EXPECT_EQ(clocks_[1]->TimeText().substr(0, 12), "202603140830");
  EXPECT_EQ(far_.commands().size(), far_before_set) << "clock 300 hears nothing of clock 2's setting";

  // And back: clock 300 again, clock 1 for the first time, clock 300 once more.
  ASSERT_EQ(CallClock(h, 300), 1);
  EXPECT_EQ(VersionOf(h), "QV,K20C,Ver 2.10,1");
  ASSERT_EQ(CallClock(h, 1), 1);
  EXPECT_EQ(VersionOf(h), "Quorvanex008C1.20");
  ASSERT_EQ(CallClock(h, 300), 1);
  EXPECT_EQ(VersionOf(h), "QV,K20C,Ver 2.10,1");
  double when = 0;
  ASSERT_EQ(ReadClockTime(h, &when), 1);
  EXPECT_NE(far_.TimeText().substr(0, 12), "202603140830");

  // The clock called already is selected without traffic.
  const size_t settled = LineCommands().size();
  ASSERT_EQ(CallClock(h, 300), 1);
  EXPECT_EQ(LineCommands().size(), settled);
  EXPECT_EQ(ClosePortHandle(h), 1);
}

// Current-protocol devices are selected by their address alone: each frame carries the address
// of the clock called last.
TEST_F(ClockSelection, CallingCurrentDevicesAlternatelyAddressesEachOne) {
  const int32_t h = OpenDevice(0);
  ASSERT_NE(h, 0);
  double when = 0;
  for (const int32_t id : {1, 2, 1, 2}) {
    ASSERT_EQ(CallClock(h, id), 1) << id;
    devices_[0].ClearRequests();
    ASSERT_EQ(ReadClockTime(h, &when), 1) << id;
    const auto requests = devices_[0].requests();
    ASSERT_EQ(requests.size(), 1u) << id;
    EXPECT_EQ(requests[0].command, 0x0101);
    EXPECT_EQ(HexOf(requests[0].address), id == 1 ? "01" : "02") << id;
  }
}

// The first call on a freshly opened line reaches clocks 1, 2 and 300 at once: the check byte
// behind a call is taken with it, also where the call follows the bytes of the current-protocol
// probe that no clock answered.
TEST_F(ClockSelection, TheFirstCallOnAFreshLineReachesEachClock) {
  constexpr int kFreshCom = 1;  // a port the old-protocol driver keeps a session for
  const struct {
    int32_t id;
    const char* call;
    const char* identity;
  } kClocks[] = {
      {1, "CALL01", "Quorvanex008C1.20"},
      {2, "CALL02", "QV,K56C,Ver 1.30"},
      {300, "CALL012C", "QV,K20C,Ver 2.10,1"},
  };
  for (const auto& k : kClocks) {
    SCOPED_TRACE(k.id);
    sim::ascii::OldClock clock{k.identity};
    sim::ascii::MultiDropLine line;
    line.Attach(static_cast<uint16_t>(k.id), clock);
    sim::PtyCarrier carrier{line};
    ASSERT_TRUE(carrier.Start());
    setenv(ComSetting(kFreshCom).c_str(), carrier.slave_path().c_str(), 1);
    const int32_t h = OpenCommPort(kFreshCom, 9600);
    ASSERT_NE(h, 0);
    EXPECT_EQ(CallClock(h, k.id), 1);
    EXPECT_EQ(VersionOf(h), k.identity);
    const auto commands = line.commands();
    const auto first_call = std::find_if(commands.begin(), commands.end(),
                                         [](const sim::ascii::Command& c) { return c.text.find("CALL") != std::string::npos; });
    ASSERT_NE(first_call, commands.end());
    EXPECT_EQ(first_call->text, k.call) << "the call starts a command of its own";
    EXPECT_TRUE(first_call->had_check) << "its check byte goes with it";
    ASSERT_NE(first_call + 1, commands.end());
    EXPECT_EQ(first_call[1].text, "CK") << "and does not lead the next command";
    EXPECT_EQ(ClosePortHandle(h), 1);
    carrier.Stop();
    unsetenv(ComSetting(kFreshCom).c_str());
  }
}

}  // namespace
}  // namespace qv::testing
