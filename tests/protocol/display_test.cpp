// Display commands (group 0x03) through the driver's export against the simulated device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "sim/aeproto/byte_settings.h"
#include "sim/aeproto/display.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::Fault;
using sim::ae::DisplayStore;

// Takes a view so that NULs inside the data survive. They do so only when the caller gives the
// length, because a view made from a bare literal ends at the first NUL.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Runs every test once for each link, since the link is the test parameter and is handed to the
// simulated driver. A fresh fixture is built per test, so stored device state does not leak
// between tests, but the rows of one table do share it.
class DisplayCommands : public ::testing::TestWithParam<Link> {
 protected:
  DisplayCommands() : sim_(GetParam()) {}
  IQVProtocol& driver() { return sim_.driver(); }
  // Edits or fills the simulated device's display state directly, without a command, so a read can
  // be tested without relying on the matching write.
  template <class F>
  void Store(F&& f) {
    sim_.device().With<DisplayStore>(std::forward<F>(f));
  }
  SimDriver sim_;
};

// Every text write with the bytes it must send: CR becomes NUL, the texts that are trimmed lose
// blanks and controls at both ends (GBK bytes stay), the time names fold CR LF to CR.
TEST_P(DisplayCommands, TextWritesSendTheirWireBytes) {
  // The call is kept as a function so that one table can hold commands with different parameters.
  struct Case {
    const char* what;
    std::function<int32_t(IQVProtocol&)> call;
    uint16_t command;
    Bytes sent;
  };
  // The scheduling flags combine into one byte: 1 and 8 give 0x09. In " A\r" the CR becomes one
  // NUL and the terminator adds another, so the data ends in two. A lone LF is data in a clock-in
  // result but a line break in the power-on text. The screen text is split as "A\x0F" "B" because
  // the hex escape would otherwise take the B as a further digit.
  const Case cases[] = {
      {"scheduling: flags 1 and 8", [](IQVProtocol& d) { return d.NewSetSchedulingDisplayString(1, 8, "A\rB"); },
       0x0381, {0x09, 0x41, 0x00, 0x42, 0x00}},
      {"scheduling: text as given, not trimmed",
       [](IQVProtocol& d) { return d.NewSetSchedulingDisplayString(1, 0, " A\r"); }, 0x0381,
       {0x01, 0x20, 0x41, 0x00, 0x00}},
      {"time names: trimmed, CR LF folded",
       [](IQVProtocol& d) { return d.NewSetTimeDisplayString(2, "  AB\r\nCD  ", 10); }, 0x0385,
       {0x02, 0x41, 0x42, 0x00, 0x43, 0x44, 0x00}},
      {"time names: empty after trimming", [](IQVProtocol& d) { return d.NewSetTimeDisplayString(3, " \t\r\n ", 5); },
       0x0385, {0x03, 0x00}},
      {"time names: blank lines kept inside",
       [](IQVProtocol& d) { return d.NewSetTimeDisplayString(1, "A\r\n\r\nB", 6); }, 0x0385,
       {0x01, 0x41, 0x00, 0x00, 0x42, 0x00}},
      {"time names: the length bounds the text", [](IQVProtocol& d) { return d.NewSetTimeDisplayString(1, "ABCD", 2); },
       0x0385, {0x01, 0x41, 0x42, 0x00}},
      {"time names: GBK bytes are not trimmed",
       [](IQVProtocol& d) { return d.NewSetTimeDisplayString(1, " \xB0\xA1\xB0 ", 5); }, 0x0385,
       {0x01, 0xB0, 0xA1, 0xB0, 0x00}},
      {"clock-in result", [](IQVProtocol& d) { return d.SetCardResult(1, "OK"); }, 0x0386, {0x01, 0x4F, 0x4B, 0x00}},
      {"clock-in result: trimmed, LF kept inside", [](IQVProtocol& d) { return d.SetCardResult(2, " A\r\nB\r\n"); },
       0x0386, {0x02, 0x41, 0x00, 0x0A, 0x42, 0x00}},
      {"clock-in result: empty", [](IQVProtocol& d) { return d.SetCardResult(0, "   "); }, 0x0386, {0x00, 0x00}},
      {"power-on: CR LF", [](IQVProtocol& d) { return d.NewSetPowerONDislpyString("AB\r\nCD"); }, 0x0395,
       {0x41, 0x42, 0x00, 0x43, 0x44, 0x00, 0x00}},
      {"power-on: LF, CR, a blank line, a final break",
       [](IQVProtocol& d) { return d.NewSetPowerONDislpyString("A\nB\r\rC\r"); }, 0x0395,
       {0x41, 0x00, 0x42, 0x00, 0x00, 0x43, 0x00, 0x00}},
      {"power-on: empty", [](IQVProtocol& d) { return d.NewSetPowerONDislpyString(""); }, 0x0395, {0x00}},
      {"login texts", [](IQVProtocol& d) { return d.NewSetDeviceLoginDisplayString("AB", "XYZ"); }, 0x0396,
       {0x41, 0x42, 0x00, 0x58, 0x59, 0x5A, 0x00}},
      {"screen: 0x0F becomes NUL", [](IQVProtocol& d) { return d.NewSetDisplayScreen(10, "A\x0F" "B", 3); }, 0x03C1,
       {0x00, 0x0A, 0x41, 0x00, 0x42, 0x00}},
      {"scroll", [](IQVProtocol& d) { return d.NewSetDisplayScroll(0x1234, "\x0FZ", 2); }, 0x03C2,
       {0x12, 0x34, 0x00, 0x5A, 0x00}},
      {"clock mark without text", [](IQVProtocol& d) { return d.SetClockMark(5, nullptr); }, 0x0387, {0x05, 0x00}},
      {"clock mark with text", [](IQVProtocol& d) { return d.SetClockMark(6, "AB"); }, 0x0387,
       {0x06, 0x41, 0x42, 0x00}},
      {"display setup: selector, bytes, NUL",
       [](IQVProtocol& d) {
         // Declared inside the lambda so that the bytes exist while the driver call uses them.
         const uint8_t setup[] = {0x10, 0x20};
         return d.SetDisplaySetup(2, setup, 2);
       },
       0x0383, {0x02, 0x10, 0x20, 0x00}},
      {"card result type", [](IQVProtocol& d) { return d.NewSetCardResultType(1, 0x102); }, 0x038B, {0x01, 0x02}},
  };
  for (const auto& c : cases) {
    // The count below must cover this row's request alone; it also shows that a text write takes
    // exactly one request.
    sim_.device().ClearRequests();
    EXPECT_EQ(c.call(driver()), 0) << c.what;
    const auto requests = sim_.device().requests();
    // Must stop the test on failure, because the next lines index the first request.
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].command, c.command) << c.what;
    EXPECT_EQ(requests[0].data, c.sent) << c.what;
  }
}

// Text reads: the reply's NULs become CR, the buffer is cleared and the text NUL-terminated.
TEST_P(DisplayCommands, TextReadsTurnNulIntoCr) {
  // Flags 0x88 carry the disabled bit 0x80 and the option bit 0x08, so they read back as enable 0
  // and option 8. The views are given explicit lengths because the texts contain NULs.
  Store([](DisplayStore& s) {
    s.scheduling_flags = 0x88;
    s.scheduling_text = {0x41, 0x00, 0x42};
    s.time_names[1] = B(std::string_view("Jan\0Feb\0", 8));
    s.clock_in_kind = 3;
    s.clock_in_text = {0x41, 0x00};
    s.power_on = B(std::string_view("AB\0CD\0\0", 7));
  });
  char text[1024];
  std::memset(text, 'x', sizeof text);
  // Neither 5 is a value the device would give, so a skipped output shows up.
  int32_t enable = 5, option = 5;
  ASSERT_EQ(driver().NewReadSchedulingDisplayString(&enable, &option, text), 0);
  EXPECT_EQ(enable, 0);
  EXPECT_EQ(option, 8);
  EXPECT_EQ(std::string(text), "A\rB");
  // "A\rB" ends at index 3, so index 4 tests the clearing and not the terminator.
  EXPECT_EQ(text[4], 0);  // cleared behind the text

  ASSERT_EQ(driver().NewReadTimeDisplayString(1, text), 0);
  EXPECT_EQ(std::string(text), "Jan\rFeb\r");
  EXPECT_EQ(sim_.LastSent(), Bytes{0x01});

  int32_t kind = 0;
  ASSERT_EQ(driver().ReadClockInResult(&kind, text), 0);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(std::string(text), "A\r");

  ASSERT_EQ(driver().NewReadPowerONDislpyString(text), 0);
  // These are the same seven bytes the write test sends for "AB\r\nCD". Terminators come back as
  // CR as well, so a text that is written and then read gains trailing CRs.
  EXPECT_EQ(std::string(text), "AB\rCD\r\r");
}

// A text longer than the caller's buffer keeps its terminator inside the 1024 bytes. (A UDP
// reply carries at most 1024 bytes, so only the serial link brings such a text.)
TEST_P(DisplayCommands, LongTextsStayInsideTheBuffer) {
  // A frame adds 9 bytes around its data, so 1015 data bytes fill a 1024-byte datagram exactly.
  // The serial case stores 1500 to go well past the caller's buffer.
  const size_t stored = GetParam() == Link::kPty ? 1500 : 1015;
  Store([&](DisplayStore& s) { s.power_on.assign(stored, 'Q'); });
  // The owning pointer releases the buffer even when the ASSERT below leaves the test early.
  std::unique_ptr<char, decltype(&std::free)> text(static_cast<char*>(std::malloc(1024)), &std::free);
  ASSERT_EQ(driver().NewReadPowerONDislpyString(text.get()), 0);  // exact size: ASan sees any overrun
  // Of the 1500 bytes, 1023 are kept and the last place holds the NUL; the 1015 of the UDP case
  // arrive whole.
  EXPECT_EQ(std::strlen(text.get()), std::min<size_t>(stored, 1023));
}

// A setting read as disabled is written back disabled.
TEST_P(DisplayCommands, SchedulingFlagsSurviveAReadAndWriteBack) {
  // Covers disabled and enabled, each with and without the option bit 0x08.
  for (uint8_t flags : {uint8_t{0x88}, uint8_t{0x80}, uint8_t{0x09}, uint8_t{0x01}}) {
    Store([&](DisplayStore& s) {
      s.scheduling_flags = flags;
      s.scheduling_text = {0x41};
    });
    int32_t enable = 0, option = 0;
    char text[1024];
    ASSERT_EQ(driver().NewReadSchedulingDisplayString(&enable, &option, text), 0);
    ASSERT_EQ(driver().NewSetSchedulingDisplayString(enable, option, text), 0);
    const uint8_t written = sim_.LastSent().at(0);
    // Compares the disabled bit 0x80 and the option bit 0x08. For 0x88 the read gives enable 0,
    // and writing that 0 must set 0x80 again, or a plain read and write back would switch the
    // display on.
    EXPECT_EQ(written & 0x88, flags & 0x88) << int(flags);
  }
}

TEST_P(DisplayCommands, LoginTextsNeedTwoStrings) {
  struct Case {
    Bytes stored;
    std::string first, second;
  };
  // A first text is handed out only if a second one follows it. "ON" with one NUL therefore gives
  // two empty texts, while a second NUL counts as an empty second text and lets "ON" through. Even
  // the incomplete replies return 0, so a caller cannot tell them from empty texts by the result.
  const Case cases[] = {
      {B(std::string_view("ON\0OFF\0", 7)), "ON", "OFF"},
      {B(std::string_view("ON\0", 3)), "", ""},
      {B("ON"), "", ""},
      {B(std::string_view("ON\0\0", 4)), "ON", ""},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    Store([&](DisplayStore& s) { s.login = c.stored; });
    char first[1024], second[1024];
    // The fill proves that both buffers are written even when the reply holds no text at all.
    std::memset(first, 'x', sizeof first);
    std::memset(second, 'x', sizeof second);
    EXPECT_EQ(driver().NewReadDeviceLoginDisplayString(first, second), 0);
    EXPECT_EQ(std::string(first), c.first);
    EXPECT_EQ(std::string(second), c.second);
  }
}

// Replies that fail the echo, value or data checks give 9; an empty reply passes where the check
// covers only the reply's own length.
TEST_P(DisplayCommands, ReplyChecks) {
  struct Case {
    const char* what;
    uint16_t command;
    Bytes reply;
    std::function<int32_t(IQVProtocol&)> call;
    int32_t result;
  };
  // Some of the lambdas below capture this array by reference, so it has to be declared before the
  // table and outlive it.
  const uint8_t logo[] = {0xAA, 0xBB};
  // The checks differ per command. Scheduling compares only as many bytes as the reply has, so an
  // empty reply passes, while the logo needs its full echo and fails on a short one. A clock mark
  // without text compares just the mark byte and ignores the extra 0x77; with text the rest counts
  // too. Screen and scroll need their two-byte value back: 11 is 00 0B, so a reply of 00 0A fails.
  const Case cases[] = {
      {"scheduling: echo differs", 0x0381, {0x09, 0x41, 0x01},
       [](IQVProtocol& d) { return d.NewSetSchedulingDisplayString(1, 8, "A\rB"); }, 9},
      {"scheduling: empty reply", 0x0381, {}, [](IQVProtocol& d) { return d.NewSetSchedulingDisplayString(1, 8, "A"); },
       0},
      {"logo: echo differs", 0x0382, {0x01, 0xAA, 0xBC}, [&](IQVProtocol& d) { return d.NewSetDeviceLogoBmp(1, logo, 2); },
       9},
      {"logo: echo short", 0x0382, {0x01, 0xAA}, [&](IQVProtocol& d) { return d.NewSetDeviceLogoBmp(1, logo, 2); }, 9},
      {"time names: echo differs", 0x0385, {0x02, 0x41, 0x00},
       [](IQVProtocol& d) { return d.NewSetTimeDisplayString(2, "B", 1); }, 9},
      {"clock-in result: echo differs", 0x0386, {0x01, 0x4F, 0x4C, 0x00},
       [](IQVProtocol& d) { return d.SetCardResult(1, "OK"); }, 9},
      {"clock mark: mark byte differs", 0x0387, {0x04}, [](IQVProtocol& d) { return d.SetClockMark(5, ""); }, 9},
      {"clock mark: mark byte repeated", 0x0387, {0x05, 0x77}, [](IQVProtocol& d) { return d.SetClockMark(5, nullptr); },
       0},
      {"clock mark with text: echo differs", 0x0387, {0x05, 0x41, 0x00},
       [](IQVProtocol& d) { return d.SetClockMark(5, "AB"); }, 9},
      {"display setup: reply not examined", 0x0383, {0x99}, [&](IQVProtocol& d) { return d.SetDisplaySetup(1, logo, 2); },
       0},
      {"screen: value differs", 0x03C1, {0x00, 0x0B},
       [](IQVProtocol& d) { return d.NewSetDisplayScreen(10, "A\x0F" "B", 3); }, 9},
      {"screen: empty reply", 0x03C1, {}, [](IQVProtocol& d) { return d.NewSetDisplayScreen(0, "", 0); }, 9},
      {"scroll: value differs", 0x03C2, {0x00, 0x0A, 0x41},
       [](IQVProtocol& d) { return d.NewSetDisplayScroll(11, "A", 1); }, 9},
      {"power-on: echo differs", 0x0395, {0x41, 0x43, 0x00}, [](IQVProtocol& d) { return d.NewSetPowerONDislpyString("AB"); },
       9},
      {"power-on: the last NUL is not compared", 0x0395, {0x41, 0x42, 0x00},
       [](IQVProtocol& d) { return d.NewSetPowerONDislpyString("AB"); }, 0},
      {"login: echo differs", 0x0396, {0x41, 0x00, 0x43, 0x00},
       [](IQVProtocol& d) { return d.NewSetDeviceLoginDisplayString("A", "B"); }, 9},
      {"card result type: second differs", 0x038B, {0x01, 0x03},
       [](IQVProtocol& d) { return d.NewSetCardResultType(1, 2); }, 9},
      {"card result type read: empty", 0x030B, {},
       [](IQVProtocol& d) {
         int32_t a = 0, b = 0;
         return d.NewReadCardResultType(&a, &b);
       },
       9},
      {"back-light: echo differs", 0x0384, {0x01, 0xC8, 0x01, 0x68, 0x04, 0x39},
       [](IQVProtocol& d) {
         // The end minute 1080 is 0x0438 on the wire; the scripted reply says 0x0439, so only its
         // last byte is wrong.
         const BackLightPeriod p[1] = {{200, 360, 1080}};
         return d.SetDisplayBackLight(1, p);
       },
       9},
  };
  for (const auto& c : cases) {
    // The reply is tied to the command code, so a call that sent some other code would not receive
    // it.
    sim_.ReplyOnce(c.command, c.reply);
    EXPECT_EQ(c.call(driver()), c.result) << c.what;
  }
}

TEST_P(DisplayCommands, BackLightPeriods) {
  const BackLightPeriod one[1] = {{200, 360, 1080}};
  ASSERT_EQ(driver().SetDisplayBackLight(1, one), 0);
  // A count byte comes first, then five bytes per period: one for the light and two each for start
  // and end, high byte first. 200 is 0xC8, 360 is 0x0168 and 1080 is 0x0438.
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x01, 0xC8, 0x01, 0x68, 0x04, 0x38}));

  BackLightPeriod read[kBackLightPeriods];
  // The caller's array must have room for all kBackLightPeriods entries, because unused ones are
  // cleared too. The 0x55 fill makes that visible in the second entry.
  std::memset(read, 0x55, sizeof read);
  int32_t count = -1;
  ASSERT_EQ(driver().ReadDisplayBackLight(&count, read), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(read[0].light, 200);
  EXPECT_EQ(read[0].start_minute, 360);
  EXPECT_EQ(read[0].end_minute, 1080);
  EXPECT_EQ(read[1].light, 0);  // cleared first

  // Out of range: nothing goes out.
  const size_t before = sim_.RequestCount();
  // A day has 1440 minutes, so the second period's end of 1441 is out of range, and one bad period
  // refuses the whole list.
  const BackLightPeriod late[2] = {{1, 0, 1440}, {1, 0, 1441}};
  const BackLightPeriod early[1] = {{1, -1, 10}};
  BackLightPeriod nine[9] = {};
  EXPECT_EQ(driver().SetDisplayBackLight(2, late), 12);
  EXPECT_EQ(driver().SetDisplayBackLight(1, early), 12);
  EXPECT_EQ(driver().SetDisplayBackLight(9, nine), 12);
  EXPECT_EQ(driver().SetDisplayBackLight(-1, nine), 12);
  EXPECT_EQ(sim_.RequestCount(), before);
  // A count of 0 needs no array and is a real write: the single count byte goes out.
  EXPECT_EQ(driver().SetDisplayBackLight(0, nullptr), 0);
  EXPECT_EQ(sim_.LastSent(), Bytes{0x00});

  // A device that claims more periods than the caller's eight fills exactly eight.
  Bytes ten{10};
  // The light value is the period's own index, so the last entry kept can be recognised below.
  for (int k = 0; k < 10; ++k) ten.insert(ten.end(), {static_cast<uint8_t>(k), 0x00, 0x01, 0x00, 0x02});
  Store([&](DisplayStore& s) { s.back_light = ten; });
  // Allocated for exactly eight entries, so that a ninth one written by the driver would fall
  // outside the block.
  auto* exact = static_cast<BackLightPeriod*>(std::malloc(sizeof(BackLightPeriod) * kBackLightPeriods));
  ASSERT_EQ(driver().ReadDisplayBackLight(&count, exact), 0);
  // The count is lowered to what was stored, so a caller may loop up to it without leaving the
  // array.
  EXPECT_EQ(count, 8);
  EXPECT_EQ(exact[7].light, 7);
  EXPECT_EQ(exact[7].end_minute, 2);
  std::free(exact);
}

TEST_P(DisplayCommands, BlocksRoundTrip) {
  const uint8_t logo[] = {0x01, 0x02, 0x03};
  ASSERT_EQ(driver().NewSetDeviceLogoBmp(4, logo, 3), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x04, 0x01, 0x02, 0x03}));
  uint8_t buffer[1024];
  // The two block reads treat the rest of the buffer differently. The logo read clears it, so the
  // byte after the data is 0; the setup read further down leaves the 0xEE there, and its caller
  // has to rely on the length.
  std::memset(buffer, 0xEE, sizeof buffer);
  int32_t length = -1;
  ASSERT_EQ(driver().NewReadDeviceLogoBmp(4, buffer, &length), 0);
  EXPECT_EQ(sim_.LastSent(), Bytes{0x04});
  EXPECT_EQ(length, 3);
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x01, 0x02, 0x03, 0x00}));

  // The display setup read writes only what it received.
  const uint8_t setup[] = {0x31, 0x32};
  ASSERT_EQ(driver().SetDisplaySetup(1, setup, 2), 0);
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(driver().ReadDisplaySetup(1, buffer, &length), 0);
  EXPECT_EQ(length, 3);  // the setup bytes and the NUL the write appended
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x31, 0x32, 0x00, 0xEE}));

  ASSERT_EQ(driver().SetClockMark(7, "MK"), 0);
  int32_t mark = 0;
  // Here the driver allocates the block and the caller owns it afterwards; it must be released
  // with free, as below.
  uint8_t* block = nullptr;
  int32_t block_length = 0;
  ASSERT_EQ(driver().ReadClockMark(&mark, &block, &block_length), 0);
  EXPECT_EQ(mark, 7);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block, block + block_length), (Bytes{'M', 'K', 0x00}));
  std::free(block);

  ASSERT_EQ(driver().NewSetCardResultType(3, 4), 0);
  int32_t first = 0, second = 0;
  ASSERT_EQ(driver().NewReadCardResultType(&first, &second), 0);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 4);
}

// Contrast is written on its read code: 0x0308 with the value byte, as it goes on the wire.
TEST_P(DisplayCommands, ContrastIsWrittenOnItsReadCode) {
  // The value travels as one byte, so 300 and -1 are refused instead of being cut to their low
  // byte.
  const size_t before = sim_.RequestCount();
  EXPECT_EQ(driver().NewSetDisplayContrast(300), 12);
  EXPECT_EQ(driver().NewSetDisplayContrast(-1), 12);
  EXPECT_EQ(sim_.RequestCount(), before);

  ASSERT_EQ(driver().CmdSetDisplayContrast(40), 0);
  // The last 10 bytes on the wire, last byte first (a serial link may deliver them in pieces).
  Bytes wire;
  // Holds all the traffic so far joined together; only its tail, the frame just sent, is of
  // interest.
  for (const Bytes& piece : sim_.carrier().received()) wire.insert(wire.end(), piece.begin(), piece.end());
  ASSERT_GE(wire.size(), 10u);
  Bytes frame(wire.end() - 10, wire.end());
  // Turns the wire order back into the order in which BuildFrame lays out a frame.
  ReverseBytes(frame);
  // The driver picks the sequence number, so it is taken from the request the device decoded. It
  // belongs in the upper four bits of the control byte.
  const uint8_t sequence = sim_.device().requests().back().sequence;
  // AE, control, address 01, length 00 03, command 03 08, the value 0x28, the CRC.
  EXPECT_EQ(Slice(frame, 0, 8), (Bytes{0xAE, static_cast<uint8_t>(sequence << 4), 0x01, 0x00, 0x03, 0x03, 0x08, 0x28}));
  EXPECT_EQ(frame, BuildFrame(sequence, Bytes{0x01}, 0x0308, Bytes{0x28}));
  int32_t contrast = 0;
  ASSERT_EQ(driver().NewReadDisplayContrast(&contrast), 0);
  EXPECT_EQ(contrast, 40);
  EXPECT_EQ(sim_.device().requests().back().command, 0x0308);
  // Read and write share 0x0308, so the missing data byte is what marks this request as a read.
  EXPECT_TRUE(sim_.LastSent().empty());

  // 0x27 is 39, not the 40 that was sent. An empty reply, by contrast, passes below.
  sim_.ReplyOnce(0x0308, {0x27});
  EXPECT_EQ(driver().NewSetDisplayContrast(40), 9);
  sim_.ReplyOnce(0x0308, {});
  EXPECT_EQ(driver().NewSetDisplayContrast(40), 0);
  sim_.ReplyOnce(0x0308, {});
  // Set to 5 to show that an empty reply succeeds and stores 0, so a contrast of 0 may also mean
  // that the device sent no value.
  contrast = 5;
  EXPECT_EQ(driver().NewReadDisplayContrast(&contrast), 0);
  EXPECT_EQ(contrast, 0);
}

// Missing texts and bad counts are refused before any traffic.
TEST_P(DisplayCommands, BadArgumentsSendNothing) {
  const size_t before = sim_.RequestCount();
  EXPECT_EQ(driver().SetCardResult(1, nullptr), 12);
  EXPECT_EQ(driver().NewSetSchedulingDisplayString(1, 0, nullptr), 12);
  EXPECT_EQ(driver().NewSetTimeDisplayString(1, nullptr, 3), 12);
  EXPECT_EQ(driver().NewSetTimeDisplayString(1, "A", -1), 12);
  EXPECT_EQ(driver().NewSetDeviceLogoBmp(1, nullptr, 3), 12);
  EXPECT_EQ(driver().NewSetDisplayScreen(1, "A", -2), 12);
  EXPECT_EQ(driver().NewSetPowerONDislpyString(nullptr), 12);
  EXPECT_EQ(driver().NewReadPowerONDislpyString(nullptr), 12);
  // A text that does not fit one frame (598 data bytes).
  const std::string long_text(700, 'L');
  // 700 characters with the leading kind byte and the closing NUL make 702 data bytes. The text is
  // refused, not shortened.
  EXPECT_EQ(driver().SetCardResult(1, long_text.c_str()), 12);
  EXPECT_EQ(sim_.RequestCount(), before);
}

// A damaged reply is returned unchanged and a read facade hands out an empty text.
TEST_P(DisplayCommands, FailedReadsHandOutEmptyTexts) {
  // The device does hold a text, so the empty result shows that nothing from the damaged reply
  // reaches the caller.
  Store([](DisplayStore& s) { s.clock_in_text = {0x41}; });
  sim_.carrier().Arm(Fault::kBadCheck);
  char text[1024];
  std::memset(text, 'x', sizeof text);
  // Starts away from 0 so that the check at the end proves the failed read cleared it.
  int32_t kind = 9;
  EXPECT_EQ(driver().ReadClockInResult(&kind, text), 1);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(kind, 0);
}

// Instantiates the whole suite for UDP and for the serial link; LinkName supplies the suffix that
// tells the two runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Links, DisplayCommands, ::testing::Values(Link::kUdp, Link::kPty), LinkName);

}  // namespace
}  // namespace qv::testing
