// The identity and settings commands of a clock against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include <cstring>

#include "clock_link.h"
#include "platform/serial.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Sends identity and settings operations through the driver to a simulated clock and compares the
// command texts and results. The table rows run through RunCommandCases, each on its own link with
// a preset device class, and an empty command list means nothing may reach the clock. The read
// tests reverse the direction: they store a reply with SetValue, call the driver and check the
// parsed value. Support for a command is remembered in the slot, so an earlier refusal changes
// what later calls on the same link do. The last test works on a port number instead of an open
// handle.
TEST(ClockSettings, SetCommandsByClass) {
  RunCommandCases({
      {"serial number", 3, [](D& d, OldHandle h) { return d.SetClockSerialNo(h, "SN123"); }, {"CH2SN123"}, true},
      {"address of four digits", 3, [](D& d, OldHandle h) { return d.SetClockID(h, 0x0102); }, {"CX0102"}, true},
      {"address of two digits", 2, [](D& d, OldHandle h) { return d.SetClockID(h, 0x7F); }, {"CX7F"}, true},
      {"address out of range", 3, [](D& d, OldHandle h) { return d.SetClockID(h, 0x10000); }, {}, false},
      {"first generation: address written, no reply read", 1,
       [](D& d, OldHandle h) { return d.SetClockID(h, 5); }, {"CX05"}, true},
      {"mark", 2, [](D& d, OldHandle h) { return d.SetClockMark(h, 'A'); }, {"CZA"}, true},
      {"modes", 2, [](D& d, OldHandle h) { return d.SetClockMode(h, 1, 0xAB, 7); }, {"CM01AB"}, true},
      {"four modes", 2, [](D& d, OldHandle h) { return d.SetClockModeEx(h, 1, 2, 3, 0x1FF); }, {"CM010203FF"}, true},
      {"modes as bits", 2, [](D& d, OldHandle h) { return d.SetClockModeStr(h, "00000001,10101011"); }, {"CM01AB"},
       true},
      {"modes as no bits", 2, [](D& d, OldHandle h) { return d.SetClockModeStr(h, ""); }, {}, false},
      {"parameter manager card", 2, [](D& d, OldHandle h) { return d.SetClockParamManagerCard(h, "1234"); },
       {"COS1234"}, true},
      {"start-up model ends at position 7", 2, [](D& d, OldHandle h) { return d.SetStartupShowClockModel(h, "K56"); },
       {"CHO20202020204B35362020202020202020"}, true},
      {"start-up model too long", 2, [](D& d, OldHandle h) { return d.SetStartupShowClockModel(h, "123456789"); },
       {}, false},
      {"card lengths", 2, [](D& d, OldHandle h) { return d.SetCardLength(h, 3, 4); }, {"CL0304"}, true},
      {"card length of three digits", 2, [](D& d, OldHandle h) { return d.SetCardLength(h, 100, 4); }, {}, false},
      {"manager card", 2, [](D& d, OldHandle h) { return d.SetManagerCard(h, "12345"); }, {"CO12345"}, true},
      {"first generation: manager card written", 1, [](D& d, OldHandle h) { return d.SetManagerCard(h, "12345"); },
       {"CO12345"}, true},
      {"super-user password", 3, [](D& d, OldHandle h) { return d.SetSuperUserPwd(h, 2, "12ab", 5); },
       {"CIS10012AB05"}, true},
      {"super-user password not hex", 3, [](D& d, OldHandle h) { return d.SetSuperUserPwd(h, 1, "12G4", 0); }, {},
       false},
      {"super-user password too long", 3, [](D& d, OldHandle h) { return d.SetSuperUserPwd(h, 1, "1234567", 0); },
       {}, false},
      {"super-user password on class 2", 2, [](D& d, OldHandle h) { return d.SetSuperUserPwd(h, 1, "1234", 0); }, {},
       false},
      {"time period", 2, [](D& d, OldHandle h) { return d.SetTimePeriod(h, "08001200"); }, {"C708001200"}, true},
      {"periods on", 2, [](D& d, OldHandle h) { return d.SetTimePeriodEnable(h, "1"); }, {"C7AB"}, true},
      {"periods off", 2, [](D& d, OldHandle h) { return d.SetTimePeriodEnable(h, "0"); }, {"C7AA"}, true},
      {"periods other", 2, [](D& d, OldHandle h) { return d.SetTimePeriodEnable(h, "yes"); }, {"C7AA"}, true},
      {"back data kind only", 2, [](D& d, OldHandle h) { return d.RealBackData(h, 2, nullptr); }, {"CNGD2"}, true},
      {"back data value and complements, not answered", 2,
       [](D& d, OldHandle h) {
         // The number before the comma is sent as two bytes, each followed by its complement: 300
         // is 0x012C, giving 01 FE 2C D3 behind the kind 3. The rest of the text is not sent. The
         // array is writable because the same parameter receives the reply for kind 4.
         char text[] = "300,rest";
         return d.RealBackData(h, 3, text);
       },
       {"CNGD301FE2CD3"}, true},
      {"invalid handle", 2, [](D& d, OldHandle) { return d.SetClockSerialNo(-1, "1"); }, {}, false},
  });
}

// Reads: the reply a clock holds, what the operation makes of it.
TEST(ClockSettings, ReadsParseTheReply) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // The preset identification keeps identification commands out of the exchange and selects the
  // class 2 forms of the reads.
  Identify(link, 2);
  OldQVProtocol& d = *link.driver.get();
  auto& clock = link.device;

  char text[kOldReadTextSize];
  clock.SetValue("CH1", "A1B2C3");
  ASSERT_TRUE(d.ReadClockSerialNo(link.handle, text));
  EXPECT_STREQ(text, "A1B2C3");
  // An answered read records its feature as supported, here 35 for the serial number; a refused
  // one records 0.
  EXPECT_EQ(d.IsCommandSupported(link.handle, 35), 1);

  char mark = 0;
  // Only the first character of the reply is the mark, so the 9 is dropped.
  clock.SetValue("CZ", "Z9");
  ASSERT_TRUE(d.ReadClockMark(link.handle, &mark));
  EXPECT_EQ(mark, 'Z');

  struct ModeCase {
    const char* reply;
    bool ok;
    int32_t m1, m2, m3, m4;
  };
  // The reply is read as pairs of hex digits, one per mode, and modes without a pair become 0:
  // "0102" gives 1, 2, 0, 0. One bad pair fails the whole reply, so "01GG" returns 0 even for the
  // first mode.
  const ModeCase modes[] = {
      {"010203", true, 1, 2, 3, 0}, {"0102", true, 1, 2, 0, 0}, {"01020304", true, 1, 2, 3, 4},
      {"01GG", false, 0, 0, 0, 0},  {"FF", true, 255, 0, 0, 0},
  };
  for (const ModeCase& m : modes) {
    SCOPED_TRACE(m.reply);
    clock.SetValue("CM", m.reply);
    // Starting at -1 makes the expected zeros meaningful: they show that the read wrote all four
    // outputs, on failure too.
    int32_t m1 = -1, m2 = -1, m3 = -1, m4 = -1;
    EXPECT_EQ(d.ReadClockModeEx(link.handle, &m1, &m2, &m3, &m4), m.ok);
    EXPECT_EQ(std::vector<int32_t>({m1, m2, m3, m4}), std::vector<int32_t>({m.m1, m.m2, m.m3, m.m4}));
  }
  // Each hex pair becomes eight bits, joined by commas: 01 is 00000001 and AB is 10101011.
  // SetClockModeStr accepts the same text.
  clock.SetValue("CM", "01AB");
  ASSERT_TRUE(d.ReadClockModeStr(link.handle, text));
  EXPECT_STREQ(text, "00000001,10101011");
  clock.SetValue("CM", "01A");
  EXPECT_FALSE(d.ReadClockModeStr(link.handle, text)) << "odd length";

  int32_t l1 = 0, l2 = 0;
  // The reply does not have the form of the set command, which sends lengths 3 and 4 as "CL0304";
  // here "31" is read as the lengths 2 and 4.
  clock.SetValue("CL", "31");
  ASSERT_TRUE(d.ReadCardLength(link.handle, &l1, &l2));
  EXPECT_EQ(l1, 2);
  EXPECT_EQ(l2, 4);

  clock.SetValue("C7", "08001200");
  ASSERT_TRUE(d.ReadTimePeriod(link.handle, text));
  EXPECT_STREQ(text, "08001200");
  // The letters do not mirror the set command: switching on sends "C7AB", while a reply of "A" is
  // what reads as "1".
  for (auto [reply, enabled] : {std::pair{"A", "1"}, std::pair{"B", "0"}}) {
    clock.SetValue("C7A", reply);
    ASSERT_TRUE(d.ReadTimePeriodEnable(link.handle, text));
    EXPECT_STREQ(text, enabled);
  }

  // For kind 4 the text argument is an output and receives the reply whole, commas included.
  clock.SetValue("CNGD", "7,8,9");
  ASSERT_TRUE(d.RealBackData(link.handle, 4, text));
  EXPECT_STREQ(text, "7,8,9");

  int32_t state = -1;
  // The first letter decides, in either case, and what follows it is ignored: "e1" is locked like
  // "E", and "N" is not.
  for (auto [reply, locked] : {std::pair{"E", 1}, std::pair{"e1", 1}, std::pair{"N", 0}}) {
    clock.SetValue("ER", reply);
    ASSERT_TRUE(d.RealReadLockState(link.handle, 5, &state));
    EXPECT_EQ(state, locked);
  }
  // The argument 5 appears twice in the command, each time as two digits.
  EXPECT_EQ(Texts(clock).back(), "ER0505");

  // A reply longer than the caller's buffer holds is not handed out.
  clock.SetValue("C7", std::string(kOldReadTextSize, '1'));
  // The reply has as many characters as the buffer has bytes, which leaves no room for the
  // terminator. The read fails, and the buffer is emptied instead of keeping the earlier "7,8,9"
  // or a cut text.
  EXPECT_FALSE(d.ReadTimePeriod(link.handle, text));
  EXPECT_STREQ(text, "");
}

// A refusal with NSPT is remembered in the slot, so the next read of that feature fails without
// sending anything.
TEST(ClockSettings, UnsupportedReadsAreAskedOnce) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  OldQVProtocol& d = *link.driver.get();
  // The initial text shows that a refused read leaves the caller's buffer alone, unlike a reply
  // that is too long.
  char text[kOldReadTextSize] = "kept";
  EXPECT_FALSE(d.ReadClockSerialNo(link.handle, text));  // "CH1" never stored: NSPT
  EXPECT_EQ(d.GetRecentErrCode(), kOldNotSupported);
  EXPECT_EQ(d.IsCommandSupported(link.handle, 35), 0);
  EXPECT_FALSE(d.ReadClockSerialNo(link.handle, text));
  EXPECT_STREQ(text, "kept");
  // Two reads but one command: the second was answered from the recorded feature.
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"CH1"}));

  // A refused set command records its feature in the same way as a read, here 42 for the address.
  link.device.Handle("CX", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("NSPT"); });
  EXPECT_FALSE(d.SetClockID(link.handle, 9));
  EXPECT_EQ(d.IsCommandSupported(link.handle, 42), 0);
}

TEST(ClockSettings, ManagerCardReadByClass) {
  // Class 1 asks with "CV", classes 2 and 3 with "CO". The value is stored under the expected word
  // alone, so asking with the other one would not return the card.
  for (auto [device_class, command] : {std::pair{1, "CV"}, std::pair{2, "CO"}, std::pair{3, "CO"}}) {
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    Identify(link, device_class);
    link.device.SetValue(command, "0012345678");
    char card[kOldCardTextSize] = {};
    ASSERT_TRUE(link.driver->ReadManagerCard(link.handle, card));
    EXPECT_STREQ(card, "0012345678");
    EXPECT_EQ(Texts(link.device), (std::vector<std::string>{command}));
    EXPECT_EQ(link.driver->IsCommandSupported(link.handle, 24), 1);
  }
}

TEST(ClockSettings, ClockAddressOfAClockOnAPort) {
  constexpr int kComPort = 6;
  TimeoutScale fast{0.2};
  sim::ascii::OldClock clock("QV,K56C,Ver 1.30");
  clock.SetAddress(0x12);
  PortDriver port(clock, kComPort);
  ASSERT_TRUE(port.Start());
  auto& driver = port.driver;
  EXPECT_EQ(driver->GetClockID(kComPort, 9600), 0x12);
  // The session is opened, the clock called by its address in hex, the baud code set to 0 and the
  // session ended. GetClockID opens and closes the port itself, so the caller holds no handle.
  EXPECT_EQ(Texts(clock), (std::vector<std::string>{"ENTER", "CALL12", "CIC00", "END"}));
  EXPECT_EQ(clock.baud_code(), 0) << "the clock goes back to 9600 baud";
  EXPECT_EQ(driver->Slot(kComPort).handle, 0) << "the port is closed again";

  // A result of 0 stands for failure, whether the clock refuses the session or the port does not
  // exist.
  clock.SetValue("ENTER", "NSPT");
  EXPECT_EQ(driver->GetClockID(kComPort, 9600), 0);
  EXPECT_EQ(driver->GetClockID(11, 9600), 0) << "no such port";
}

}  // namespace
}  // namespace qv::testing
