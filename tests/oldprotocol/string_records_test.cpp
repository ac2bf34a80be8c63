// Records read as text against the simulated clock ("EO" single records, "CA5" record runs),
// the CRC check, the code page and GB/Big5 operations and the test log of the interface.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clock_link.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/real_record.h"
#include "oldprotocol/service_replies.h"
#include "platform/settings.h"

namespace qv::testing {
namespace {

using sim::Fault;

// Card "1234567890" as an EF field, 2024-03-15 08:30:45 in reversed byte order, state 0x25.
const std::string kEfRecord = "1234567890FFFFEF" "453008150324" "25";
const char* const kUnchanged = "unchanged";

// The address is sent twice, with two hex digits per byte of width: clock 5 gives 0505 for width 1
// and 00050005 for width 2.
TEST(StringRecords, SingleRecordAddressesTheClock) {
  for (int32_t width : {1, 2}) {
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    ASSERT_TRUE(link.driver->SetClockIDLen(width));
    char out[kOldReadTextSize] = {};
    EXPECT_TRUE(link.driver->RealReadStringRecord(link.handle, 5, out));
    EXPECT_EQ(Texts(link.device).back(), width == 1 ? "EO0505" : "EO00050005");
    EXPECT_EQ(link.driver->Slot(link.slot()).command_verify, 1) << "verify is switched on";
    // Only the end is compared, as the link may have carried other bytes before this command.
    EXPECT_TRUE(EndsWith(link.received(), OnWire(Texts(link.device).back(), true)));
  }
}

// Both record forms are 30 characters: 16 for the card, 12 for the time and 2 for the state. The
// time pairs 45 30 08 15 03 24 are read backwards as 20240315083045, and the state ends up as
// three decimal digits, 0x25 as 037 and 0xC3 as 195. The EF card has its digit pairs reversed,
// while the letter card comes out as AB1234.
TEST(StringRecords, SingleRecordForms) {
  const std::string letter_field = *old::EncodeLetterCardField("AB1234");
  const std::string letter_record = letter_field + "453008150324" + "C3";
  struct Case {
    const char* name;
    std::string reply;
    // True does not promise a new text: a reply of another length also succeeds but leaves the
    // output as it was.
    bool ok;
    std::string text;   // the out text (kUnchanged: as it was)
    // This call hands the reply over undecoded, even with a state that is no hex. Only "OVER" and
    // a refusal leave the text alone, and of these only the refusal fails.
    std::string str;    // the out text of RealReadStrRecord
    bool str_ok;
  };
  const Case cases[] = {
      {"end of records", "OVER", true, "", kUnchanged, true},
      {"end of records, lower case", "over", true, "", kUnchanged, true},
      {"ten characters", "0123456789", true, "0123456789", "0123456789", true},
      {"64 characters", std::string(64, '7'), true, std::string(64, '7'), std::string(64, '7'), true},
      {"EF card", kEfRecord, true, "20240315083045003037" "9078563412", kEfRecord, true},
      {"letter card", letter_record, true, "20240315083045001195AB1234", letter_record, true},
      {"state no hex", kEfRecord.substr(0, 28) + "XY", false, kUnchanged, kEfRecord.substr(0, 28) + "XY", true},
      {"another length", "123456789012", true, kUnchanged, "123456789012", true},
      {"refused", "NSPT", false, kUnchanged, kUnchanged, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    // Queued twice because each of the two calls below uses up one reply.
    link.device.QueueRealTime(c.reply);
    link.device.QueueRealTime(c.reply);
    char out[kOldReadTextSize];
    std::strcpy(out, kUnchanged);
    EXPECT_EQ(link.driver->RealReadStringRecord(link.handle, 1, out), c.ok);
    if (c.ok || c.text == kUnchanged) {
      EXPECT_EQ(std::string(out), c.text);
    }
    std::strcpy(out, kUnchanged);
    EXPECT_EQ(link.driver->RealReadStrRecord(link.handle, 1, out), c.str_ok);
    EXPECT_EQ(std::string(out), c.str);
  }
}

TEST(StringRecords, RecordWithoutAValidTimeTakesTheHostsTime) {
  // Taken once and used on both sides, so the clock moving on during the test cannot make the
  // texts differ.
  const double now = old::HostNow();
  // The zeroed time has no valid month or day, so the passed time takes its place, while card and
  // state are still decoded from the record.
  const auto text = old::DecodeStringRecord(kEfRecord.substr(0, 16) + "000000000000" + "25", now);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, *old::ClockTimeText(now, false) + "003037" + "9078563412");
}

std::string Repeat(const std::string& piece, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// Format 64 stores 32 bytes a record, which become 64 hex characters. Starting at record 1 and
// reading two must give the fills 0x11 and 0x12, so a wrong start or count would show in the text.
TEST(StringRecords, RecordRunReadsExactlyTheAnnouncedBytes) {
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  link.device.SetRecordFormat(64);
  for (uint8_t r = 0; r < 4; ++r) link.device.AddRecord(Bytes(32, static_cast<uint8_t>(0x10 + r)));
  // Exactly the documented buffer: 64 characters a record and the NUL.
  std::vector<char> out(2 * 64 + 1, '?');
  EXPECT_EQ(link.driver->ReadAllStringRecord(link.handle, 1, 2, out.data()), 0);
  // The command carries the first record and the count, four digits each: 0001 and 0002.
  EXPECT_EQ(Texts(link.device), std::vector<std::string>{"CA500010002"});
  EXPECT_TRUE(EndsWith(link.received(), OnWire("CA500010002", true)));
  EXPECT_EQ(std::string(out.data()), Repeat("11", 32) + Repeat("12", 32));
  EXPECT_EQ(link.driver->Slot(link.slot()).command_verify, 1);
  // 130 bytes were read and no more: the next exchange gets its own reply.
  EXPECT_EQ(link.driver->SendCommand(link.handle, "CI01", 1000), "4");
}

// Result 6 means the arguments were refused before anything was sent, 3 that the announced bytes
// did not all come, and 5 that they came with a wrong check pair.
TEST(StringRecords, RecordRunFailures) {
  struct Case {
    const char* name;
    // The start must fit four hex digits, so 0x10000 is the first value too large.
    int32_t first, count;
    Fault fault;
    const char* answer;  // replaces the clock's reply (nullptr: the records)
    int32_t result;
    // Commands the clock received; 0 proves that refused arguments never reach the link.
    size_t commands;
  };
  const Case cases[] = {
      {"count 0", 0, 0, Fault::kNone, nullptr, 6, 0},
      {"count beyond the largest read", 0, 400, Fault::kNone, nullptr, 6, 0},
      {"first beyond four digits", 0x10000, 1, Fault::kNone, nullptr, 6, 0},
      {"negative first", -1, 1, Fault::kNone, nullptr, 6, 0},
      {"silence", 0, 2, Fault::kSilence, nullptr, 3, 1},
      {"short", 0, 2, Fault::kShort, nullptr, 3, 1},
      {"bad check pair", 0, 2, Fault::kBadCheck, nullptr, 5, 1},
      {"refused", 0, 2, Fault::kNone, "NSPT", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    // Only the waits for what never comes are shortened.
    const bool lost = c.fault == Fault::kSilence || c.fault == Fault::kShort || c.answer != nullptr;
    // The "NSPT" answer is shortened as well, since its few characters fall short of the announced
    // length and the read would wait for the rest.
    TimeoutScale scale(lost ? 0.3 : 1.0);
    if (c.answer != nullptr) link.Answer("CA5", c.answer);
    link.carrier->Arm(c.fault);
    std::vector<char> out(64 * 2 + 1, 0);
    EXPECT_EQ(link.driver->ReadAllStringRecord(link.handle, c.first, c.count, out.data()), c.result);
    EXPECT_EQ(Texts(link.device).size(), c.commands);
  }
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  EXPECT_EQ(link.driver->ReadAllStringRecord(link.handle, 0, 1, nullptr), 6);
}

// No records are added to this clock, yet the run succeeds: each record position comes back as 64
// 'F' characters.
TEST(StringRecords, LargestRecordRun) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  std::vector<char> out(64 * kOldMaxStringRecords + 1, 0);
  EXPECT_EQ(link.driver->ReadAllStringRecord(link.handle, 0, kOldMaxStringRecords, out.data()), 0);
  EXPECT_EQ(std::string(out.data()), std::string(64 * kOldMaxStringRecords, 'F'));
}

// --- Text services of the interface ---

TEST(ServiceTexts, CrcCheckThroughTheInterface) {
  ComPtr<OldQVProtocol> d(new GuardedOldQVProtocol());
  const std::string body = "A1B2C3D4";
  const std::string crc = *old::HexTextCRC16(body);
  EXPECT_TRUE(d->CheckCRC16((body + crc).c_str()));
  // Works as a wrong value only while the true CRC of the body is not 0000.
  EXPECT_FALSE(d->CheckCRC16((body + "0000").c_str()));
  EXPECT_FALSE(d->CheckCRC16(nullptr));
}

TEST(ServiceTexts, CodePageAndGbBig5) {
  ComPtr<OldQVProtocol> d(new GuardedOldQVProtocol());
  EXPECT_EQ(d->GetAnsiCodePage(), 936);
  // The literal is split because a hex escape takes in every hex digit after it, and "AB" would
  // otherwise be read as part of \xFA.
  const char gbk[] = "\xD6\xD0\xB9\xFA" "AB";   // two characters and ASCII
  const char big5[] = "\xA4\xA4\xB0\xEA" "AB";
  // Both encodings use two bytes for each of these characters, so one size, 4 + 2 + 1 = 7, serves
  // both directions.
  char out[sizeof gbk];
  ASSERT_TRUE(d->GBTBIG5(gbk, out));
  EXPECT_STREQ(out, big5);
  ASSERT_TRUE(d->BIG5TGB(big5, out));
  EXPECT_STREQ(out, gbk);
  EXPECT_FALSE(d->GBTBIG5(nullptr, out));
  EXPECT_FALSE(d->BIG5TGB(gbk, nullptr));
}

TEST(ServiceTexts, TestLogAppendsLinesInTheDataFolder) {
  // The process id keeps test runs going on at the same time apart. Clearing the folder first
  // matters because the log appends, and lines left from an earlier run would spoil the
  // comparison.
  const auto dir = std::filesystem::temp_directory_path() / ("qv_test_log_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  platform::SetSettingsDirOverride(dir);
  ComPtr<OldQVProtocol> d(new GuardedOldQVProtocol());
  d->WriteTestLog("first");
  // Non-ASCII bytes must reach the file unconverted, and the null text after them must not add
  // even an empty line.
  d->WriteTestLog("\xB2\xE2\xCA\xD4");
  d->WriteTestLog(nullptr);
  std::ifstream file(dir / "Test.Txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "first\r\n\xB2\xE2\xCA\xD4\r\n");
  platform::SetSettingsDirOverride({});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::testing
