// The consumption-server operations against the simulated consumption-server terminal on a
// pseudo-terminal (and UDP loopback for the exchange itself): exact command bytes, the binary
// replies, each result code by fault injection, and the feedback frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "old_link_fixture.h"
#include "oldprotocol/qvd_frames.h"
#include "sim/ascii/qvd_server.h"

namespace qv::testing {
namespace {

using QvdLink = BasicOldLink<sim::ascii::QvdServer>;
using D = OldQVProtocol;

Bytes Literal(std::string_view text) { return Bytes(text.begin(), text.end()); }

class QvdCommands : public ::testing::TestWithParam<Wire> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(link.ready());
    link.driver->QVDSetTimeParam(300, 600, 25, 0);
  }
  // The bytes the device received since the last call.
  Bytes Sent() {
    const Bytes all = link.received();
    Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }
  QvdLink link{GetParam(), 5};
  size_t seen_ = 0;
};

TEST_P(QvdCommands, CommandBytesAndResults) {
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
    Sent();
    EXPECT_EQ(c.call(*link.driver.get(), link.handle), c.result) << c.name;
    const Bytes expected = c.text == nullptr ? Bytes() : qvd::TextCommand(c.text);
    EXPECT_EQ(Sent(), expected) << c.name;
  }
}

TEST_P(QvdCommands, ReadsParseTheReplyData) {
  D& d = *link.driver.get();
  const OldHandle h = link.handle;
  ASSERT_EQ(d.QVDEditWhiteCard(h, "0012345678", "0001", 12, 250, 7654321, 1), 0);
  char code[8] = "x";
  int32_t two = -1, three = -1, seven = -1, extra = -1, flag = -1;
  ASSERT_EQ(d.QVDReadWhiteCard(h, "0012345678", code, &two, &three, &seven, &extra, &flag), 0);
  EXPECT_STREQ(code, "0001");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(two, 12);
  EXPECT_EQ(three, 250);
  EXPECT_EQ(seven, 7654321);
  EXPECT_EQ(extra, 0x1234);
  EXPECT_EQ(d.QVDReadWhiteCard(h, "001234567", code, &two, &three, &seven, &extra, &flag), 9);
  // An unknown card: the device's status; the outputs stay as they are.
  EXPECT_EQ(d.QVDReadWhiteCard(h, "0000000001", code, &two, &three, &seven, &extra, &flag), 4);
  EXPECT_STREQ(code, "0001");

  int32_t count = -1;
  ASSERT_EQ(d.QVDReadWhiteCardCount(h, &count), 0);
  EXPECT_EQ(count, 1);

  link.device.AddRecord({0x11, 0x22});
  link.device.AddRecord({0x33, 0x44});
  ASSERT_EQ(d.QVDReadRecordCount(h, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(d.QVDReadPageCount(h, &count), 0);
  EXPECT_EQ(count, 1);
  int32_t n = -1;
  std::string records(qvd::kLongTextSize, '\0');
  ASSERT_EQ(d.QVDReadManyRecord(h, 5, &n, records.data()), 0);
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(records.c_str(), "11223344");
  EXPECT_EQ(Sent().size() > 0, true);
  ASSERT_EQ(d.QVDReadPageRecord(h, 1, &n, records.data()), 0);
  EXPECT_EQ(Sent(), qvd::TextCommand("CE340001!"));

  ASSERT_EQ(d.QVDSetClientParamter(h, 7, "00112233445566778899AABBCCDDEEFF00112233", 42, 3, 100, 200, 300), 0);
  char text[64] = {};
  int32_t digit = -1, w1 = -1, w2 = -1, w3 = -1;
  ASSERT_EQ(d.QVDReadClientParamter(h, 7, text, &two, &digit, &w1, &w2, &w3), 0);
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
  EXPECT_EQ(std::string(out).size(), 28u);  // the time text's characters as hex
  ASSERT_EQ(d.QVDSetOffLineAlarm(h, "5"), 0);
  ASSERT_EQ(d.QVDReadOffLineAlarm(h, out), 0);
  EXPECT_STREQ(out, "05");

  char unit[qvd::kTextSize] = {};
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
  Bytes frame = {'C', 'E', '2', '8', 3, 1, 2, 10, '!'};
  uint8_t check = 0;
  for (uint8_t b : frame) check ^= b;
  frame.push_back(check);
  EXPECT_EQ(Sent(), frame);
  EXPECT_EQ(link.device.money_units(), (Bytes{1, 2, 10}));
  EXPECT_STREQ(table, "0003");
  EXPECT_EQ(d.QVDInitClientMoneyUnit(h, std::string(230, '1').c_str(), table), 9);
  EXPECT_EQ(d.QVDInitClientMoneyUnit(h, "1A", table), 9);
  EXPECT_EQ(Sent(), Bytes());
}

TEST_P(QvdCommands, ReplyFaultsGiveTheirCodes) {
  struct Case {
    const char* name;
    sim::Fault fault;
    int status;  // -1: none
    int32_t result;
  } cases[] = {
      {"bad check byte", sim::Fault::kBadCheck, -1, 5},
      {"stray byte first: no mark", sim::Fault::kGarbageFirst, -1, 2},
      {"silence", sim::Fault::kSilence, -1, 3},
      {"cut short", sim::Fault::kShort, -1, 3},
      {"split reply is collected", sim::Fault::kSplit, -1, 0},
      {"status 3", sim::Fault::kNone, 3, 3},
      {"status 0x41", sim::Fault::kNone, 0x41, 0x41},
  };
  for (const auto& c : cases) {
    if (c.fault != sim::Fault::kNone) link.carrier->Arm(c.fault);
    if (c.status >= 0) link.device.SetNextStatus(static_cast<uint8_t>(c.status));
    EXPECT_EQ(link.driver->QVDClearAllRecord(link.handle), c.result) << c.name;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let a late or cut reply pass
    char drained[5001];
    link.driver->ReadCommDataString(link.handle, drained);
  }
}

TEST_P(QvdCommands, FeedbackFrames) {
  D& d = *link.driver.get();
  const OldHandle h = link.handle;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Sent(), c.bytes) << c.name;
  }
}

TEST(QvdSettings, TimingAndRecordCheckNeedNoLink) {
  ComPtr<OldQVProtocol> driver{new GuardedOldQVProtocol()};
  EXPECT_TRUE(driver->QVDSetTimeParam(10, 20, 30, 40));
  EXPECT_EQ(driver->qvd_timing(), (std::array<int32_t, 4>{10, 20, 30, 40}));
  EXPECT_TRUE(driver->QVDVerifyRecord("0102030404"));
  EXPECT_FALSE(driver->QVDVerifyRecord("0102030405"));
  EXPECT_FALSE(driver->QVDVerifyRecord(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Wires, QvdCommands, ::testing::Values(Wire::kPty, Wire::kUdp),
                         [](const auto& info) { return std::string(WireName(info.param)); });

}  // namespace
}  // namespace qv::testing
