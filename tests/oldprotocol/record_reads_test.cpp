// Single-record reads, the block text reads and "CJ" against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clock_link.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::testing {
namespace {

// The presets differ from what a read writes, so an output left alone can be told from one set to
// zero. The fixed 28 reply sets the flag to 0, for example, while "OVER" leaves it '?'.
struct Outputs {
  char card[32];
  char time[20];
  char flag = '?';
  double date_time = -1;
  Outputs() {
    std::strcpy(card, "untouched");
    std::strcpy(time, "untouched");
  }
};

TEST(RecordReads, SingleRecordShapes) {
  struct Case {
    const char* name;
    const char* reply;  // nullptr: the clock answers "NSPT"
    bool current;
    const char* card;
    const char* time;   // of ReadRecord
    char flag;
    // Seconds are dropped on this path: the comma reply carries 083012, which ReadRecord returns
    // in full, while ReadClockData gives the time of 20050614083000.
    const char* clock_data_time;  // of ReadClockData, as a record time; nullptr: untouched
    bool clock_data_result;       // of ReadClockData
  };
  // The fixed reply is 10 time digits and 18 card characters, with "20" put in front of the time.
  // The card field reply is 10 time digits, the flag '2' and a 16-digit field whose last ten
  // digits, 4100000023, become the card.
  const Case cases[] = {
      {"no record", "OVER", true, "OVER", "untouched", '?', nullptr, true},
      {"comma", "2005061408301210,0098765430", true, "0098765430", "20050614083012", '1', "20050614083000", true},
      {"fixed 28", "0506140830ABCDEFGHIJKLMNOPQR", false, "ABCDEFGHIJKLMNOPQR", "200506140830", 0,
       "20050614083000", true},
      {"card field", "05061408302" "2381424100000023", true, "4100000023", "200506140830", '2',
       "20050614083000", true},
      // No record shape: the record read leaves its outputs, the clock-data read also fails.
      {"no shape", "12345", true, "untouched", "untouched", '?', nullptr, false},
      {"not supported", nullptr, true, "untouched", "untouched", '?', nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    link.Answer(c.current ? "CA" : "CB", c.reply != nullptr ? c.reply : "NSPT");
    Outputs r;
    // True only means that the clock did not refuse: "12345" also returns true, though no output
    // is written.
    EXPECT_EQ(link.driver->ReadRecord(link.handle, r.card, r.time, &r.flag, c.current), c.reply != nullptr);
    EXPECT_STREQ(r.card, c.card);
    EXPECT_STREQ(r.time, c.time);
    EXPECT_EQ(r.flag, c.flag);
    Outputs d;
    EXPECT_EQ(link.driver->ReadClockData(link.handle, d.card, &d.date_time, &d.flag, c.current), c.clock_data_result);
    EXPECT_DOUBLE_EQ(d.date_time, c.clock_data_time ? old::RecordTimeToDateTime(c.clock_data_time) : -1);
    if (!c.clock_data_result) {
      EXPECT_STREQ(d.card, "untouched");
      EXPECT_EQ(d.flag, '?');
    }
    EXPECT_EQ(Texts(link.device).front(), c.current ? "CA" : "CB");
  }
}

// The return value is the reply's length, 11 + 16 = 27 at first, and a reply without a record
// shape is still handed over. A refusal gives -1 and keeps the text of the read before.
TEST(RecordReads, TextAndStandardRecord) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  OldQVProtocol& d = *link.driver.get();
  link.Answer("CA", "05061408302" "9988776655000000");
  char text[256] = "untouched";
  EXPECT_EQ(d.ReadRecordText(link.handle, text, true), 27);
  EXPECT_EQ(std::string(text).substr(0, 11), "05061408302");
  link.Answer("CA", "0123");
  EXPECT_EQ(d.ReadRecordText(link.handle, text, true), 4);
  EXPECT_STREQ(text, "0123");
  link.Answer("CA", "NSPT");
  EXPECT_EQ(d.ReadRecordText(link.handle, text, true), -1);
  EXPECT_STREQ(text, "0123");

  // After the 14 time digits come the flag '3' and the hex digit A, which gives kind 10; the card
  // follows the comma.
  link.Answer("CA1", "20050614083012" "3A" "," "0098765430");
  Outputs r;
  int32_t kind = -1, out1 = -1, out2 = -1;
  ASSERT_TRUE(d.ReadStandardRecord(link.handle, r.card, r.time, &r.flag, &kind, &out1, &out2));
  EXPECT_STREQ(r.time, "20050614083012");
  EXPECT_EQ(r.flag, '3');
  EXPECT_EQ(kind, 10);
  EXPECT_EQ(out1, 0);
  EXPECT_EQ(out2, 0);
  EXPECT_STREQ(r.card, "0098765430");
}

TEST(RecordReads, BlockTextsAcknowledgeAndCheck) {
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  OldQVProtocol& d = *link.driver.get();
  d.SetLinkCmdVerify(link.handle, 1);
  // Card and time bytes are stored in reverse: 55 66 77 88 99 reads 9988776655, and 00 30 12 14 06
  // 18 reads 20180614123000. In the second record 42 41 are ASCII letters, so the card becomes
  // AB123.
  link.device.AddRecord({0x55, 0x66, 0x77, 0x88, 0x99, 0, 0, 0xEF, 0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x45, 0x07});
  link.device.AddRecord({0x23, 0x81, 0x42, 0x41, 0, 0, 0, 0x23, 0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x40, 0x01});
  // Filled with 'x', the buffer has no NUL of its own, so the comparison below also proves that
  // the call terminates its text.
  std::vector<char> out(3 * 255 * 16 + 1, 'x');
  int32_t count = -1;
  ASSERT_EQ(d.BatchReadRecordEx(link.handle, 1, 16, &count, out.data()), 0);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(out.data(), "9988776655\t20180614123000\t45\t07,AB123\t20180614123000\t40\t01");
  // The acknowledge of the previous block goes first, then the request.
  const Bytes received = link.received();
  ASSERT_GE(received.size(), 5u);
  EXPECT_EQ(received[0], 0x06);
  EXPECT_EQ(Bytes(received.begin() + 1, received.begin() + 5), (Bytes{'C', 'A', '2', '!'}));

  // The raw text keeps the stored byte order, with two hex digits a byte.
  ASSERT_EQ(d.BatchReadRawRecord(link.handle, 0, 16, &count, out.data()), 0);
  EXPECT_STREQ(out.data(), "55667788990000EF0030121406184507,23814241000000230030121406184001");

  // A wrong sum: 2 and the text untouched.
  std::strcpy(out.data(), "untouched");
  link.carrier->Arm(sim::Fault::kBadCheck);
  EXPECT_EQ(d.BatchReadRawRecord(link.handle, 0, 16, &count, out.data()), 2);
  EXPECT_STREQ(out.data(), "untouched");
  // Fewer record bytes than the count says: 3; no count byte at all: 1.
  TimeoutScale fast(0.05);
  // A count of 2 with 16-byte records announces 32 bytes, but only two follow, so the read has to
  // run into its timeout, which the scale above cuts to a twentieth.
  link.AnswerRaw("CA2", Bytes{2, 0x55, 0x66});
  EXPECT_EQ(d.BatchReadRawRecord(link.handle, 0, 16, &count, out.data()), 3);
  link.device.HandleRaw("CA2", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<Bytes>(); });
  EXPECT_EQ(d.BatchReadRecordEx(link.handle, 0, 16, &count, out.data()), 1);
  EXPECT_EQ(d.BatchReadRecordEx(link.handle, 0, 0, &count, out.data()), 1);  // no record size: nothing sent
  EXPECT_STREQ(out.data(), "untouched");
}

TEST(RecordReads, PreviousBlockAndCJ) {
  RunCommandCases({
      {"CJ", 3, [](OldQVProtocol& d, OldHandle h) { return d.SendCJ(h); }, {"CJ"}, false},
      {"previous block", 3,
       [](OldQVProtocol& d, OldHandle h) {
         d.set_record_format(32);
         // The call is given no array size, so the array has room for a whole block.
         std::vector<OldRecord> records(kOldRecordsPerBlock);
         return d.BatchReadPrevRecord(h, records.data(), 0) == 0;
       },
       {"CA3"}, true},
  });
}

TEST(RecordReads, FormatRecordByType) {
  ClockLink link(Wire::kUdp);
  char out[512] = "untouched";
  // The card pairs are turned round, 9988776655 to 5566778899, and 256 comes from the bytes 00 01
  // taken low byte first. The time bytes 00 30 12 14 06 18 follow, also reversed.
  EXPECT_TRUE(link.driver->FormatRecordByType(3, "99887766550000010030121406180000", out));
  EXPECT_STREQ(out, "5566778899,256,20180614123000");
  std::strcpy(out, "untouched");
  EXPECT_FALSE(link.driver->FormatRecordByType(9, "99887766550000010030121406180000", out));
  EXPECT_STREQ(out, "untouched");
}

}  // namespace
}  // namespace qv::testing
