// The consumption-server operations against the simulated consumption-server terminal on a
// pseudo-terminal (and UDP loopback for the exchange itself): exact command bytes, the binary
// replies, each result code by fault injection, the real-time poll and the feedback frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "old_link_fixture.h"
#include "oldprotocol/qvd_frames.h"
#include "sim/ascii/qvd_server.h"

namespace qv::testing {
namespace {

using QvdLink = BasicOldLink<sim::ascii::QvdServer>;
using D = OldQVProtocol;

// Plain bytes with no check byte added, as the J feedback frames need; commands that carry one are
// built with qvd::TextCommand.
Bytes Literal(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The test framework builds a new fixture for every test and wire, so records, cards and timing
// set in one test do not reach another.
class QvdCommands : public ::testing::TestWithParam<Wire> {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running with a link that did not open.
    ASSERT_TRUE(link.ready());
    link.driver->QVDSetTimeParam(300, 600, 25, 0);
  }
  // The bytes the device received since the last call.
  Bytes Sent() {
    // The carrier's list grows from the start of the link, so seen_ marks how much was already
    // handed out. After 5 bytes and then 3 more, the second call returns bytes 5 to 7. Tests also
    // call this and drop the result to forget earlier traffic.
    const Bytes all = link.received();
    Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    // The mark comes from the same snapshot as the slice; asking the carrier again could skip
    // bytes that arrived in between.
    seen_ = all.size();
    return fresh;
  }
  // The parameter is already available while members are built. The 5 is the COM port number,
  // which the UDP wire does not use.
  QvdLink link{GetParam(), 5};
  size_t seen_ = 0;
};

// Three sources of a result meet here: 9 for an argument the driver refuses, 1 for an invalid
// handle, both without sending, and otherwise the status from the device, such as 4 for a card it
// does not know.
TEST_P(QvdCommands, CommandBytesAndResults) {
  // Field order on the line can differ from argument order. The added white card 0012345678 with
  // 7, 200 and 1234567 is sent as card, 07, 1234567, 200 and then the code: decimal 0012 becomes
  // hex 000C. With flag 1, code 1 becomes 8001.
  struct Case {
    const char* name;
    std::function<int32_t(D&, OldHandle)> call;
    const char* text;  // the command text before its XOR byte; nullptr: nothing is sent
    int32_t result;
  } cases[] = {
      {"clear records", [](D& d, OldHandle h) { return d.QVDClearAllRecord(h); }, "CE30!", 0},
      {"drop records", [](D& d, OldHandle h) { return d.QVDDelManyRecord(h, 3); }, "CE3203!", 0},
      {"drop 100 records is out of range", [](D& d, OldHandle h) { return d.QVDDelManyRecord(h, 100); }, nullptr, 9},
      {"clear white list", [](D& d, OldHandle h) { return d.QVDClearWhiteCard(h); }, "CE40!", 0},
      {"add white card, code as hex", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "0012", 7, 200, 1234567); },
       "CE410012345678071234567200000C!", 0},
      {"edit with flag 1 sets bit 15", [](D& d, OldHandle h) { return d.QVDEditWhiteCard(h, "0012345678", "0001", 1, 2, 3, 1); },
       "CE420012345678010000003002" "8001!", 0},
      // A code that is not a decimal number is sent as 0; a negative one would not fit its field.
      {"code not a number", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "AB12", 7, 200, 1234567); },
       "CE41001234567807123456720000" "00!", 0},
      {"edit, code not a number, flag 1", [](D& d, OldHandle h) { return d.QVDEditWhiteCard(h, "0012345678", "12 3", 1, 2, 3, 1); },
       "CE420012345678010000003002" "8000!", 0},
      {"code with a plus sign", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "+012", 7, 200, 1234567); },
       "CE410012345678071234567200000C!", 0},
      {"negative code", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "-012", 7, 200, 1); }, nullptr, 9},
      {"9-character card", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "001234567", "0012", 7, 200, 1); }, nullptr, 9},
      {"3-character code", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "012", 7, 200, 1); }, nullptr, 9},
      {"three-digit number 256", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "0012", 7, 256, 1); }, nullptr, 9},
      {"seven-digit number too large", [](D& d, OldHandle h) { return d.QVDAddWhiteCard(h, "0012345678", "0012", 7, 1, 10000000); }, nullptr, 9},
      {"delete white card", [](D& d, OldHandle h) { return d.QVDDelWhiteCard(h, "0012345678"); }, "CE430012345678!", 0},
      {"delete an unknown card: the device's status", [](D& d, OldHandle h) { return d.QVDDelWhiteCard(h, "9999999999"); }, "CE439999999999!", 4},
      {"client parameter", [](D& d, OldHandle h) { return d.QVDSetClientParamter(h, 12, "  00112233445566778899AABBCCDDEEFF00112233 ", 5, 7, 1, 65535, 300); },
       "CE21101205" "00112233445566778899AABBCCDDEEFF00112233" "000016553570" "0300!", 0},
      {"client parameter text of 39", [](D& d, OldHandle h) { return d.QVDSetClientParamter(h, 12, "0011223344556677889900112233445566778899A", 5, 7, 1, 2, 3); },
       nullptr, 9},
      {"server time", [](D& d, OldHandle h) { return d.QVDSetServerDateTime(h, "20261217112233"); }, "CD20261217112233!", 0},
      {"server time of 15 characters", [](D& d, OldHandle h) { return d.QVDSetServerDateTime(h, "202612171122334"); }, nullptr, 9},
      {"price", [](D& d, OldHandle h) { return d.QVDSetServerPriceNo(h, 4, 1250); }, "CE2210401250!", 0},
      {"price 65536", [](D& d, OldHandle h) { return d.QVDSetServerPriceNo(h, 4, 65536); }, nullptr, 9},
      {"off-line alarm", [](D& d, OldHandle h) { return d.QVDSetOffLineAlarm(h, "1"); }, "CE2711!", 0},
      {"off-line alarm none", [](D& d, OldHandle h) { return d.QVDSetOffLineAlarm(h, ""); }, "CE2710!", 0},
      {"card lock", [](D& d, OldHandle h) { return d.QVDCardLockStatu(h, "1"); }, "CE471!", 0},
      {"card length", [](D& d, OldHandle h) { return d.QVDSetServerCardLength(h, 8); }, "CL08!", 0},
      {"call, address low byte", [](D& d, OldHandle h) { return d.QVDCallServer(h, 0x1AB); }, "CALLAB!", 0},
      {"call on an invalid handle", [](D& d, OldHandle) { return d.QVDCallServer(-1, 1); }, nullptr, 1},
      {"server id", [](D& d, OldHandle h) { return d.QVDSetServerID(h, 0x10A, 0x0B); }, "CE230A0B!", 0},
      {"manager card", [](D& d, OldHandle h) { return d.QVDSetManagerCard(h, "0012345678") ? 0 : -1; }, "CO0012345678!", 0},
      {"manager password", [](D& d, OldHandle h) { return d.QVDSetManagerPassword(h, "12345") ? 0 : -1; }, "CE251234!", 0},
      {"money unit set", [](D& d, OldHandle h) { char t[8] = "3"; return d.QVDServerMoneyUnit(h, 1, t); }, "CE2613!", 0},
      {"money unit mode 2 with 3", [](D& d, OldHandle h) { char t[8] = "3"; return d.QVDServerMoneyUnit(h, 2, t); }, nullptr, 9},
      {"money unit mode 2 with 2", [](D& d, OldHandle h) { char t[8] = "2"; return d.QVDServerMoneyUnit(h, 2, t); }, "CE2612!", 0},
      {"init server", [](D& d, OldHandle h) { return d.QVDInitServer(h); }, "CE20!", 0},
  };
  for (const auto& c : cases) {
    // Drops what earlier rows sent, so the comparison below sees this call alone.
    Sent();
    EXPECT_EQ(c.call(*link.driver.get(), link.handle), c.result) << c.name;
    // A row without text expects an empty line, which proves that the refusal came before the
    // write.
    const Bytes expected = c.text == nullptr ? Bytes() : qvd::TextCommand(c.text);
    EXPECT_EQ(Sent(), expected) << c.name;
  }
}

// Values are written through the driver or planted in the device and then read back. Outputs start
// at -1 or another odd value, so a field the driver forgot to fill shows up.
TEST_P(QvdCommands, ReadsParseTheReplyData) {
  D& d = *link.driver.get();
  const OldHandle h = link.handle;
  // Code 1 and flag 1 travel together as 8001; the read below must split them again into "0001"
  // and 1.
  ASSERT_EQ(d.QVDEditWhiteCard(h, "0012345678", "0001", 12, 250, 7654321, 1), 0);
  char code[8] = "x";
  int32_t two = -1, three = -1, seven = -1, extra = -1, flag = -1;
  ASSERT_EQ(d.QVDReadWhiteCard(h, "0012345678", code, &two, &three, &seven, &extra, &flag), 0);
  EXPECT_STREQ(code, "0001");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(two, 12);
  EXPECT_EQ(three, 250);
  EXPECT_EQ(seven, 7654321);
  // The edit passes no such value; it comes from the simulated terminal's reply.
  EXPECT_EQ(extra, 0x1234);
  EXPECT_EQ(d.QVDReadWhiteCard(h, "001234567", code, &two, &three, &seven, &extra, &flag), 9);
  // An unknown card: the device's status; the outputs stay as they are.
  EXPECT_EQ(d.QVDReadWhiteCard(h, "0000000001", code, &two, &three, &seven, &extra, &flag), 4);
  // Neither the refused card number nor the unknown card may overwrite the code read before.
  EXPECT_STREQ(code, "0001");

  int32_t count = -1;
  ASSERT_EQ(d.QVDReadWhiteCardCount(h, &count), 0);
  // No card was added in this test, so the edit itself created the entry.
  EXPECT_EQ(count, 1);

  link.device.AddRecord({0x11, 0x22});
  link.device.AddRecord({0x33, 0x44});
  ASSERT_EQ(d.QVDReadRecordCount(h, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(d.QVDReadPageCount(h, &count), 0);
  EXPECT_EQ(count, 1);
  int32_t n = -1;
  std::string records(qvd::kLongTextSize, '\0');
  // Five records are asked for and two exist: n returns the number delivered, and the text holds
  // their bytes as hex, one record after the other.
  ASSERT_EQ(d.QVDReadManyRecord(h, 5, &n, records.data()), 0);
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(records.c_str(), "11223344");
  // Also moves the mark past the earlier commands, so the page read below is compared alone.
  EXPECT_EQ(Sent().size() > 0, true);
  ASSERT_EQ(d.QVDReadPageRecord(h, 1, &n, records.data()), 0);
  EXPECT_EQ(Sent(), qvd::TextCommand("CE340001!"));

  ASSERT_EQ(d.QVDSetClientParamter(h, 7, "00112233445566778899AABBCCDDEEFF00112233", 42, 3, 100, 200, 300), 0);
  char text[64] = {};
  int32_t digit = -1, w1 = -1, w2 = -1, w3 = -1;
  ASSERT_EQ(d.QVDReadClientParamter(h, 7, text, &two, &digit, &w1, &w2, &w3), 0);
  // The write before this read is still in the same traffic, so only the last byte is compared:
  // the check byte of the read command.
  EXPECT_EQ(Sent().back(), qvd::TextCommand("CE210007!").back());
  EXPECT_STREQ(text, "00112233445566778899AABBCCDDEEFF00112233");
  EXPECT_EQ(two, 42);
  EXPECT_EQ(digit, 3);
  EXPECT_EQ(w1, 100);
  EXPECT_EQ(w2, 200);
  EXPECT_EQ(w3, 300);

  int32_t price = -1;
  ASSERT_EQ(d.QVDSetServerPriceNo(h, 3, 4660), 0);
  ASSERT_EQ(d.QVDReadServerPriceNo(h, 3, &price), 0);
  EXPECT_EQ(price, 4660);

  char out[qvd::kTextSize] = {};
  link.device.SetVersion({0x02, 0x15, 0xAB});
  ASSERT_EQ(d.QVDGetServerVersion(h, out), 0);
  EXPECT_STREQ(out, "0215AB");
  ASSERT_EQ(d.QVDReadServerDateTime(h, out), 0);
  // Fourteen characters at two digits each; the time itself is not compared.
  EXPECT_EQ(std::string(out).size(), 28u);  // the time text's characters as hex
  ASSERT_EQ(d.QVDSetOffLineAlarm(h, "5"), 0);
  ASSERT_EQ(d.QVDReadOffLineAlarm(h, out), 0);
  // The setting was sent as the character '5' but is returned as a byte of value 5, hence "05" and
  // not "35".
  EXPECT_STREQ(out, "05");

  char unit[qvd::kTextSize] = {};
  // Mode 1 takes the unit from the buffer and mode 0 writes the unit into it, so the buffer has to
  // be writable.
  ASSERT_EQ(d.QVDServerMoneyUnit(h, 1, std::strcpy(unit, "2")), 0);
  ASSERT_EQ(d.QVDServerMoneyUnit(h, 0, unit), 0);
  EXPECT_STREQ(unit, "2");

  int32_t length = -1;
  ASSERT_EQ(d.QVDSetServerCardLength(h, 12), 0);
  ASSERT_EQ(d.QVDReadServerCardLength(h, &length), 0);
  EXPECT_EQ(length, 12);

  Sent();
  char table[qvd::kLongTextSize];
  ASSERT_EQ(d.QVDInitClientMoneyUnit(h, "010210", table), 0);
  // The text is read as decimal pairs: "010210" gives 1, 2 and 10, sent as raw bytes behind their
  // count, 3. The check byte is the XOR of everything before it, including the '!'.
  Bytes frame = {'C', 'E', '2', '8', 3, 1, 2, 10, '!'};
  uint8_t check = 0;
  for (uint8_t b : frame) check ^= b;
  frame.push_back(check);
  EXPECT_EQ(Sent(), frame);
  EXPECT_EQ(link.device.money_units(), (Bytes{1, 2, 10}));
  EXPECT_STREQ(table, "0003");
  EXPECT_EQ(d.QVDInitClientMoneyUnit(h, std::string(230, '1').c_str(), table), 9);
  EXPECT_EQ(d.QVDInitClientMoneyUnit(h, "1A", table), 9);
  // Both refusals, the text of 230 digits and the one with a letter, must leave the line silent.
  EXPECT_EQ(Sent(), Bytes());
}

// The driver's own codes are 2 for a missing mark, 3 for an incomplete or absent reply, 5 for a
// wrong check byte, 6 for a failed write and 8 for too little data. A status from the device is
// passed on unchanged, so 3 can mean either silence or status 3.
TEST_P(QvdCommands, ReplyFaultsGiveTheirCodes) {
  const auto clear = [](D& d, OldHandle h) { return d.QVDClearAllRecord(h); };
  // The count is dropped because this test looks at the result code alone.
  const auto count = [](D& d, OldHandle h) {
    int32_t n = -1;
    return d.QVDReadRecordCount(h, &n);
  };
  struct Case {
    const char* name;
    std::function<int32_t(D&, OldHandle)> call;
    sim::Fault fault;
    std::optional<Bytes> data;  // the next answer's data bytes
    int32_t result;
  } cases[] = {
      {"bad check byte", clear, sim::Fault::kBadCheck, std::nullopt, 5},
      {"stray byte first: no mark", clear, sim::Fault::kGarbageFirst, std::nullopt, 2},
      {"silence", clear, sim::Fault::kSilence, std::nullopt, 3},
      {"cut short", clear, sim::Fault::kShort, std::nullopt, 3},
      {"split reply is collected", clear, sim::Fault::kSplit, std::nullopt, 0},
      {"status 3", clear, sim::Fault::kNone, Bytes{3}, 3},
      {"status 0x41", clear, sim::Fault::kNone, Bytes{0x41}, 0x41},
      {"no data, so no status", clear, sim::Fault::kNone, Bytes{}, 8},
      {"count read of one byte too few", count, sim::Fault::kNone, Bytes{0x00, 0x01}, 8},
      {"count read whole", count, sim::Fault::kNone, Bytes{0x00, 0x01, 0x02}, 0},
  };
  for (const auto& c : cases) {
    // The fault must be armed before the call, since the device answers while the call is waiting.
    if (c.fault != sim::Fault::kNone) link.carrier->Arm(c.fault);
    if (c.data) link.device.SetNextData(*c.data);
    EXPECT_EQ(c.call(*link.driver.get(), link.handle), c.result) << c.name;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let a late or cut reply pass
    // Bytes left over from a faulty reply are read and thrown away; otherwise the next row could
    // take them for the start of its own reply.
    char drained[5001];
    link.driver->ReadCommDataString(link.handle, drained);
  }
  // A command that cannot be written: the link is closed.
  link.comm->Close();
  // The old handle value is still passed, so the call gets as far as the write and gives 6, not
  // the 1 of an invalid handle.
  EXPECT_EQ(link.driver->QVDClearAllRecord(link.handle), 6);
}

// The real-time poll of every reply kind, the reply whole and one byte a read: a record kind
// keeps the poll collecting past the first-character window until the reply is whole.
TEST_P(QvdCommands, RealTimePollOfEveryKind) {
  D& d = *link.driver.get();
  const OldHandle h = link.handle;
  d.QVDSetTimeParam(3000, 600, 100, 0);
  // The terminal answers polls for its own address; the calls below must use the same 5.
  link.device.SetAddress(5);
  // Seven bytes have six gaps of 30 ms, which outlasts the 100 given as the third timing value but
  // not the 3000 given as the first.
  link.carrier->SetSplitGap(std::chrono::milliseconds(30));  // 'e' then takes 180 ms
  // After the kind letter come five card bytes, shown as ten hex digits. In 'b' and 'd' three
  // value bytes follow, high byte first: 00 30 39 is 12345. 'd' adds three bytes returned as hex
  // text. The last byte of a record appears in no expected field. The line form is "1", the card
  // and then the value and text where the kind has them, or just "0" without a record.
  struct Case {
    const char* name;
    Bytes reply;
    uint8_t no_record;
    int32_t kind;
    const char* card;
    int32_t value;
    const char* text;
    const char* line;
  } cases[] = {
      {"'a'", {'a', 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}, 0, 0, "0012345678", 0, "", "10012345678"},
      {"'b'", {'b', 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x30, 0x39, 0x5C}, 0, 1, "0012345678", 12345, "",
       "1001234567812345"},
      {"'d'", {'d', 0x12, 0x34, 0x56, 0x78, 0x9A, 0x01, 0x00, 0x00, 0x20, 0x31, 0x32, 0x07}, 0, 2, "123456789A", 65536,
       "203132", "1123456789A65536203132"},
      {"'e'", {'e', 0x00, 0x00, 0x00, 0x00, 0x42, 0x11}, 0, 3, "0000000042", 0, "", "100000000420"},
      {"'O': nothing waits", {'O'}, 1, 0, "", 0, "", "0"},
      {"'K': no record", {'K'}, 1, 0, "", 0, "", "0"},
  };
  for (const bool bytewise : {false, true}) {
    link.device.SetBytewiseSplit(bytewise);
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + (bytewise ? ", one byte a read" : ", whole");
      Sent();
      // One queued reply serves one poll, so it is queued again for the string form below.
      link.device.QueueRealReply(c.reply);
      if (bytewise) link.carrier->Arm(sim::Fault::kSplit);
      TQVDRealRecord r;
      // The fill shows up in any field the driver leaves untouched, including the reserved ones
      // checked below.
      std::memset(&r, 0xEE, sizeof r);
      // Set after the fill, because the driver reads the size to know how much of the record it
      // may clear.
      r.Size = sizeof r;
      ASSERT_TRUE(d.QVDRealReadRecord(h, 5, &r)) << name;
      // The poll is 'G', the address and the address with its bits inverted: 0x05 and 0xFA.
      EXPECT_EQ(Sent(), (Bytes{'G', 0x05, 0xFA})) << name;
      EXPECT_EQ(r.NoRecord, c.no_record) << name;
      EXPECT_EQ(r.Valid, c.no_record ? 0 : 1) << name;
      EXPECT_EQ(r.Kind, c.kind) << name;
      EXPECT_STREQ(r.CardNo, c.card) << name;
      EXPECT_EQ(r.Value, c.value) << name;
      EXPECT_STREQ(r.Text, c.text) << name;
      EXPECT_EQ(r.Reserved1 | r.Reserved2[0] | r.Reserved2[1] | r.Reserved3, 0) << name;
      // The reply carries no time, so the driver supplies both time fields, and it does so only
      // for a real record.
      if (c.no_record == 0) {
        EXPECT_EQ(std::strlen(r.TimeText), 14u) << name;
        EXPECT_GT(r.ReadTime, 40000.0) << name;
      } else {
        EXPECT_STREQ(r.TimeText, "") << name;
        EXPECT_EQ(r.ReadTime, 0.0) << name;
      }

      link.device.QueueRealReply(c.reply);
      if (bytewise) link.carrier->Arm(sim::Fault::kSplit);
      char line[qvd::kRealLineSize] = "unchanged";
      ASSERT_TRUE(d.QVDRealReadStringRecord(h, 5, line)) << name;
      EXPECT_STREQ(line, c.line) << name;
    }
  }
  // Had a poll ended without taking its reply, one would still be queued here.
  EXPECT_EQ(link.device.queued_real_replies(), 0u);
}

TEST_P(QvdCommands, RealTimeRecordIsClearedAsItsSizeSays) {
  D& d = *link.driver.get();
  d.QVDSetTimeParam(1000, 600, 100, 0);
  TQVDRealRecord r;
  std::memset(&r, 0xEE, sizeof r);
  r.Size = offsetof(TQVDRealRecord, Kind);  // clears up to the kind only
  ASSERT_TRUE(d.QVDRealReadRecord(link.handle, 1, &r));  // nothing waits: 'O'
  EXPECT_EQ(r.NoRecord, 1);
  EXPECT_EQ(r.Valid, 0);
  // The card number lies before the kind, inside the given size, so it is cleared.
  EXPECT_EQ(r.CardNo[0], 0);
  // The fill is intact: the driver neither cleared nor wrote the kind beyond the stated size. The
  // cast is needed because the fill is negative as a signed number.
  EXPECT_EQ(static_cast<uint32_t>(r.Kind), 0xEEEEEEEEu);
  // A size beyond the record clears the record and nothing behind it.
  struct {
    TQVDRealRecord record;
    uint8_t behind[8];
  } padded;
  std::memset(&padded, 0xEE, sizeof padded);
  padded.record.Size = sizeof padded;
  ASSERT_TRUE(d.QVDRealReadRecord(link.handle, 1, &padded.record));
  EXPECT_EQ(static_cast<uint32_t>(padded.record.Kind), 0u);
  EXPECT_EQ(padded.behind[0], 0xEE);
  EXPECT_EQ(padded.behind[7], 0xEE);
  EXPECT_FALSE(d.QVDRealReadRecord(link.handle, 1, nullptr));
  // The two polls are the two calls above; the null record was refused before sending.
  EXPECT_EQ(link.device.polls(), 2u);  // no poll without a record to fill
}

// Replies that are no record of their kind are logged and signalled; a poll that gets nothing
// in the first-character window fails at once.
TEST_P(QvdCommands, FaultyRealTimeReplies) {
  // A reply logged as faulty also gives one beep of this frequency and length, so the beep count
  // can be checked after each row.
  BeepCounter beeps(2500, 500);
  // The process id and the wire name keep parallel runs from sharing a log.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("qv_qvd_log_" + std::to_string(::getpid()) + WireName(GetParam()));
  // Lines left by an earlier run could otherwise satisfy the search at the end.
  std::filesystem::remove_all(folder);
  // Set before the first poll, since the log is written while polling.
  setenv("QV_PATHS_DATADIR", folder.c_str(), 1);
  D& d = *link.driver.get();
  d.QVDSetTimeParam(400, 600, 100, 0);
  // A faulty reply still counts as a completed poll: the call returns true with no record set. It
  // returns false only when nothing arrives. In the log a leading letter stays a character and the
  // rest is hex; with stray bytes in front even the 'e' appears as hex 65.
  struct Case {
    const char* name;
    std::optional<Bytes> reply;  // nullopt: nothing queued ('O' follows)
    sim::Fault fault;
    uint8_t address;
    bool polled;           // the poll's result
    const char* logged;    // the faulty text in the log; nullptr: nothing logged
  } cases[] = {
      {"'a' with five of its six bytes waits out the time-out", Bytes{'a', 0x00, 0x12, 0x34, 0x56, 0x78}, sim::Fault::kNone, 1,
       true, "a0012345678"},
      {"'b' cut short", Bytes{'b', 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x30, 0x39, 0x5C}, sim::Fault::kShort, 1, true,
       "b00123456"},
      {"unknown kind", Bytes{'X', 0x01, 0x02}, sim::Fault::kNone, 1, true, "X0102"},
      {"stray bytes first", Bytes{'e', 0x00, 0x00, 0x00, 0x00, 0x42, 0x11}, sim::Fault::kGarbageFirst, 1, true,
       "112233650000000042" "11"},
      {"silence", std::nullopt, sim::Fault::kSilence, 1, false, nullptr},
      {"another terminal's address", std::nullopt, sim::Fault::kNone, 2, false, nullptr},
  };
  int logged = 0;
  for (const auto& c : cases) {
    if (c.reply) link.device.QueueRealReply(*c.reply);
    if (c.fault != sim::Fault::kNone) link.carrier->Arm(c.fault);
    TQVDRealRecord r{};
    r.Size = sizeof r;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(d.QVDRealReadRecord(link.handle, c.address, &r), c.polled) << c.name;
    const auto took = std::chrono::steady_clock::now() - start;
    if (c.polled) {
      EXPECT_EQ(r.NoRecord, 1) << c.name;
      EXPECT_EQ(r.Valid, 0) << c.name;
    } else {
      EXPECT_LT(took, std::chrono::milliseconds(350)) << c.name;  // the window, not the time-out
    }
    // The beep count is cumulative, so the expected number grows with the rows that log.
    if (c.logged != nullptr) ++logged;
    EXPECT_EQ(beeps.beeps.load(), logged) << c.name;
  }
  // The string form hands out nothing for a faulty reply.
  link.device.QueueRealReply({'X', 0x01});
  char line[qvd::kRealLineSize] = "unchanged";
  // Unlike the record form, the string form reports a faulty reply as a failure, leaves the
  // caller's text alone and gives no beep.
  EXPECT_FALSE(d.QVDRealReadStringRecord(link.handle, 1, line));
  EXPECT_STREQ(line, "unchanged");
  EXPECT_EQ(beeps.beeps.load(), logged);
  // The driver makes no further calls here, and later tests in the process must not inherit the
  // folder.
  unsetenv("QV_PATHS_DATADIR");

  const std::string log = TodaysErrorLog(folder);
  for (const auto& c : cases) {
    if (c.logged == nullptr) continue;
    // The message is compared byte for byte, so its non-ASCII part is written as escapes.
    // Searching for it ignores whatever precedes it on the log line.
    const std::string expected = " :  K09DT \xCA\xB5\xCA\xB1\xD3\xD0\xB4\xED\xCE\xF3\xCA\xFD\xBE\xDD:" + std::string(c.logged) + "\r\n";
    EXPECT_NE(log.find(expected), std::string::npos) << c.name << "\n" << log;
  }
  std::filesystem::remove_all(folder);
}

TEST_P(QvdCommands, FeedbackFrames) {
  D& d = *link.driver.get();
  const OldHandle h = link.handle;
  // A mode of 0 or more sends 'J' and the mode in decimal, without the values or a check byte. A
  // negative mode sends 'K', the value in three bytes, high byte first, and an XOR byte. The
  // extended form adds a two-byte second value and a sign byte: -0x010203 is sent as 01 02 03 with
  // sign 1. A value too wide for its bytes is refused.
  struct Case {
    const char* name;
    std::function<bool()> call;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"mode 0", [&] { return d.QVDRealFeedback(h, 9, 100, 0); }, Literal("J0"), true},
      {"mode 12", [&] { return d.QVDRealFeedbackExt(h, 9, 100, 5, 12); }, Literal("J12"), true},
      {"value", [&] { return d.QVDRealFeedback(h, 9, 0x123456, -1); }, {'K', 0x12, 0x34, 0x56, 'K' ^ 0x12 ^ 0x34 ^ 0x56}, true},
      {"value too large", [&] { return d.QVDRealFeedback(h, 9, 0x1000000, -1); }, {}, false},
      {"extended, negative first value",
       [&] { return d.QVDRealFeedbackExt(h, 9, -0x010203, 0x0405, -1); },
       {'K', 0x01, 0x02, 0x03, 0x04, 0x05, 0x01, 'K' ^ 0x01 ^ 0x02 ^ 0x03 ^ 0x04 ^ 0x05 ^ 0x01}, true},
      {"extended, positive", [&] { return d.QVDRealFeedbackExt(h, 9, 7, 0xFFFF, -2); },
       {'K', 0, 0, 7, 0xFF, 0xFF, 0, 'K' ^ 7}, true},
      {"extended, second value too large", [&] { return d.QVDRealFeedbackExt(h, 9, 7, 0x10000, -2); }, {}, false},
  };
  for (const auto& c : cases) {
    Sent();
    EXPECT_EQ(c.call(), c.ok) << c.name;
    // Gives the frame time to reach the device before its bytes are collected; for a refused call
    // it also lets an unwanted frame show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Sent(), c.bytes) << c.name;
  }
}

// No transport is ever bound to this driver, so these calls must work on its own state.
TEST(QvdSettings, TimingAndRecordCheckNeedNoLink) {
  ComPtr<OldQVProtocol> driver{new GuardedOldQVProtocol()};
  EXPECT_TRUE(driver->QVDSetTimeParam(10, 20, 30, 40));
  EXPECT_EQ(driver->qvd_timing(), (std::array<int32_t, 4>{10, 20, 30, 40}));
  // The last byte must be the XOR of those before it: 01, 02, 03 and 04 give 04, so the text
  // ending in 05 fails. A null text is refused.
  EXPECT_TRUE(driver->QVDVerifyRecord("0102030404"));
  EXPECT_FALSE(driver->QVDVerifyRecord("0102030405"));
  EXPECT_FALSE(driver->QVDVerifyRecord(nullptr));
}

// Every test of the fixture runs once on each wire, with Pty or Udp as the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Wires, QvdCommands, ::testing::Values(Wire::kPty, Wire::kUdp),
                         [](const auto& info) { return std::string(WireName(info.param)); });

}  // namespace
}  // namespace qv::testing
