// The terminal parameter, data-page and real-time purse commands against the simulated
// old-protocol clock.
#include <gtest/gtest.h>

#include "clock_link.h"
#include "oldprotocol/terminal_status.h"
#include "oldprotocol/terminal_texts.h"
#include "platform/serial.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Turns a call that returns a status code into an Operation that answers whether the code was the
// expected one. In the rate time rows below, true therefore means "the expected status came back",
// even when that status is kRateTimeBadArgument.
Operation Status(std::function<int32_t(D&, OldHandle)> call, int32_t expected) {
  return [call, expected](D& d, OldHandle h) { return call(d, h) == expected; };
}

// Each row gives the driver call, the command texts it should put on the wire and the result it
// should return. Most limits are tried from both sides or just outside: lamp time 99 goes out as
// two digits and 100 is refused, and an add-money text has to be eight characters, so seven fail.
TEST(TerminalCommands, CommandsOnTheWire) {
  // Numbers are written in different bases. Add money turns 100 into the six hex digits 000064,
  // which is why 0x1000000, one above 24 bits, is refused. K44 type 11 writes each byte of
  // 0x01020304 as two decimal digits, so the byte 0x64, which is 100, does not fit. Lamp times and
  // the rate time 300 are plain decimal.
  RunCommandCases({
      {"lamp 2", 3, [](D& d, OldHandle h) { return d.SetStateLampTime(h, 2, 5); }, {"CWE05"}, true},
      {"lamp 1", 3, [](D& d, OldHandle h) { return d.SetStateLampTime(h, 1, 99); }, {"CWG99"}, true},
      {"lamp time 100", 3, [](D& d, OldHandle h) { return d.SetStateLampTime(h, 3, 100); }, {}, false},
      {"lamp 4", 3, [](D& d, OldHandle h) { return d.SetStateLampTime(h, 4, 1); }, {}, false},
      {"K20 kind 1", 3, [](D& d, OldHandle h) { return d.InitK20(h, 1); }, {"CJP"}, true},
      {"K20 kind 3 written, no reply read", 3, [](D& d, OldHandle h) { return d.InitK20(h, 3); }, {"CJW"}, true},
      {"K20 kind 4", 3, [](D& d, OldHandle h) { return d.InitK20(h, 4); }, {}, false},
      {"reserved", 3, [](D& d, OldHandle) { return d.ReservedTerminalCommand(1, 2, 3, 4, 5); }, {}, true},
      {"K44 type 11 as decimal byte pairs", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, 0x01020304, 11); },
       {"CY2A01020304"}, true},
      {"K44 type 11 with a byte above 99", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, 0x01640304, 11); }, {},
       false},
      {"K44 type 5 with 5", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, 5, 5); }, {}, false},
      {"K44 type 8 with 9999", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, 9999, 8); }, {"CI59999"}, true},
      {"K44 type 1 at its limit", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, 268435455, 1); }, {}, false},
      {"K44 type 12 takes any value", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, -7, 12); }, {"CUS-7"},
       true},
      {"K44 type 13", 3, [](D& d, OldHandle h) { return d.SetParamK44(h, 1, 13); }, {}, false},
      {"rate time set", 3,
       Status([](D& d, OldHandle h) { int32_t v = 300; return d.PosRateTime(h, &v, 8, 1); }, kRateTimeDone),
       {"CUV300"}, true},
      {"rate time above 65535", 3,
       Status([](D& d, OldHandle h) { int32_t v = 65536; return d.PosRateTime(h, &v, 1, 1); }, kRateTimeBadArgument),
       {}, true},
      {"rate time index 9", 3,
       Status([](D& d, OldHandle h) { int32_t v = 1; return d.PosRateTime(h, &v, 9, 2); }, kRateTimeBadArgument), {},
       true},
      {"answer to a loss report", 3, [](D& d, OldHandle h) { return d.RealAnswerLossInfo(h, 5, 1); }, {"EU050501"},
       true},
      {"answer 2", 3, [](D& d, OldHandle h) { return d.RealAnswerLossInfo(h, 5, 2); }, {}, false},
      {"add money", 3, [](D& d, OldHandle h) { return d.RealAddMoney(h, 5, 100, "ABCDEFGH", 1, 2); },
       {"ET0505000064ABCDEFGH0102"}, true},
      {"add money, text of 7", 3, [](D& d, OldHandle h) { return d.RealAddMoney(h, 5, 100, "ABCDEFG", 1, 2); }, {},
       false},
      {"add money above 24 bits", 3, [](D& d, OldHandle h) { return d.RealAddMoney(h, 5, 0x1000000, "ABCDEFGH", 1, 2); },
       {}, false},
      {"add money, byte 5", 3, [](D& d, OldHandle h) { return d.RealAddMoney(h, 5, 1, "ABCDEFGH", 0, 5); }, {}, false},
  });
}

TEST(TerminalCommands, PurseCommandsCarryTheCheckByte) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // The setting is 0 before the purse command goes out, and the check byte is expected all the
  // same. Leaving this call out would let the test pass on whatever the link starts with.
  link.driver->SetLinkCmdVerify(link.handle, 0);
  ASSERT_TRUE(link.driver->RealAddMoney(link.handle, 5, 100, "ABCDEFGH", 1, 2));
  // The check byte is looked for twice: in the raw bytes received and in the simulated clock's own
  // record of the command.
  EXPECT_EQ(link.received(), OnWire("ET0505000064ABCDEFGH0102", true));
  EXPECT_TRUE(link.device.commands().back().had_check);
}

// Each step first scripts the clock's reply to one command text, then makes the driver call that
// sends that command and looks at the parsed result. The steps share one link and reuse the value
// variable, so their order matters where a leftover value is part of the check.
TEST(TerminalCommands, ReadsParseTheReply) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  auto& clock = link.device;

  int32_t value = -1;
  clock.SetValue("CY2A", "01020304");
  ASSERT_TRUE(d.GetParamK44(link.handle, &value, 11));
  EXPECT_EQ(value, 0x01020304);
  // The reply "x" is no number. The variable still holds 0x01020304 from the step before, so the 0
  // expected below shows that a failed read overwrites it.
  clock.SetValue("CUN", "x");
  EXPECT_FALSE(d.GetParamK44(link.handle, &value, 4));
  EXPECT_EQ(value, 0);
  clock.SetValue("CWB", "42");
  ASSERT_TRUE(d.ReadStateLampTime(link.handle, 3, &value));
  EXPECT_EQ(value, 42);

  // With 2 as the last argument PosRateTime reads: the command goes out as "CUQ" without digits
  // and the reply lands in value. With 1 it sets, as in the "CUV300" row above. The index picks
  // the last letter: 1 is CUO, 3 is CUQ and 8 is CUV.
  clock.SetValue("CUQ", "25");
  value = 0;
  EXPECT_EQ(d.PosRateTime(link.handle, &value, 3, 2), kRateTimeDone);
  EXPECT_EQ(value, 25);
  EXPECT_EQ(Texts(clock).back(), "CUQ");
  // A digit followed by something else is not read as 2: the whole reply has to be a number, and
  // value goes back to 0.
  clock.SetValue("CUQ", "2x");
  EXPECT_EQ(d.PosRateTime(link.handle, &value, 3, 2), kRateTimeNotANumber);
  EXPECT_EQ(value, 0);
  link.Answer("CUO", "NSPT");
  value = 7;
  EXPECT_EQ(d.PosRateTime(link.handle, &value, 1, 1), kRateTimeRefused) << "the refusal is reported";

  int32_t a = -1, b = -1;
  char text1[kOldPurseTextSize], text2[kOldPurseTextSize];
  // The reply splits into 0A, 01F4, CARD01 and 00FF. The first two are hex numbers, 10 and 500;
  // the six characters go to text2; the last field goes to text1 as the decimal text "255". The
  // two text buffers are thus filled in the opposite order to the reply.
  clock.SetValue("ES", "0A01F4CARD0100FF");
  ASSERT_TRUE(d.RealReadState(link.handle, 5, &a, &b, text1, text2));
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 500);
  EXPECT_STREQ(text2, "CARD01");
  EXPECT_STREQ(text1, "255");
  EXPECT_EQ(Texts(clock).back(), "ES0505");
  // Only the second character differs from the reply above. X is no hex digit, so the whole read
  // fails.
  clock.SetValue("ES", "0X01F4CARD0100FF");
  EXPECT_FALSE(d.RealReadState(link.handle, 5, &a, &b, text1, text2));
}

// The word at 0xE00 names the current page. A switch checks that word, checks the word at the
// start of the neighbouring page and only then rewrites 0xE00, so a refusal at either check has to
// leave the old page in place.
TEST(SwitchDataPage, MovesThePageWordAndTheLine) {
  struct Case {
    const char* name;
    bool up;
    // Two bytes followed by their complements, with the page in the second byte: 00 40 FF BF is
    // page 0x40, since 0x40 and 0xBF are complements. Ending in BE makes the word bad.
    Bytes word;           // at 0x000E00
    // Left empty where the switch is expected to stop before this word matters. 01 00 FE FF has
    // correct complements but does not name the page, which gives kDataPageNotSwitched and not
    // kDataPageBadWord.
    Bytes next_word;      // at the next page
    int32_t status;
    Bytes written;        // at 0x000E00 afterwards
  };
  const Case cases[] = {
      {"up", true, {0x00, 0x40, 0xFF, 0xBF}, {0x00, 0x41, 0xFF, 0xBE}, kDataPageSwitched, {0x00, 0x41}},
      {"down", false, {0x00, 0x40, 0xFF, 0xBF}, {0x00, 0x3F, 0xFF, 0xC0}, kDataPageSwitched, {0x00, 0x3F}},
      {"no page above 9F", true, {0x00, 0x9F, 0xFF, 0x60}, {}, kDataPageHighest, {0x00, 0x9F}},
      {"no page below 30", false, {0x00, 0x30, 0xFF, 0xCF}, {}, kDataPageLowest, {0x00, 0x30}},
      {"word without its complements", true, {0x00, 0x40, 0xFF, 0xBE}, {}, kDataPageBadWord, {0x00, 0x40}},
      {"next page not to be used", true, {0x00, 0x40, 0xFF, 0xBF}, {0x01, 0x00, 0xFE, 0xFF}, kDataPageNotSwitched,
       {0x00, 0x40}},
      {"next page word bad", true, {0x00, 0x40, 0xFF, 0xBF}, {0x00, 0x41, 0x00, 0x00}, kDataPageBadWord,
       {0x00, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    link.device.SetAddress(0x12);
    link.device.SetMemory(0xE00, c.word);
    // A page is 256 bytes, so going up from 0x40 puts the next word at 0x41 * 256 = 0x4100. At the
    // limits this number is worked out but not used, because next_word is empty there.
    const uint32_t next = static_cast<uint8_t>(c.up ? c.word[1] + 1 : c.word[1] - 1);
    if (!c.next_word.empty()) link.device.SetMemory(next * 256, c.next_word);
    EXPECT_EQ(link.driver->SwitchDataPage(link.handle, c.up), c.status);
    EXPECT_EQ(link.device.Memory(0xE00, 2), c.written);
    // The line settings are checked after refusals too, so an early return must also leave the
    // line at 38400. A pseudo-terminal is used here because a UDP socket has no line settings to
    // read.
    platform::LineSettings line;
    ASSERT_TRUE(platform::GetLineSettings(link.handle, line));
    EXPECT_EQ(line.baud_rate, 38400);
    EXPECT_EQ(line.parity, 3);
    const auto texts = Texts(link.device);
    // Stops the case before the indexing below could run past the end. The third command carries
    // 000E00, the address of the page word.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "ENTER");
    EXPECT_EQ(texts[2], "C03000E00");
  }

  ClockLink silent(Wire::kUdp);
  ASSERT_TRUE(silent.ready());
  silent.Answer("ENTER", "");
  // Has to stay alive through the call below, which would otherwise wait out its timeouts at full
  // length.
  TimeoutScale fast(0.1);
  EXPECT_EQ(silent.driver->SwitchDataPage(silent.handle, true), kDataPageFailed);
}

}  // namespace
}  // namespace qv::testing
