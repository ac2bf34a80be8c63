// The first-generation clock exports beyond routing: the clock-mode mapping, model folding,
// changing the clock id, the time text, and the exports without a handle or with a fixed answer.
#include <array>
#include <cstring>
#include <thread>

#include "clock_modes.h"
#include "device_api_fixture.h"
#include "library_state.h"
#include "sim/aeproto/device_settings.h"

namespace qv::testing {
namespace {

using deviceapi::BlockFromOldModes;
using deviceapi::OldClockModes;
using deviceapi::OldModesFromBlock;
using deviceapi::PutOldModes;
using deviceapi::WorkModeBlock;

// ---- the mapping, byte by byte -------------------------------------------------------------

// One mode bit on its own: the block it gives (from zeros) and the three values it reads back as.
struct ModeBit {
  // The three old mode values passed to BlockFromOldModes.
  OldClockModes in;
  WorkModeBlock block;  // bytes 2, 3, 6 at the defaults 0, 0x8F, 0
  // What OldModesFromBlock makes of that block. It differs from the input where several old bits
  // share one block bit or where a bit is not carried.
  OldClockModes back;
};

// Value 2 bit 0x01 shows the sharing. It sets 0x10 in byte 1 and 0x02 in byte 7. On the way back
// byte 7 restores the 0x01, while byte 1 yields 0x24 in value 3, since 0x04 and 0x20 of value 3
// set that same 0x10.
TEST(ClockModes, EachOldBitMapsToItsBlockBitAndBack) {
  const ModeBit table[] = {
      {{0x01, 0, 0}, {0x01, 0, 0, 0x8F, 0, 0, 0, 0}, {0x01, 0, 0}},
      {{0x02, 0, 0}, {0x02, 0, 0, 0x8F, 0, 0, 0, 0}, {0x02, 0, 0}},
      {{0x04, 0, 0}, {0x04, 0, 0, 0x8F, 0, 0, 0, 0}, {0x04, 0, 0}},
      {{0x08, 0, 0}, {0, 0x02, 0, 0x8F, 0, 0, 0, 0}, {0x08, 0, 0}},
      {{0x10, 0, 0}, {0, 0, 0, 0x8F, 0, 0, 0, 0}, {0, 0, 0}},  // not carried
      {{0x40, 0, 0}, {0x10, 0, 0, 0x8F, 0, 0, 0, 0}, {0x40, 0, 0}},
      {{0x80, 0, 0}, {0, 0x01, 0, 0x8F, 0, 0, 0, 0}, {0x80, 0, 0}},
      {{0, 0x01, 0}, {0, 0x10, 0, 0x8F, 0, 0, 0, 0x02}, {0, 0x01, 0x24}},
      {{0, 0x02, 0}, {0, 0x08, 0, 0x8F, 0, 0, 0, 0x04}, {0, 0x02, 0x02}},
      {{0, 0x04, 0}, {0, 0x08, 0, 0x8F, 0, 0, 0, 0}, {0, 0, 0x02}},
      {{0, 0x08, 0}, {0, 0, 0, 0x8F, 0x01, 0, 0, 0}, {0, 0x08, 0}},
      {{0, 0x10, 0}, {0, 0x04, 0, 0x8F, 0, 0, 0, 0}, {0, 0x10, 0x41}},
      {{0, 0, 0x01}, {0, 0x04, 0, 0x8F, 0, 0, 0, 0}, {0, 0x10, 0x41}},
      {{0, 0, 0x02}, {0, 0x08, 0, 0x8F, 0, 0, 0, 0}, {0, 0, 0x02}},
      {{0, 0, 0x04}, {0, 0x10, 0, 0x8F, 0, 0, 0, 0}, {0, 0, 0x24}},
      {{0, 0, 0x08}, {0, 0, 0, 0x8F, 0, 0, 0, 0}, {0, 0, 0}},  // not carried
      {{0, 0, 0x10}, {0, 0, 0, 0x8F, 0, 0x01, 0, 0}, {0, 0, 0x10}},
      {{0, 0, 0x20}, {0, 0x10, 0, 0x8F, 0, 0, 0, 0}, {0, 0, 0x24}},
      {{0, 0, 0x40}, {0, 0x04, 0, 0x8F, 0, 0, 0, 0}, {0, 0x10, 0x41}},
      {{0, 0, 0x80}, {0, 0, 0, 0x8F, 0, 0, 0, 0x01}, {0, 0, 0x80}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(::testing::Message() << int(row.in.value1) << " " << int(row.in.value2) << " " << int(row.in.value3));
    EXPECT_EQ(BlockFromOldModes(row.in), row.block);
    // Reads the table's block rather than the one just computed, so a mistake in one direction
    // cannot hide a mistake in the other.
    EXPECT_EQ(OldModesFromBlock(row.block), row.back);
  }
}

// The mapped bytes start at 0xFF, so old bits must be cleared and not just added to. 0x41 in value
// 1 becomes 0x01 | 0x10 = 0x11 in byte 0, and 0x80 in value 3 becomes 0x01 in byte 7.
TEST(ClockModes, PuttingTheValuesKeepsBytesTwoThreeAndSix) {
  WorkModeBlock block{0xFF, 0xFF, 0x55, 0x66, 0xFF, 0xFF, 0x77, 0xFF};
  PutOldModes({0x41, 0x00, 0x80}, block);
  EXPECT_EQ(block, (WorkModeBlock{0x11, 0x00, 0x55, 0x66, 0x00, 0x00, 0x77, 0x01}));
}

// The mapped bits: value 1 bits 0-3, 6, 7; value 2 bits 0-4; value 3 bits 0-2, 4-7.
std::vector<OldClockModes> SurvivingCombinations() {
  // A bit outside these masks leaves no trace in the block, so a combination holding one could not
  // come back equal.
  constexpr uint8_t kMask1 = 0xCF, kMask2 = 0x1F, kMask3 = 0xF7;
  std::vector<OldClockModes> kept;
  for (int a = 0; a < 256; ++a) {
    // Skipping unmapped bits before the inner loops leaves 64 * 32 * 128 = 262144 combinations to
    // convert instead of 16 million.
    if ((a & ~kMask1) != 0) continue;
    for (int b = 0; b < 256; ++b) {
      if ((b & ~kMask2) != 0) continue;
      for (int c = 0; c < 256; ++c) {
        if ((c & ~kMask3) != 0) continue;
        // The casts are needed because brace initialization does not allow narrowing from int.
        const OldClockModes m{uint8_t(a), uint8_t(b), uint8_t(c)};
        if (OldModesFromBlock(BlockFromOldModes(m)) == m) kept.push_back(m);
      }
    }
  }
  return kept;
}

// Several old bits share one block bit, so only some combinations come back as they went.
TEST(ClockModes, OnlyCombinationsWithoutSharedBitsRoundTrip) {
  // The count follows from the table. The six bits of value 1 are independent (64), as are 0x08 of
  // value 2 and 0x10 and 0x80 of value 3 (8). The bits sharing 0x04 in byte 1 go all or none (2).
  // The groups behind 0x10 and 0x08 in byte 1 have three stable states each (9). 64 * 8 * 2 * 9 =
  // 9216.
  EXPECT_EQ(SurvivingCombinations().size(), 9216u);
}

// ---- over the devices ----------------------------------------------------------------------

class FirstGenClock : public DeviceApiTest {
 protected:
  // The flag belongs to the library object and not to the fixture, so it is put back here even
  // when a test stops at a failed assertion. Otherwise later tests would run in compatibility
  // mode.
  void TearDown() override {
    deviceapi::Library().SetChangClockIdForTests(false);
    DeviceApiTest::TearDown();
  }
  // Opens device i and identifies it as clock 1, then drops the requests this took, so a test
  // counts its own traffic from zero. EXPECT is used because the ASSERT macros cannot return from
  // a function with a result.
  int32_t OpenCurrent(size_t i = 0) {
    const int32_t h = OpenDevice(i);
    EXPECT_NE(h, 0);
    EXPECT_EQ(CallClock(h, 1), 1);
    devices_[i].ClearRequests();
    return h;
  }
  // Looks into the simulated device's store directly, so it works even when the device is told not
  // to answer the mode read.
  std::array<uint8_t, 8> WorkMode(size_t i = 0) {
    return devices_[i].With<sim::ae::DeviceSettingStore>([](auto& s) { return s.work_mode; });
  }
  // Changes the type on the device's side, after which the library has to ask again to see it.
  void SetType(size_t i, uint8_t high, uint8_t low) {
    devices_[i].With<sim::ae::IdentityStore>([&](auto& s) { s.type = {high, low}; });
  }
};

TEST_F(FirstGenClock, SetClockModeKeepsTheDevicesOwnModesAndRoundTripsThroughTheDevice) {
  const int32_t h = OpenCurrent();
  devices_[0].With<sim::ae::DeviceSettingStore>([](auto& s) { s.work_mode = {0xFF, 0xFF, 0x55, 0x66, 0xFF, 0xFF, 0x77, 0xFF}; });
  const auto kept = SurvivingCombinations();
  // A step of 997 through 9216 entries picks ten combinations, enough for the path through the
  // device since the mapping itself is tested above.
  for (size_t i = 0; i < kept.size(); i += 997) {
    const OldClockModes m = kept[i];
    SCOPED_TRACE(i);
    ASSERT_EQ(SetClockMode(h, m.value1, m.value2, m.value3), 1);
    const auto block = WorkMode();
    // These three bytes have no old mode value, so SetClockMode has to read the block first and
    // write them back as found.
    EXPECT_EQ(block[2], 0x55);
    EXPECT_EQ(block[3], 0x66);
    EXPECT_EQ(block[6], 0x77);
    // Starting from -1 shows that all four outs are written, the fourth with 0.
    int32_t v[4] = {-1, -1, -1, -1};
    ASSERT_EQ(ReadClockModeEx(h, &v[0], &v[1], &v[2], &v[3]), 1);
    EXPECT_EQ(v[0], m.value1);
    EXPECT_EQ(v[1], m.value2);
    EXPECT_EQ(v[2], m.value3);
    EXPECT_EQ(v[3], 0);
  }
  // SetClockModeEx reads nothing and writes the defaults.
  devices_[0].ClearRequests();
  // The fourth argument, 99, leaves no mark in the block, and the 0x55, 0x66 and 0x77 from before
  // give way to the defaults.
  ASSERT_EQ(SetClockModeEx(h, 0x01, 0, 0, 99), 1);
  EXPECT_EQ(WorkMode(), (std::array<uint8_t, 8>{0x01, 0, 0, 0x8F, 0, 0, 0, 0}));
  EXPECT_EQ(Requests(0, 0x0103), 0u);
}

TEST_F(FirstGenClock, AFailedWorkModeReadWritesNothing) {
  const int32_t h = OpenCurrent();
  // An empty answer makes the block read fail. Writing after that would replace the device's own
  // bytes with guesses.
  devices_[0].Handle(0x0103, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return std::nullopt; });
  const auto before = WorkMode();
  EXPECT_EQ(SetClockMode(h, 1, 2, 3), 0);
  EXPECT_EQ(Requests(0, 0x0183), 0u);
  EXPECT_EQ(WorkMode(), before);
  int32_t v[3] = {7, 7, 7};
  EXPECT_EQ(ReadClockMode(h, &v[0], &v[1], &v[2]), 0);
  EXPECT_EQ(v[0] + v[1] + v[2], 0) << "the outs are cleared first";
}

// With the compatibility flag on, K63 and K21 read as K20 and K92 and K93 as K68; off, as they are.
TEST_F(FirstGenClock, ModelFoldingFollowsTheCompatibilityFlag) {
  // The type bytes given to the device and the model expected with the flag off and on.
  struct Case {
    uint8_t high, low;
    int32_t model, folded;
  };
  // The model's two digits are the low digit of the first byte and the high digit of the second:
  // 0x06, 0x33 is 63. Model 56 is the control that the flag must leave alone.
  const Case cases[] = {{0x06, 0x33, 63, 20}, {0x02, 0x13, 21, 20}, {0x09, 0x23, 92, 68},
                        {0x09, 0x33, 93, 68}, {0x05, 0x63, 56, 56}};
  const int32_t h = OpenCurrent();
  for (const auto& c : cases) {
    SetType(0, c.high, c.low);
    // Both settings run on one open handle, so the folding has to happen when the model is asked
    // for and not when the device is opened.
    for (const bool on : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.model << (on ? " folded" : ""));
      deviceapi::Library().SetChangClockIdForTests(on);
      int32_t model = 0, value = -1, sub = 0;
      double version = 0;
      uint8_t suffix = 0;
      ASSERT_EQ(GetClockModel(h, &model, &version, &value), 1);
      EXPECT_EQ(model, on ? c.folded : c.model);
      ASSERT_EQ(GetClockModelEx(h, &model, &version, &value, &suffix, &sub), 1);
      EXPECT_EQ(model, on ? c.folded : c.model);
      EXPECT_EQ(suffix, 1);
      EXPECT_EQ(sub, 1);
    }
  }
}

TEST_F(FirstGenClock, OldClockModelsFoldToo) {
  clocks_[1]->SetIdentity("QV,K63C,Ver 1.30");
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_EQ(CallClock(h, 2), 1);
  int32_t model = 0, value = 0;
  double version = 0;
  ASSERT_EQ(GetClockModel(h, &model, &version, &value), 1);
  EXPECT_EQ(model, 63);
  // The flag changes after the clock was identified, and the same handle now answers 20 for 63.
  deviceapi::Library().SetChangClockIdForTests(true);
  ASSERT_EQ(GetClockModel(h, &model, &version, &value), 1);
  EXPECT_EQ(model, 20);
}

// A current device keeps answering on the current protocol under its new id.
TEST_F(FirstGenClock, SetClockIdOnACurrentDeviceKeepsItOnTheCurrentProtocol) {
  const int32_t h = OpenCurrent();
  ASSERT_EQ(SetClockID(h, 7), 1);
  EXPECT_EQ(ControllerOf(h).current_clock_id(), 7);
  EXPECT_TRUE(ControllerOf(h).IsNewProtocol());
  EXPECT_EQ(GetClockVersionOrd(h, 0), 4);
  double when = 0;
  // Drops the traffic of the id change, so the single request expected below is the time read
  // alone, with no new identification before it.
  devices_[0].ClearRequests();
  EXPECT_EQ(ReadClockTime(h, &when), 1);
  const auto requests = devices_[0].requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, 0x0101);
  EXPECT_EQ(requests[0].address, Bytes{7}) << "addressed under the new id";
}

// Compatibility mode: 18 is sent as 12 (its hex digits read as decimal); 26 (0x1a) has a letter.
TEST_F(FirstGenClock, SetClockIdInCompatibilityModeSendsTheHexDigits) {
  const int32_t h = OpenCurrent();
  deviceapi::Library().SetChangClockIdForTests(true);
  // The refused id goes first, so that the request counts below can still be zero when they are
  // checked.
  EXPECT_EQ(SetClockID(h, 26), 0);
  EXPECT_EQ(Requests(0, 0x0080) + Requests(0, 0x0083), 0u);
  EXPECT_EQ(SetClockID(h, 18), 1);
  EXPECT_EQ(ControllerOf(h).current_clock_id(), 12);
  EXPECT_TRUE(ControllerOf(h).IsNewProtocol());
}

TEST_F(FirstGenClock, SetClockIdOnAnOldClock) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_EQ(CallClock(h, 1), 1);
  // The number of commands so far is also the index of the first one SetClockID will send.
  const size_t heard = LineCommands().size();
  ASSERT_EQ(SetClockID(h, 5), 1);
  const auto commands = LineCommands();
  ASSERT_GT(commands.size(), heard);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(commands[heard].rfind("CX", 0), 0u) << commands[heard];
  EXPECT_EQ(ControllerOf(h).current_clock_id(), 5);
  EXPECT_FALSE(ControllerOf(h).IsNewProtocol());
  EXPECT_EQ(SetClockID(0x7FFF0001, 5), 0);
}

TEST_F(FirstGenClock, ATimeTextThatNamesNoDayGivesZeroAndSendsNothing) {
  const int32_t h = OpenCurrent();
  // In turn: 30 February, 13 digits instead of 14, letters in the month, month 13, hour 24 with
  // minute 60, and no text at all.
  for (const char* text : {"20240230120000", "2024021312000", "2024AB13120000", "20241301120000", "20240213246000", ""}) {
    EXPECT_EQ(SetClockTimeString(h, text), 0) << text;
  }
  EXPECT_EQ(SetClockTimeString(h, nullptr), 0);
  EXPECT_TRUE(devices_[0].requests().empty());
  // 29 February exists in 2024, so this text passes the day check that stopped the 30th.
  ASSERT_EQ(SetClockTimeString(h, "20240229133007"), 1);
  char text[256] = {};
  ASSERT_EQ(ReadClockTimeString(h, text), 1);
  // The text read back has 12 characters, two fewer than the 14 that were set.
  EXPECT_EQ(std::strlen(text), 12u);
}

TEST_F(FirstGenClock, GetClockVersionOrdTellsTheProtocol) {
  EXPECT_EQ(GetClockVersionOrd(0x7FFF0001, 0), -1);
  EXPECT_EQ(GetClockVersionOrd(OpenCurrent(), 0), 4);
}

// The exports without a handle act on the default link only.
TEST_F(FirstGenClock, HandlelessExportsNeedTheDefaultLink) {
  char out[64] = {};
  EXPECT_EQ(BIG5TGB("\xA4\xA4", out), 0) << "no OpenCommPort yet";
  EXPECT_EQ(GBTBIG5("\xD6\xD0", out), 0);
  EXPECT_EQ(SetClockIDLen(2), 0);
  EXPECT_EQ(SetAutoTranslateCardNo(1), 0);
  EXPECT_EQ(GetAutoTranslateCardNo(), 0);
  // Opens a network device, which must not become the link these exports use.
  OpenDevice(0);
  EXPECT_EQ(BIG5TGB("\xA4\xA4", out), 0) << "a network link is no default link";

  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GBTBIG5("\xD6\xD0", out), 1);
  EXPECT_STREQ(out, "\xA4\xA4");
  EXPECT_EQ(BIG5TGB("\xA4\xA4", out), 1);
  EXPECT_STREQ(out, "\xD6\xD0");
  // 0x100 has a low byte of 0, so this switches the flag off, and the 0 returned is the new state
  // rather than an error.
  EXPECT_EQ(SetAutoTranslateCardNo(0x100), 0) << "only the low byte counts; the driver answers the flag";
  EXPECT_EQ(GetAutoTranslateCardNo(), 0);
  EXPECT_EQ(SetAutoTranslateCardNo(1), 1);
  EXPECT_EQ(GetAutoTranslateCardNo(), 1);
  EXPECT_EQ(SetClockIDLen(2), 1);
  EXPECT_EQ(SetClockIDLen(4), 0) << "the driver's refusal comes back";

  ASSERT_EQ(ClosePortHandle(h), 1);
  EXPECT_EQ(BIG5TGB("\xA4\xA4", out), 0) << "the closed default link is gone";
}

TEST_F(FirstGenClock, FixedAnswersWhateverLinksExist) {
  // The first round starts before this test opens a link and the second with the serial port
  // opened at the end of the first. Values set in round one must not show in round two.
  for (int round = 0; round < 2; ++round) {
    EXPECT_DOUBLE_EQ(GetDLLVersion(), 5.010039);
    EXPECT_EQ(GetEndChar(), 33);
    EXPECT_EQ(GetSystemLangID(), 936);
    EXPECT_EQ(GetRecentErrCode(), 0);
    EXPECT_EQ(GetPortTimeOut(5), 0);
    EXPECT_EQ(GetCmdVerify(), 1);
    EXPECT_EQ(SetCmdVerify(0), 1);
    EXPECT_EQ(SetCardStyle(0), 1);
    EXPECT_EQ(GetCardStyle(), 0);
    EXPECT_EQ(ClockVerOrd(1), 0);
    EXPECT_EQ(DataToRecord(1, 2, 3), 0);
    SetPortTimeOut(100);
    SetEndChar('#');
    EXPECT_EQ(GetEndChar(), 33);
    const int32_t h = OpenCommPort(kLineCom, 9600);
    EXPECT_EQ(ClearSocketBuff(h, 0), 0);
  }
  EXPECT_EQ(GetClockID(99, 9600), 0) << "a port that does not open";
  EXPECT_EQ(deviceapi::Controllers().FindSerial(99), nullptr) << "no controller stays behind";
}

// A line where no clock was ever identified goes to the old protocol.
TEST_F(FirstGenClock, ReadClockTimeOnANeverIdentifiedLinkReachesTheOldDriver) {
  // CallClock is left out on purpose, so the link has no known protocol when the time is read.
  const int32_t h = OpenCommPort(kLineCom, 9600);
  double when = 0;
  ReadClockTime(h, &when);
  // The result of the read is not checked, as only the last command on the line tells which driver
  // was used.
  EXPECT_EQ(LineCommands().back(), "CD");
}

}  // namespace
}  // namespace qv::testing
