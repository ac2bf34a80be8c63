// Selecting clocks on a shared link through the exports: calling clocks alternately on the
// multi-drop line and on UDP, and first calls on a freshly opened line.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_api_fixture.h"

namespace qv::testing {
namespace {

// 2026-03-14 08:30:00 as a host date-time.
constexpr double kSetTime = 46095.0 + 8.5 / 24.0;

// The identification text the called clock gives through the export.
std::string VersionOf(int32_t handle) {
  char text[1024] = {};
  if (!GetClockVersion(handle, text)) return "(no answer)";
  return text;
}

class ClockSelection : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    line_.Attach(300, far_);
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

// A call to a clock nobody answers goes out on the line, so the clock called before no longer
// listens: calling it again sends its call instead of taking it as still called.
TEST_F(ClockSelection, AClockCalledBeforeAnUnansweredCallIsCalledAgain) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(h, 0);
  ASSERT_EQ(CallClock(h, 2), 1);
  EXPECT_EQ(VersionOf(h), "QV,K56C,Ver 1.30");
  EXPECT_EQ(CallClock(h, 44), 0) << "no clock 44 on the line";
  const size_t before = LineCommands().size();
  ASSERT_EQ(CallClock(h, 2), 1);
  const auto heard = LineCommandsFrom(before);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "CALL02"), heard.end());
  EXPECT_EQ(line_.selected(), std::optional<uint16_t>(2));
  EXPECT_EQ(VersionOf(h), "QV,K56C,Ver 1.30");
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

// Three old-protocol clocks behind a serial converter on one UDP port: only the called clock
// answers.
class ConverterClocks : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    converter_line_.Attach(1, one_);
    converter_line_.Attach(2, two_);
    converter_line_.Attach(300, far_);
    ASSERT_TRUE(converter_.Start());
    handle_ = OpenClientSocket("127.0.0.1", converter_.port());
    ASSERT_NE(handle_, 0);
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    converter_.Stop();
  }

  std::vector<std::string> ConverterHeard() const {
    std::vector<std::string> texts;
    for (const auto& c : converter_line_.commands()) texts.push_back(c.text);
    return texts;
  }
  size_t Heard(const std::string& text) const {
    const auto all = ConverterHeard();
    return static_cast<size_t>(std::count(all.begin(), all.end(), text));
  }

  sim::ascii::OldClock one_{"Quorvanex008C1.20"};
  sim::ascii::OldClock two_{"QV,K56C,Ver 1.30"};
  sim::ascii::OldClock far_{"QV,K20C,Ver 2.10,1"};
  sim::ascii::MultiDropLine converter_line_;
  sim::UdpCarrier converter_{converter_line_};
  int32_t handle_ = 0;
};

// Identification, the clock, the records and a name list of the clock the host called, and
// none of the others'.
TEST_F(ConverterClocks, TheCalledClockIsIdentifiedReadAndSet) {
  EXPECT_EQ(CallClock(handle_, 44), 0) << "no clock 44 behind the converter";
  EXPECT_EQ(converter_line_.selected(), std::nullopt);

  for (uint8_t n = 0; n < 3; ++n) two_.AddRecord(Bytes(16, static_cast<uint8_t>(0x11 * (n + 1))));
  ASSERT_EQ(CallClock(handle_, 2), 1);
  EXPECT_GE(Heard("CALL02"), 1u);
  EXPECT_EQ(converter_line_.selected(), std::optional<uint16_t>(2));
  TClockIdentity identity{};
  ControllerOf(handle_).GetClockIdentity(identity);
  EXPECT_EQ(+identity.protocol_kind, 1);
  EXPECT_EQ(+identity.model_code, 56);
  EXPECT_EQ(VersionOf(handle_), "QV,K56C,Ver 1.30");

  ASSERT_EQ(SetClockTime(handle_, kSetTime), 1);
  EXPECT_EQ(two_.TimeText().substr(0, 12), "202603140830");
  double when = 0;
  ASSERT_EQ(ReadClockTime(handle_, &when), 1);
  EXPECT_NEAR(when, kSetTime, 1.0 / 24);

  int32_t count = 0;
  auto block = std::make_unique<TDeviceRecordBlock>();
  ASSERT_EQ(ReadDeviceRecord(handle_, &count, block.get()), 0);
  EXPECT_EQ(count, 3);
  EXPECT_NE(block->Records[2].CardNo[0], 0);

  TNameListEntry entries[QV_NAME_LIST_ENTRIES_PER_BLOCK] = {};
  entries[0].listtype = 0;
  std::strcpy(entries[0].cardno, "98765");
  ASSERT_EQ(DownLoadNameList(handle_, 1, entries), 0);
  EXPECT_EQ(two_.List("black").size(), 1u);

  for (const sim::ascii::OldClock* other : {&one_, &far_}) {
    EXPECT_TRUE(other->commands().empty()) << "an uncalled clock hears nothing";
    EXPECT_TRUE(other->List("black").empty());
    EXPECT_NE(other->TimeText().substr(0, 12), "202603140830");
  }
  UnCallClock(handle_);
  EXPECT_EQ(converter_line_.selected(), std::nullopt) << "the call is ended";
  EXPECT_EQ(ConverterHeard().back(), "END");
}

// A clock on a network link that sends no check bytes: its answer to the call tells the driver
// so, the device stays in class 2 and its record block (without a check byte) is read. Without
// the call the driver kept the check bytes the link starts with and waited for the block's
// check byte three times.
TEST_F(ConverterClocks, ACallTeachesTheDriverAClockWithoutCheckBytes) {
  sim::ascii::OldClock plain{"QV,K56C,Ver 1.30"};
  plain.SetCheckMode(sim::ascii::CheckMode::kNever);
  for (uint8_t n = 0; n < 3; ++n) plain.AddRecord(Bytes(16, static_cast<uint8_t>(0x11 * (n + 1))));
  sim::UdpCarrier carrier{plain};
  ASSERT_TRUE(carrier.Start());
  const int32_t h = OpenClientSocket("127.0.0.1", carrier.port());
  ASSERT_NE(h, 0);
  ASSERT_EQ(CallClock(h, 2), 1);
  EXPECT_EQ(plain.commands().front().text, "CALL02");
  EXPECT_EQ(GetClockVersionOrd(h, 1), 2);
  int32_t count = 0;
  auto block = std::make_unique<TDeviceRecordBlock>();
  EXPECT_EQ(ReadDeviceRecord(h, &count, block.get()), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CloseClientSocket(h), 1);
  carrier.Stop();
}

// Clocks called alternately behind the converter each answer for themselves.
TEST_F(ConverterClocks, ClocksCalledAlternatelyEachAnswer) {
  const struct {
    int32_t id;
    const char* identity;
  } kTurns[] = {{2, "QV,K56C,Ver 1.30"}, {300, "QV,K20C,Ver 2.10,1"}, {1, "Quorvanex008C1.20"},
                {2, "QV,K56C,Ver 1.30"}, {300, "QV,K20C,Ver 2.10,1"}};
  for (const auto& turn : kTurns) {
    ASSERT_EQ(CallClock(handle_, turn.id), 1) << turn.id;
    EXPECT_EQ(converter_line_.selected(), std::optional<uint16_t>(static_cast<uint16_t>(turn.id)));
    EXPECT_EQ(VersionOf(handle_), turn.identity);
  }
  ASSERT_EQ(SetClockTime(handle_, kSetTime), 1);
  EXPECT_EQ(far_.TimeText().substr(0, 12), "202603140830");
  EXPECT_NE(two_.TimeText().substr(0, 12), "202603140830");
}

}  // namespace
}  // namespace qv::testing
