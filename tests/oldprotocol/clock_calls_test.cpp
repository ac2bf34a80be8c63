// Calling a clock, its identification and the feature cache, against the simulated ASCII
// device through the real transport.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "old_link_fixture.h"
#include "platform/serial.h"
#include "platform/settings.h"

namespace qv::testing {
namespace {

// Runs the driver against a simulated clock and checks both sides of each exchange: the state kept
// in the driver's slot and the commands the device logged. A test scripts the replies, calls the
// clock, triggers an identification and then reads the results. Order matters, because the first
// call to a clock sends no identification query, while a later call or a model query does. The
// scripted replies and the check-byte mode also decide which class the clock gets, and with it
// which later commands are sent.
std::vector<std::string> Texts(const sim::ascii::Device& device) {
  std::vector<std::string> texts;
  for (const auto& c : device.commands()) texts.push_back(c.text);
  return texts;
}

// Compares whole texts, so counting CK does not include CK1.40.
size_t CountOf(const sim::ascii::Device& device, const std::string& text) {
  size_t n = 0;
  for (const auto& c : device.commands()) n += c.text == text;
  return n;
}

class ClockCall : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running on a link that never came up.
    ASSERT_TRUE(link.ready());
    // One scripted reply serves every address: CALL1A and CALL012C are both answered by it.
    link.Answer("CALL", "#OK");
    link.Answer("END", "#OK");
  }
  // Returns a reference to the driver's own slot, so each use sees the state after the latest
  // driver call.
  TOldSessionSlot& slot() { return link.driver->Slot(link.slot()); }

  // Declared before the link, so the shorter time-outs are set while the link is built and last
  // until it is gone.
  TimeoutScale fast{0.2};
  OldLink link{Wire::kPty};
};

TEST_F(ClockCall, CallWritesTheAddressInTheWidthItNeeds) {
  link.Answer("CK", "QV,K56C,Ver 1.30");
  link.Answer("CH5", "NSPT");
  OldQVProtocol& d = *link.driver.get();
  // 0x1A fits in one byte, so the address goes out as two hex digits.
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 0x1A));
  EXPECT_EQ(d.address_width(), 1);
  EXPECT_TRUE(slot().called);
  EXPECT_EQ(slot().clock_address, 0x1A);
  // The first call identifies only from a cached identification: no "CK" yet.
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"CALL1A"}));

  // 300 is 0x012C and needs four digits. The call to address 5 then returns to width 1, so the
  // width follows each address and does not stay at the largest one used.
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 300));
  EXPECT_EQ(d.address_width(), 2);
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 5));
  EXPECT_EQ(d.address_width(), 1);
  const auto texts = Texts(link.device);
  EXPECT_EQ(texts.front(), "CALL1A");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "CALL012C"), texts.end());
  // The first call sent no CK, so both come from the two calls after it.
  EXPECT_EQ(CountOf(link.device, "CK"), 2u) << "a called slot is identified on its next call";

  // The refused values lie just outside the address range, 0 to 0xFFFF; the last line has a good
  // address but an invalid handle.
  EXPECT_FALSE(d.CallClockByAddr(link.handle, -1));
  EXPECT_FALSE(d.CallClockByAddr(link.handle, 0x10000));
  EXPECT_FALSE(d.CallClockByAddr(-1, 1));
}

TEST_F(ClockCall, UnansweredCallLeavesTheSlotUncalled) {
  // Returning no value makes the device stay silent, in place of the fixture's #OK, so the driver
  // has to run into its time-out.
  link.device.Handle("CALL", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::nullopt; });
  EXPECT_FALSE(link.driver->CallClockByAddr(link.handle, 1));
  EXPECT_FALSE(slot().called);
}

TEST_F(ClockCall, EndCallSetsMarkParity) {
  OldQVProtocol& d = *link.driver.get();
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 1));
  // Sets another parity first, so the value found afterwards must come from EndCall.
  d.SetPortParity(link.handle, 0);
  EXPECT_TRUE(d.EndCall(link.handle));
  platform::LineSettings line;
  // Asks the port itself and not the driver, which proves the setting reached the line.
  ASSERT_TRUE(platform::GetLineSettings(link.handle, line));
  EXPECT_EQ(line.parity, 3);
  EXPECT_FALSE(slot().called);
  EXPECT_EQ(Texts(link.device).back(), "END");
}

TEST_F(ClockCall, IdentificationIsReadOnceAndCached) {
  link.Answer("CK", "QV,K09C,Ver 3.0,x");
  link.Answer("CH5", "1A2B");
  OldQVProtocol& d = *link.driver.get();
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 1));
  int32_t model = 0, reader = 0, sub_kind = 0;
  double version = 0;
  uint8_t suffix = 0;
  // No CK has been sent yet, so this call performs the identification. K09C gives model 9 and
  // reader 1, and the fourth field of the reply makes it class 3.
  ASSERT_TRUE(d.GetClockModelEx(link.handle, &model, &version, &reader, &suffix, &sub_kind));
  EXPECT_EQ(model, 9);
  EXPECT_DOUBLE_EQ(version, 3.0);
  EXPECT_EQ(reader, 1);
  EXPECT_EQ(sub_kind, 1);
  EXPECT_EQ(slot().device_class, 3);
  EXPECT_EQ(slot().client_code, 0x1A2B) << "a newer clock with a reader is asked for its client code";
  // Follows from the identity just read: model 9, version 3.0, with a reader and sub-kind 1.
  EXPECT_EQ(d.record_format(), 42);

  int32_t reader_flag = 0;
  ASSERT_TRUE(d.GetClockType(link.handle, &model, &version, &reader_flag));
  // This call reports the reader as a flag, -1 for present, where GetClockModelEx gave the reader
  // kind 1.
  EXPECT_EQ(reader_flag, -1);
  EXPECT_EQ(d.GetClockVersionOrd(link.handle, true), 3);
  EXPECT_EQ(CountOf(link.device, "CK"), 1u) << "the identification is cached in the slot";

  // Without the cache the called clock is asked again.
  EXPECT_EQ(d.GetClockVersionOrd(link.handle, false), 3);
  EXPECT_EQ(CountOf(link.device, "CK"), 2u);
}

TEST_F(ClockCall, CheckBytesPromoteANewerClockToClassThree) {
  link.Answer("CK", "QV,K56C,Ver 1.30");
  link.Answer("CH5", "NSPT");
  OldQVProtocol& d = *link.driver.get();
  // Check bytes are switched off on both ends, in the driver here and in the device on the next
  // line, so the two still understand each other.
  d.SetLinkCmdVerify(link.handle, 0);
  link.device.SetCheckMode(sim::ascii::CheckMode::kNever);
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 1));
  int32_t model = 0;
  double version = 0;
  int32_t reader = 0;
  ASSERT_TRUE(d.GetClockModel(link.handle, &model, &version, &reader));
  EXPECT_EQ(slot().device_class, 2) << "commands without check bytes: class 2 stays";
  EXPECT_EQ(d.IsCommandSupported(link.handle, 31), 0) << "the client code's NSPT is recorded";

  // A second link with check bytes left as they are. The identification text is the same as above,
  // yet the clock ends in class 3, so the text alone does not decide the class.
  OldLink checked(Wire::kUdp);
  ASSERT_TRUE(checked.ready());
  checked.Answer("CK", "QV,K56C,Ver 1.30");
  checked.Answer("CH5", "7");
  ASSERT_TRUE(checked.driver->GetClockModel(checked.handle, &model, &version, &reader));
  EXPECT_EQ(checked.driver->Slot(checked.slot()).device_class, 3);
}

TEST_F(ClockCall, RefusedIdentificationLeavesTheOutputs) {
  OldQVProtocol& d = *link.driver.get();
  // Two refusals and a reply with too few fields; all three must count as no identification.
  for (const char* reply : {"NSPT", "ERROR", "QV,K56C"}) {
    SCOPED_TRACE(reply);
    link.Answer("CK", reply);
    // A value no reply here could produce, so finding it again shows that the output was not
    // written.
    int32_t model = -7;
    double version = -7;
    int32_t reader = -7;
    EXPECT_FALSE(d.GetClockModel(link.handle, &model, &version, &reader));
    EXPECT_EQ(model, -7);
    EXPECT_EQ(reader, -7);
    EXPECT_FALSE(slot().identity_cached);
  }
  // From here the clock is called but silent on identification, and the version query must give 0
  // and not a class left from earlier.
  link.device.Handle("CK", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::nullopt; });
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 1));
  EXPECT_EQ(d.GetClockVersionOrd(link.handle, false), 0);
  char text[kOldIdentTextSize] = "unchanged";
  EXPECT_FALSE(d.ReadClockModelName(link.handle, text));
}

TEST_F(ClockCall, ModelNameAndVersionSetting) {
  link.Answer("CK", "QV, K61C ,Ver 1.31,2");
  link.Answer("CH5", "NSPT");
  OldQVProtocol& d = *link.driver.get();
  char name[kOldIdentTextSize] = {};
  // Runs before any call to the clock, so the name does not depend on a called slot. The blanks
  // around K61C in the reply are trimmed.
  ASSERT_TRUE(d.ReadClockModelName(link.handle, name));
  EXPECT_STREQ(name, "K61C");
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 1));
  ASSERT_EQ(d.GetClockVersionOrd(link.handle, true), 3);
  // The version is sent appended to CK, so the setting command begins like the identification
  // query and is given a reply of its own.
  link.Answer("CK1.40", "#OK");
  EXPECT_TRUE(d.SetClockVersion(link.handle, "1.40"));
  EXPECT_EQ(Texts(link.device).back(), "CK1.40");
}

TEST_F(ClockCall, ExplicitModelSetting) {
  OldQVProtocol& d = *link.driver.get();
  // The first four fields are passed to SetClockModelEx; the others are the state expected
  // afterwards.
  struct Case {
    int32_t model;
    double version;
    int32_t reader;
    int32_t sub_kind;
    int32_t device_class;
    bool translate;
    bool verify;
    int32_t format;
  };
  const Case cases[] = {
      {9, 2.0, 1, 1, 3, true, true, 64},   {9, 1.0, 1, 2, 3, true, true, 128}, {56, 1.0, 1, 1, 1, false, false, 32},
      {68, 1.3, 0, 1, 2, false, false, 32}, {0, 0.0, 0, 1, 2, false, false, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_TRUE(d.SetClockModelEx(link.handle, c.model, c.version, c.reader, c.sub_kind));
    EXPECT_EQ(slot().device_class, c.device_class);
    // Model 0 is accepted but leaves the slot without a set model, and the class falls back to 2.
    EXPECT_EQ(slot().model_set, c.model != 0);
    // A model set by the host does not count as an identification read from the clock.
    EXPECT_FALSE(slot().identity_cached);
    EXPECT_EQ(d.auto_translate(), c.translate);
    EXPECT_EQ(slot().command_verify != 0, c.verify);
    EXPECT_EQ(d.record_format(), c.format);
  }
  EXPECT_TRUE(link.device.commands().empty()) << "an uncalled slot asks nothing";
  EXPECT_TRUE(d.SetClockTypeEx(link.handle, 61, 1.2, 5, 1));
  // The reader was passed as 5 but is stored as 1.
  EXPECT_EQ(slot().reader, 1);
  EXPECT_EQ(d.GetModelClass(61), 3);
}

TEST_F(ClockCall, FeatureAnswersAreCachedPerSlot) {
  link.Answer("CK", "QV,K61C,Ver 1.31");
  link.Answer("CH5", "NSPT");
  link.Answer("CZ", "NSPT");
  link.Answer("CI01", "120");
  link.Answer("CI02", "0");
  link.Answer("CM", "010");
  link.Answer("CU0", "150");
  OldQVProtocol& d = *link.driver.get();
  // Check bytes would raise this clock to class 3; without them it stays in class 2, as the
  // assertion on the version query below confirms.
  d.SetLinkCmdVerify(link.handle, 0);
  link.device.SetCheckMode(sim::ascii::CheckMode::kNever);
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 1));
  ASSERT_EQ(d.GetClockVersionOrd(link.handle, false), 2);

  struct Case {
    int32_t feature;
    bool supported;
  };
  const Case cases[] = {
      {0, true},   // CI01 answered
      {1, false},  // CI02 answered 0 records
      {3, false},  {4, true},   {20, false}, {21, true}, {22, true},
      {19, false},  // CZ: NSPT
      {30, false},  // CM: odd length
      {37, true},   // CU0: a number
      {28, false}, {43, false}, {45, true}, {48, false},
  };
  for (const Case& c : cases) EXPECT_EQ(d.GetClockSupports(link.handle, c.feature), c.supported) << c.feature;
  // Reads the answers the loop above has settled, so it has to come after it.
  EXPECT_EQ(d.IsCommandSupported(link.handle, 1), 0);
  EXPECT_EQ(d.IsCommandSupported(link.handle, 0), 1);

  // Known answers are given without device I/O.
  const size_t before = link.device.commands().size();
  // Feature 31 is not in the table: it became known during identification, when CH5 was answered
  // with NSPT.
  for (int feature : {0, 1, 19, 30, 31, 37}) d.GetClockSupports(link.handle, feature);
  EXPECT_EQ(link.device.commands().size(), before);
  EXPECT_TRUE(d.GetClockSupports(-1, 19)) << "the default slot answers every feature";
}

TEST_F(ClockCall, BaudRateAndCardTimeOut) {
  link.Answer("CIC", "#OK");
  link.Answer("CIR", "#OK");
  link.Answer("CK", "QV,K68C,Ver 1.30");
  link.Answer("CH5", "NSPT");
  OldQVProtocol& d = *link.driver.get();
  ASSERT_TRUE(d.SetClockBaudRate(link.handle, 115200));
  EXPECT_EQ(Texts(link.device).back(), "CIC06");
  EXPECT_EQ(slot().baud, 115200);
  platform::LineSettings line;
  // The host's port must change speed together with the clock, or the two could no longer talk.
  ASSERT_TRUE(platform::GetLineSettings(link.handle, line));
  EXPECT_EQ(line.baud_rate, 115200);
  EXPECT_FALSE(d.SetClockBaudRate(link.handle, 0));

  // Only a class-2 clock from version 1.3 is told the card time-out.
  EXPECT_TRUE(d.SetPortRWCardTimeOut(link.handle, 2560));
  // The clock has not been identified yet, so the call succeeds without sending anything.
  EXPECT_EQ(CountOf(link.device, "CIR0A"), 0u);
  d.SetLinkCmdVerify(link.handle, 0);
  link.device.SetCheckMode(sim::ascii::CheckMode::kNever);
  // Two calls are needed because the first only marks the slot as called.
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 2));
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 3));  // identifies the called clock
  ASSERT_EQ(d.GetClockVersionOrd(link.handle, true), 2);
  EXPECT_TRUE(d.SetPortRWCardTimeOut(link.handle, 2560));
  EXPECT_EQ(Texts(link.device).back(), "CIR0A");
  EXPECT_EQ(d.card_timeout_ms(), 2560);
}

// Builds its own link on port 4 and leaves CALL unscripted at first, so the first attempt meets a
// silent clock.
TEST(ClockPort, OpenAndCallClosesTheLinkWhenNoClockAnswers) {
  TimeoutScale fast{0.2};
  OldLink link(Wire::kPty, 4);
  ASSERT_TRUE(link.ready());
  OldQVProtocol& d = *link.driver.get();
  // 0 means that the port opened but no clock answered; a port that does not exist gives -1.
  EXPECT_EQ(d.OpenAndCallClock(4, 9600, 1), 0);
  EXPECT_EQ(link.comm->GetDevHandle(), 0) << "closed through the transport that owns it";
  EXPECT_EQ(d.Slot(4).handle, 0);
  EXPECT_EQ(d.OpenAndCallClock(11, 9600, 1), -1) << "no such port";

  link.Answer("CALL", "#OK");
  link.Answer("END", "#OK");
  const OldHandle handle = d.OpenAndCallClock(4, 9600, 7);
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(d.Slot(4).called);

  // Releasing a called clock whose model the host set keeps its section in the slot file.
  char pattern[] = "/tmp/qv_release_XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  // Must be in place before the release, which writes the slot file.
  platform::SetSettingsDirOverride(folder);
  d.SetClockModelEx(handle, 56, 1.3, 1, 1);
  EXPECT_TRUE(d.ReleasePort(handle));
  platform::SetSettingsDirOverride({});
  EXPECT_EQ(link.comm->GetDevHandle(), 0);
  EXPECT_EQ(Texts(link.device).back(), "END");
  std::ifstream ini(folder / "Quorvanex.ini");
  std::string first_line;
  std::getline(ini, first_line);
  // The section is named after port 4 and clock address 7. getline removes only the line feed, so
  // the carriage return of the line ending remains in the text.
  EXPECT_EQ(first_line, "[COM4-7]\r");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qv::testing
