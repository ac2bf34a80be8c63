// The report train, the command block and the card data layouts, byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/verify.h"
#include "hid/card_codec.h"
#include "hid/command_block.h"
#include "hid/report_codec.h"

namespace qv::usb {
namespace {

// The bytes run 1, 8, 15 and on, wrapping at 256. As 7 is odd, no value comes twice within 256
// bytes, so a dropped or shifted byte shows in a comparison.
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Report 0 gives three bytes to its id and the length and so holds 61 frame bytes; a later one
// gives up only the id and holds 63. The sum byte comes right after the frame. With 60 bytes it
// lands at 3 + 60 = 63, the last place of report 0; with 61 it needs a second report. For 488, 61
// + 6 * 63 = 439 bytes fill seven reports, 49 go into the eighth, and the sum sits at 1 + 49 = 50.
TEST(ReportTrain, FramesAreCutWithLengthAndSumByte) {
  struct Case {
    size_t length;
    size_t reports;
    size_t sum_report;  // report that holds the sum byte
    size_t sum_offset;  // its position there
  };
  const Case cases[] = {
      {1, 1, 0, 4}, {60, 1, 0, 63}, {61, 2, 1, 1}, {123, 2, 1, 63}, {124, 3, 2, 1}, {488, 8, 7, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes frame = Counting(c.length);
    const auto reports = CutFrame(frame);
    ASSERT_EQ(reports.size(), c.reports);
    EXPECT_EQ(ReportCount(c.length), c.reports);
    EXPECT_EQ(reports[0][1], c.length >> 8);
    EXPECT_EQ(reports[0][2], c.length & 0xFF);
    for (const auto& r : reports) EXPECT_EQ(r[0], kFrameReportId);
    EXPECT_EQ(reports[c.sum_report][c.sum_offset], Verify::SumCheck(frame.data(), frame.size()));
    // Frame bytes in order: 61 in the first report, 63 in each further one, zeros after the sum.
    Bytes joined(reports[0].begin() + 3, reports[0].end());
    for (size_t i = 1; i < reports.size(); ++i) joined.insert(joined.end(), reports[i].begin() + 1, reports[i].end());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), joined.begin()));
    // joined[c.length] is the sum byte, so the padding starts one later.
    for (size_t i = c.length + 1; i < joined.size(); ++i) EXPECT_EQ(joined[i], 0) << i;
  }
}

TEST(ReportTrain, RepliesJoinOnlyWhenCompleteAndChecked) {
  for (size_t length : {1u, 60u, 61u, 123u, 124u, 488u}) {
    SCOPED_TRACE(length);
    const Bytes reply = Counting(length);
    auto parts = CutFrame(reply, kReplyReportId);
    EXPECT_EQ(parts.size(), PartsFor(length));
    uint16_t announced = 0;
    Bytes joined;
    ASSERT_EQ(JoinReply(parts, announced, joined), ReplyStatus::kOk);
    EXPECT_EQ(announced, length);
    EXPECT_EQ(joined, reply);
    // For 61 bytes the last part holds nothing but the sum byte, so even a reply whose data has
    // all come counts as incomplete.
    if (parts.size() > 1) {
      EXPECT_EQ(JoinReply(std::span(parts).first(parts.size() - 1), announced, joined), ReplyStatus::kIncomplete);
    }
    // Offset 3 lies behind the id and the two length bytes, so the announced length still fits the
    // parts and only the sum can fail.
    parts[0][3] ^= 0x40;  // first reply byte
    EXPECT_EQ(JoinReply(parts, announced, joined), ReplyStatus::kBadSum);
  }
  uint16_t announced = 0;
  Bytes joined;
  EXPECT_EQ(JoinReply({}, announced, joined), ReplyStatus::kNoParts);
  Report first{kReplyReportId, 0x01, 0xE9};  // 489 bytes announced
  EXPECT_EQ(JoinReply(std::span(&first, 1), announced, joined), ReplyStatus::kBadLength);
  first[1] = first[2] = 0;
  EXPECT_EQ(JoinReply(std::span(&first, 1), announced, joined), ReplyStatus::kBadLength);
}

TEST(ReportTrain, PartStoreKeepsRepliesAndAcknowledgesApart) {
  PartStore store;
  Report part{kReplyReportId, 0, 5};
  // The limit is tested before a report is stored: the 33rd call finds 32, which is not above 32,
  // and still stores.
  for (int i = 0; i < 33; ++i) store.Store(part);
  EXPECT_EQ(store.count, 33u);
  store.Store(part);  // a count above 32 starts over and drops the report
  EXPECT_EQ(store.count, 0u);
  store.Store(part);
  EXPECT_EQ(store.count, 1u);
  store.Store(Report{9, 1, 2});
  EXPECT_EQ(store.count, 1u);
  EXPECT_FALSE(store.final_flag);
  store.Store(Report{kDeviceAckReportId, 'T'});
  EXPECT_TRUE(store.final_flag);
  EXPECT_EQ(store.final[1], 'T');
  store.Store(ByteView());  // an empty read stores nothing
  EXPECT_EQ(store.count, 1u);
}

TEST(ReportTrain, HostAcknowledgeReports) {
  const Report ok = AcceptReport();
  EXPECT_EQ(ok[0], 3);
  EXPECT_EQ(ok[1], 'T');
  EXPECT_TRUE(std::all_of(ok.begin() + 2, ok.end(), [](uint8_t b) { return b == 0; }));
  const Report no = RefuseReport("data checksum is error,datalen=61");
  EXPECT_EQ(no[1], 'F');
  EXPECT_EQ(no[2], '0');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(no.data()) + 3), "data checksum is error,datalen=61");
  const Report bare = BareRefuseReport();
  EXPECT_EQ(bare[1], 'F');
  EXPECT_TRUE(std::all_of(bare.begin() + 2, bare.end(), [](uint8_t b) { return b == 0; }));
  // After the id, 'F' and '0' there is room for 61 characters. A longer text fills the report to
  // its last byte and leaves no closing zero.
  const Report cut = RefuseReport(std::string(100, 'x'));
  EXPECT_EQ(cut[63], 'x');
}

// The header check at offset 20 is the XOR of the first 20 bytes. In the version block the leading
// bytes cancel out and leave 0x00 ^ 0xC3 = 0xC3; with no data, the data check at 21 is 0. Data
// starts at 22, so five bytes make a frame of 27.
TEST(CommandBlock, VersionRequestAndDataBlocks) {
  const USBCommandBlock version = BuildCommandBlock(kCmdVersion, {});
  EXPECT_EQ(Bytes(version.bytes.begin(), version.bytes.begin() + 22),
            FromHex("A55A55AAFFFFFFFF0000000001010000" "00C3" "0000" "C3" "00"));
  EXPECT_EQ(BlockFrameLength(version), 22u);
  EXPECT_TRUE(std::all_of(version.bytes.begin() + 22, version.bytes.end(), [](uint8_t b) { return b == 0; }));

  const Bytes data = {0x01, 0x96, 0x00, 0x00, 0x00};
  const USBCommandBlock charge = BuildCommandBlock(kCmdChargeValue, data);
  EXPECT_EQ(BlockCommand(charge), 0xC6);
  EXPECT_EQ(BlockDataLength(charge), 5);
  EXPECT_EQ(charge.bytes[20], Verify::XorCheck(charge.bytes.data(), 20));
  EXPECT_EQ(charge.bytes[21], 0x01 ^ 0x96);
  EXPECT_EQ(BlockFrameLength(charge), 27u);
  EXPECT_EQ(CheckReplyBlock(charge, 27), BlockCheck::kOk);

  // 489 data bytes are the most a block takes. One more is not cut to fit: the block comes out
  // with no data at all, which the caller can see from its length of 0.
  EXPECT_EQ(BlockDataLength(BuildCommandBlock(kCmdRfsimPassThrough, Bytes(489, 1))), 489);
  const USBCommandBlock too_long = BuildCommandBlock(kCmdRfsimPassThrough, Bytes(490, 1));
  EXPECT_EQ(BlockDataLength(too_long), 0);
  EXPECT_EQ(BlockFrameLength(too_long), 22u);
}

TEST(CommandBlock, ReplyChecksStayInsideTheBlockAndTheBytesReceived) {
  USBCommandBlock b = BuildCommandBlock(kCmdReadBlock, Bytes(16, 0x5A));
  EXPECT_EQ(CheckReplyBlock(b, 38), BlockCheck::kOk);
  EXPECT_EQ(CheckReplyBlock(b, 37), BlockCheck::kBadDataLength) << "data past the bytes that came";
  b.bytes[21] ^= 1;
  EXPECT_EQ(CheckReplyBlock(b, 38), BlockCheck::kBadDataCheck);
  // The data check is still wrong from above, yet the header result comes back, so the header is
  // judged first.
  b.bytes[0] ^= 1;
  EXPECT_EQ(CheckReplyBlock(b, 38), BlockCheck::kBadHeaderCheck);

  // A device that claims 0xFFFF data bytes: the length is refused and views stay bounded.
  USBCommandBlock huge = BuildCommandBlock(kCmdVersion, {});
  huge.bytes[18] = huge.bytes[19] = 0xFF;
  // The header check is made right again, or it would fail before the length is looked at.
  huge.bytes[20] = Verify::XorCheck(huge.bytes.data(), 20);
  EXPECT_EQ(CheckReplyBlock(huge, kCommandBlockSize), BlockCheck::kBadDataLength);
  EXPECT_EQ(BlockData(huge).size(), kMaxBlockData);
}

TEST(CardCodec, AmountsTimeStampsValueBlocksAndTrailers) {
  EXPECT_EQ(AmountHundredths(1.5), 150u);
  EXPECT_EQ(AmountHundredths(25.0), 2500u);
  EXPECT_EQ(AmountHundredths(0.125), 12u) << "halves go to even";
  // 4294967295 is the most 32 bits hold; one hundredth more gives no value.
  EXPECT_EQ(AmountHundredths(42949672.95), 4294967295u);
  EXPECT_FALSE(AmountHundredths(42949672.96));
  EXPECT_FALSE(AmountHundredths(-0.01));
  EXPECT_FALSE(AmountHundredths(std::numeric_limits<double>::quiet_NaN()));

  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 8;
  t.tm_sec = 7;
  const auto stamp = TimeStampBytes(t);
  EXPECT_EQ(Bytes(stamp.begin(), stamp.end()), FromHex("07080900050318"));

  // 2500 is 0x09C4, stored low byte first as C4 09 00 00, then inverted as 3B F6 FF FF, then plain
  // again.
  const CardBlock v = MakeValueBlock(2500);
  EXPECT_EQ(Bytes(v.begin(), v.end()), FromHex("C40900003BF6FFFFC409000000FF00FF"));
  EXPECT_EQ(ReadValueBlock(v).value, 2500);
  EXPECT_TRUE(ReadValueBlock(v).valid);
  const CardBlock empty = EmptyValueBlock();
  EXPECT_EQ(Bytes(empty.begin(), empty.end()), FromHex("00000000FFFFFFFF0000000000FF00FF"));
  CardBlock bad = v;
  bad[4] ^= 1;
  EXPECT_FALSE(ReadValueBlock(bad).valid);
  EXPECT_FALSE(ReadValueBlock(ByteView(v).first(8)).valid);

  // Below block 128 the last of each four blocks is a trailer, from 128 on the last of each
  // sixteen: 131 ends a group of four but not of sixteen, while 143 ends one.
  for (uint8_t b : {3, 7, 127, 143, 255}) EXPECT_TRUE(IsSectorTrailer(b)) << int{b};
  for (uint8_t b : {0, 4, 131, 128, 142}) EXPECT_FALSE(IsSectorTrailer(b)) << int{b};
}

}  // namespace
}  // namespace qv::usb
