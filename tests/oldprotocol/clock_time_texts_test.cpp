// The clock's time and the display texts: the texts themselves, and the commands against the
// simulated old-protocol clock.
#include <gtest/gtest.h>

#include <cmath>

#include "clock_link.h"
#include "common/date_time.h"
#include "oldprotocol/clock_texts.h"
#include "sim/ascii/multidrop.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Checks the time and display texts twice: first the pure functions that build or parse them, then
// the commands that carry them to a simulated clock. At turns calendar fields into the date number
// the driver works with and fails the running test if the calendar rejects them. Expected commands
// are composed from Blanks and Hex, so the padding stays visible in the test. Later tests replace
// single replies with handlers to reach refusals and unreadable times, and the last one puts two
// clocks on one line for the broadcast.
double At(int year, int month, int day, int hour, int minute, int second) {
  double v = 0;
  EXPECT_TRUE(CalendarToDateTime({year, month, day, hour, minute, second}, v));
  return v;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }
// Expected texts use the driver's own hex helper, so these tests check layout and padding rather
// than the hex digits themselves.
std::string Hex(std::string_view text) { return old::HexOfText(text); }

// With the flag set, a weekday digit follows the fourteen digits of the time, counted from Sunday
// as 0: 4 January 2026 ends in 0 and Friday the 9th in 5.
TEST(ClockTexts, TimeTextsBothWays) {
  EXPECT_EQ(old::ClockTimeText(At(2026, 1, 4, 12, 30, 0), true), "202601041230000");  // a Sunday
  EXPECT_EQ(old::ClockTimeText(At(2026, 1, 9, 7, 5, 9), true), "202601090705095");
  EXPECT_EQ(old::ClockTimeText(At(2026, 1, 9, 7, 5, 9), false), "20260109070509");
  // A value that is no date gives no text at all.
  EXPECT_FALSE(old::ClockTimeText(NAN, false));

  // Two-digit years (twelve digits) belong to 2000-2099.
  for (int year = 2020; year <= 2029; ++year) {
    // The two digits need no zero padding because the loop starts at 20. The year 2020 is the hard
    // case: "200101123000" begins like a four-digit year, so the length must decide the form.
    const std::string reply = std::to_string(year % 100) + "0101123000";
    EXPECT_EQ(old::ParseClockTime(reply), At(year, 1, 1, 12, 30, 0)) << reply;
  }
  // Twelve, fourteen and fifteen characters are accepted, and the fifteenth does not change the
  // result. Month 13, ten digits, letters among the digits and an empty reply give no value
  // instead of a guessed time.
  const std::pair<const char*, std::optional<double>> replies[] = {
      {"20260101123000", At(2026, 1, 1, 12, 30, 0)},
      {"202601011230004", At(2026, 1, 1, 12, 30, 0)},  // weekday behind the time
      {"261301123000", std::nullopt},
      {"2601011230", std::nullopt},
      {"20260101xx3000", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [reply, value] : replies) EXPECT_EQ(old::ParseClockTime(reply), value) << reply;
}

// A display line holds 16 bytes. With wrap the rest of a long line moves to the next one; without
// wrap it is dropped. In both cases a two-byte character that would straddle the limit is not
// split.
TEST(ClockTexts, NotificationLinesKeepDoubleByteCharactersWhole) {
  const std::string gbk = "\xB0\xA1";  // one double-byte character
  struct Case {
    const char* name;
    std::string text;
    bool wrap;
    std::vector<std::string> lines;
  };
  // In the blank case the first 16 bytes are "hello world this", so the break falls after the
  // blank at byte 12, and that blank stays on the first line. A hyphen likewise stays in front of
  // the break. Only a line with neither is cut at 16.
  const Case cases[] = {
      {"line ends", "Line one\r\nLine two", false, {"Line one", "Line two"}},
      {"empty lines skipped", "a\r\n\r\nb\n", true, {"a", "b"}},
      {"lead byte at the 16th byte starts the next line", std::string(15, 'A') + gbk + "x", true,
       {std::string(15, 'A'), gbk + "x"}},
      {"eight whole characters fill a line", gbk + gbk + gbk + gbk + gbk + gbk + gbk + gbk + "z", true,
       {gbk + gbk + gbk + gbk + gbk + gbk + gbk + gbk, "z"}},
      {"wrapped after the last blank", "hello world this is long", true, {"hello world ", "this is long"}},
      {"wrapped after a hyphen", "abcdefgh-ijklmnopqrst", true, {"abcdefgh-", "ijklmnopqrst"}},
      {"no break: cut after 16", std::string(20, 'x'), true, {std::string(16, 'x'), std::string(4, 'x')}},
      {"without wrap a line keeps its first 16 bytes", std::string(15, 'A') + gbk + "x", false,
       {std::string(15, 'A')}},
  };
  for (const Case& c : cases) EXPECT_EQ(old::NotificationLines(c.text, c.wrap), c.lines) << c.name;

  // Short texts are centred in the 16 bytes, and an odd remainder goes to the right: three
  // characters leave 13 blanks, 6 before and 7 behind.
  EXPECT_EQ(old::DisplayFieldHex("ABC"), Hex(Blanks(6) + "ABC" + Blanks(7)));
  EXPECT_EQ(old::DisplayFieldHex(std::string(17, 'Q')), Hex(std::string(16, 'Q')));
  // A double-byte character across the 16th byte is left out, never cut in half.
  EXPECT_EQ(old::DisplayFieldHex(std::string(15, 'Q') + gbk), Hex(std::string(15, 'Q') + " "));
}

TEST(ClockTimeCommands, SetByClass) {
  const double sunday = At(2026, 1, 4, 12, 30, 0);
  // Notification lines start at the left edge, unlike the centred display fields, and are numbered
  // from 01. Only the last line carries the value 7, as four digits, so the first command has no
  // suffix.
  const std::string notice1 = "CHF01" + Hex("first line" + Blanks(6));
  const std::string notice2 = "CHF02" + Hex("second" + Blanks(10)) + "0007";
  // A text of blanks and line ends alone has no lines to show; it sends this blank line twice,
  // without the value 3.
  const std::string blank = "CHF01" + Hex(Blanks(16));
  RunCommandCases({
      {"time with weekday", 3, [=](D& d, OldHandle h) { return d.SetClockTime(h, sunday); }, {"CD202601041230000"},
       true},
      {"time of class 2 with weekday", 2, [=](D& d, OldHandle h) { return d.SetClockTime(h, sunday); },
       {"CD202601041230000"}, true},
      {"time of first generation without", 1, [=](D& d, OldHandle h) { return d.SetClockTime(h, sunday); },
       {"CD20260104123000"}, true},
      {"time text as given", 3, [](D& d, OldHandle h) { return d.SetClockTimeString(h, "20260104123000"); },
       {"CD20260104123000"}, true},
      {"broadcast time, not answered", 3, [=](D& d, OldHandle h) { return d.SetPortAllClockTime(h, sunday); },
       {"CE202601041230000"}, true},
      {"message for five seconds", 2,
       [](D& d, OldHandle h) { return d.ShowClockMessage(h, "Hi", 1, 2, 5.0); },
       {"CH81208" + Hex(Blanks(7) + "Hi" + Blanks(7))}, true},
      {"message line above 4, short time", 2,
       [](D& d, OldHandle h) { return d.ShowClockMessage(h, "Hi", 0, 9, 1.0); },
       {"CH80400" + Hex(Blanks(7) + "Hi" + Blanks(7))}, true},
      {"message on class 3", 3, [](D& d, OldHandle h) { return d.ShowClockMessage(h, "Hi", 1, 1, 5.0); }, {}, false},
      {"normal text", 2, [](D& d, OldHandle h) { return d.SetClockNormalMessage(h, "ABC"); },
       {"CH3" + Hex(Blanks(6) + "ABC" + Blanks(7))}, true},
      {"welcome text", 2, [](D& d, OldHandle h) { return d.SetClockWelcomeMessage(h, "ABCD"); },
       {"CH4" + Hex(Blanks(6) + "ABCD" + Blanks(6))}, true},
      {"first window text", 2, [](D& d, OldHandle h) { return d.SetFirstWindowDispString(h, "ABCD"); },
       {"CH9" + Hex(Blanks(6) + "ABCD" + Blanks(6))}, true},
      {"no text", 2, [](D& d, OldHandle h) { return d.SetClockNormalMessage(h, ""); }, {}, false},
      {"texts are not read back", 2,
       [](D& d, OldHandle h) {
         char out[64];
         // The chain goes on only while the calls return false, so a false result means that all
         // three were tried and failed.
         return d.ReadClockNormalMessage(h, out) || d.ReadClockWelcomeMessage(h, out) ||
                d.ReadFirstWindowDispString(h, out);
       },
       {}, false},
      {"notification cleared twice", 2, [](D& d, OldHandle h) { return d.SetNotification(h, " \r\n ", 3, true); },
       {blank, blank}, true},
      {"notification of two lines", 2,
       [](D& d, OldHandle h) { return d.SetNotification(h, "first line\r\nsecond", 7, false); }, {notice1, notice2},
       true},
  });
}

TEST(ClockTimeCommands, FirstRefusedLineEndsTheNotification) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // The handler answers every command beginning with "CHF", whatever its line number, so sending
  // could go on past the first line if the driver did not stop.
  link.device.Handle("CHF", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("NSPT"); });
  EXPECT_FALSE(link.driver->SetNotification(link.handle, "one\ntwo\nthree", 1, true));
  // Three lines were given but one command was sent: the refusal of the first ends the
  // notification and sets the error code.
  EXPECT_EQ(Texts(link.device).size(), 1u);
  EXPECT_EQ(link.driver->GetRecentErrCode(), kOldNotSupported);
}

TEST(ClockTimeCommands, ClockReadInBothYearForms) {
  for (bool two_digit : {false, true}) {
    SCOPED_TRACE(two_digit);
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    Identify(link, 3);
    // The clock can reply with a two-digit or a four-digit year; ReadClockTime must give the same
    // date for both, while the string read hands out the form as received.
    link.device.SetTwoDigitYear(two_digit);
    const double set = At(2027, 2, 28, 23, 59, 30);
    ASSERT_TRUE(link.driver->SetClockTime(link.handle, set));
    EXPECT_EQ(link.device.weekday(), 0);  // 2027-02-28 is a Sunday
    double read = 0;
    ASSERT_TRUE(link.driver->ReadClockTime(link.handle, &read));
    // Date values count days, so 5.0 / 86400 is five seconds, which allows for a clock that moves
    // on between setting and reading.
    EXPECT_NEAR(read, set, 5.0 / 86400);
    char text[kOldReadTextSize];
    ASSERT_TRUE(link.driver->ReadClockTimeString(link.handle, text));
    EXPECT_EQ(std::string(text).size(), two_digit ? 12u : 14u);
    EXPECT_EQ(link.driver->IsCommandSupported(link.handle, 36), 1);
  }
}

TEST(ClockTimeCommands, UnreadableTimeIsZeroAndNotRecorded) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  // The length and the digits are right, but month 13 and day 99 are not a date. The result starts
  // at 1 to show that the failed read sets it to 0.
  link.device.Handle("CD", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("20261399000000"); });
  double read = 1;
  EXPECT_FALSE(link.driver->ReadClockTime(link.handle, &read));
  EXPECT_EQ(read, 0);
  link.device.Handle("CD", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("ERROR"); });
  EXPECT_FALSE(link.driver->ReadClockTime(link.handle, &read));
  // Unlike NSPT, neither the impossible date nor "ERROR" marks feature 36 as unsupported.
  EXPECT_EQ(link.driver->IsCommandSupported(link.handle, 36), 1) << "an invalid reply records nothing";
}

TEST(ClockTimeCommands, BroadcastTimeReachesEveryClockOnTheLine) {
  constexpr int kComPort = 7;
  TimeoutScale fast{0.2};
  sim::ascii::OldClock first("QV,K56C,Ver 1.30"), second("QV,K56C,Ver 1.30");
  sim::ascii::MultiDropLine line;
  line.Attach(1, first);
  line.Attach(2, second);
  PortDriver port(line, kComPort);
  ASSERT_TRUE(port.Start());
  auto& driver = port.driver;
  const OldHandle handle = driver->OpenPortSlot(kComPort, 9600);
  ASSERT_GT(handle, 0);
  ASSERT_TRUE(driver->SetPortAllClockTime(handle, At(2026, 1, 4, 12, 30, 0)));
  // The broadcast is not answered, so the call can return before the clocks have taken the
  // command; the check has to wait for it.
  WaitForCommands(second, 1);
  for (auto* clock : {&first, &second}) {
    // Exactly one command also shows that no clock was called by its address first. The assertion
    // guards the index 0 used below.
    ASSERT_EQ(Texts(*clock).size(), 1u);
    // The prefix stops before the last digit of the seconds, so that digit and the weekday behind
    // it are not compared here.
    EXPECT_TRUE(Texts(*clock)[0].starts_with("CE2026010412300")) << Texts(*clock)[0];
  }
  driver->ClosePort(handle);
}

}  // namespace
}  // namespace qv::testing
