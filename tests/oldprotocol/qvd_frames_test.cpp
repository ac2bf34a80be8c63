// The consumption-server frames: command bytes with their XOR, the binary reply scanner as the
// bytes arrive, and the record check text.
#include <gtest/gtest.h>

#include <string>

#include "common/hex.h"
#include "oldprotocol/qvd_frames.h"

namespace qv::qvd {
namespace {

// Takes two hex digits per byte, so "434421" becomes 43 44 21. A lone last digit is dropped, and a
// pair that does not begin with a hex digit makes std::stoi throw.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(QvdFrames, TextCommandEndsInXorOfEveryByte) {
  // The '!' is counted in the check as well: 43^45^33^30^21 = 24, and for the shorter command
  // 43^44^21 = 26.
  EXPECT_EQ(TextCommand("CE30!"), FromHex("434533302124"));
  EXPECT_EQ(TextCommand("CD!"), FromHex("434421" "26"));
}

// A reply is one free byte, the mark A5 5A 5A, a two-byte length N, N data bytes and the XOR of
// the data alone, so it is whole at 7 + N bytes. In the status 0 row N is 2 and the check is 00^0C
// = 0C; the header stays out of it. A wrong mark is reported as soon as its bytes are in, without
// waiting for the length.
TEST(QvdFrames, ReplyScanByReceivedBytes) {
  struct Case {
    const char* name;
    const char* received;
    Result result;
    const char* data;
  } cases[] = {
      {"nothing yet", "", kIncomplete, ""},
      {"header only", "00A55A5A0002", kIncomplete, ""},
      {"one byte short", "00A55A5A0002000C", kIncomplete, ""},
      {"complete, status 0", "00A55A5A0002000C0C", kOk, "000C"},
      {"any first byte", "FFA55A5A0001000000", kOk, "00"},
      {"N = 0 is complete and empty", "00A55A5A000000", kOk, ""},
      {"bad check byte", "00A55A5A0002000C0D", kBadCheck, ""},
      {"wrong mark known from four bytes", "00A55A5B", kBadMark, ""},
      {"wrong mark in a complete reply", "005AA55A000000", kBadMark, ""},
      {"bytes after a complete reply are not part of it", "00A55A5A0001030399", kOk, "03"},
  };
  for (const auto& c : cases) {
    const Bytes received = FromHex(c.received);
    const ReplyScan scan = ScanReply(ByteView(received.data(), received.size()));
    EXPECT_EQ(scan.result, c.result) << c.name;
    EXPECT_EQ(scan.data_hex, c.data) << c.name;
  }
}

TEST(QvdFrames, LongReplyLengthIsBigEndian) {
  // Length 0101 means 257 data bytes, which makes both length bytes count; a scanner reading a
  // single one would stop after one data byte.
  Bytes reply = FromHex("00A55A5A0101");
  uint8_t check = 0;
  for (int i = 0; i < 257; ++i) {
    // The cast wraps at 256, so the data runs 00 to FF and then 00 once more.
    reply.push_back(static_cast<uint8_t>(i));
    check ^= static_cast<uint8_t>(i);
  }
  // With 6 + 257 bytes in hand just the check byte is missing, so the reply must still read as
  // incomplete.
  EXPECT_EQ(ScanReply(ByteView(reply.data(), reply.size())).result, kIncomplete);
  reply.push_back(check);
  const ReplyScan scan = ScanReply(ByteView(reply.data(), reply.size()));
  EXPECT_EQ(scan.result, kOk);
  // The data comes back as hex text, two characters for each of the 257 bytes.
  EXPECT_EQ(scan.data_hex.size(), 514u);
  EXPECT_EQ(scan.data_hex.substr(0, 6), "000102");
}

// The last byte of the text must equal the XOR of the bytes before it: 01^02^03^04 = 04 passes. A
// lone "00" passes because the XOR of nothing is 0, while empty text, an odd digit count and a
// non-hex digit fail. Lower-case digits are accepted.
TEST(QvdFrames, VerifyRecordText) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"0102030400", false}, {"0102030404", true}, {"01020304", false}, {"00", true},
      {"", false},           {"012", false},        {"0A0B01", true},    {"0a0b01", true},
      {"0A0B0G01", false},   {"FF0f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifyRecordText(c.text), c.ok) << c.text;
}

TEST(QvdFrames, RealPollFrame) {
  // The address is followed by its complement: 05 ^ FF = FA.
  EXPECT_EQ(RealPollFrame(0x05), (Bytes{'G', 0x05, 0xFA}));
  EXPECT_EQ(RealPollFrame(0x00), (Bytes{'G', 0x00, 0xFF}));
}

// The real-time reply as it grows byte by byte: it is never lost when bytes come one at a time,
// and it is complete exactly at its kind's length.
TEST(QvdFrames, RealReplyScanByReceivedBytes) {
  struct Case {
    const char* name;
    Bytes received;
    const char* text;
    bool complete;
    // Counts the received bytes that the text covers. The 'd' case gets 14 bytes but uses 13, so
    // the caller can tell where the reply ended.
    size_t used;
  } cases[] = {
      {"nothing yet", {}, "", false, 0},
      {"kind letter only", {'a'}, "a", false, 1},
      {"'a' one byte short", {'a', 0x00, 0x12, 0x34, 0x56, 0x78}, "a0012345678", false, 6},
      {"'a' whole", {'a', 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}, "a00123456789A", true, 7},
      {"'e' whole", {'e', 0x00, 0x12, 0x34, 0x56, 0x78, 0x00}, "e001234567800", true, 7},
      {"'e' one byte short", {'e', 0x00, 0x12, 0x34, 0x56, 0x78}, "e0012345678", false, 6},
      {"'b' whole", {'b', 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x30, 0x39, 0x5C}, "b001234567800303" "95C", true, 10},
      {"'d' whole, a byte behind it is not part of it",
       {'d', 0x00, 0x12, 0x34, 0x56, 0x78, 0x01, 0x00, 0x00, 0x20, 0x31, 0x32, 0x07, 'O'},
       "d001234567801000020313207", true, 13},
      {"'O' at once, with what came along", {'O', 0x4B}, "O4B", true, 2},
      {"'K' at once", {'K'}, "K", true, 1},
      {"unknown letter keeps collecting", {'X', 0x01}, "X01", false, 2},
      {"a control byte first shows as hex", {0x11, 0x22, 'a'}, "112261", false, 3},
      {"a zero byte first shows as hex", {0x00}, "00", false, 1},
  };
  // The text is the kind letter followed by two hex digits per byte. The kind fixes the length: 7
  // bytes for 'a' and 'e', 10 for 'b', 13 for 'd'. 'O' and 'K' are complete at once, and an
  // unknown first byte never completes here.
  for (const auto& c : cases) {
    const RealScan scan = ScanRealReply(ByteView(c.received.data(), c.received.size()));
    EXPECT_EQ(scan.text, c.text) << c.name;
    EXPECT_EQ(scan.complete, c.complete) << c.name;
    EXPECT_EQ(scan.used, c.used) << c.name;
  }
  // 'O' is a complete answer but carries no record, so it must not count as a record kind.
  EXPECT_TRUE(IsRealRecordKind('e'));
  EXPECT_FALSE(IsRealRecordKind('O'));
}

// The line is "1", the ten card digits, then the value and the six digits where the kind has them.
// For 'b', 003039 is 12345; a value of 1 is padded to 00001, while FFFFFF grows to the eight
// digits 16777215. The last byte of the reply appears in none of the expected fields. "O" and "K"
// give the line "0".
TEST(QvdFrames, RealReplyTextsAndLines) {
  struct Case {
    const char* text;
    RealForm form;
    int32_t kind;
    const char* card;
    uint32_t value;
    const char* six;
    const char* line;  // nullptr: no line (faulty)
  } cases[] = {
      {"a00123456789A", RealForm::kRecord, 0, "0012345678", 0, "", "10012345678"},
      {"b001234567800303" "95C", RealForm::kRecord, 1, "0012345678", 12345, "", "1001234567812345"},
      {"b0012345678000001" "00", RealForm::kRecord, 1, "0012345678", 1, "", "1001234567800001"},
      {"d001234567801000020313207", RealForm::kRecord, 2, "0012345678", 65536, "203132", "1001234567865536203132"},
      {"dFFFFFFFFFFFFFFFFFFFFFFFF", RealForm::kRecord, 2, "FFFFFFFFFF", 0xFFFFFF, "FFFFFF", "1FFFFFFFFFF16777215FFFFFF"},
      {"e001234567800", RealForm::kRecord, 3, "0012345678", 0, "", "100123456780"},
      {"O", RealForm::kNoRecord, 0, "", 0, "", "0"},
      {"K", RealForm::kNoRecord, 0, "", 0, "", "0"},
      {"a0012345678", RealForm::kFaulty, 0, "", 0, "", nullptr},
      {"a00123456789A00", RealForm::kFaulty, 0, "", 0, "", nullptr},
      {"a0012345678G0", RealForm::kFaulty, 0, "", 0, "", nullptr},
      {"X01", RealForm::kFaulty, 0, "", 0, "", nullptr},
      {"112261", RealForm::kFaulty, 0, "", 0, "", nullptr},
      {"", RealForm::kFaulty, 0, "", 0, "", nullptr},
  };
  for (const auto& c : cases) {
    const RealReply reply = ParseRealReply(c.text);
    EXPECT_EQ(reply.form, c.form) << c.text;
    // Kind is 0 for an 'a' record and also for no record or a faulty one, so the form has to be
    // checked first.
    EXPECT_EQ(reply.kind, c.kind) << c.text;
    EXPECT_EQ(reply.card, c.card) << c.text;
    EXPECT_EQ(reply.value, c.value) << c.text;
    EXPECT_EQ(reply.text, c.six) << c.text;
    const auto line = RealRecordLine(reply);
    EXPECT_EQ(line.has_value(), c.line != nullptr) << c.text;
    // Both sides are tested so that a mismatch already reported above does not go on to read an
    // empty optional or a null text.
    if (line && c.line) {
      EXPECT_EQ(*line, c.line) << c.text;
      // Strictly less, which leaves a place for the terminating zero.
      EXPECT_LT(line->size(), kRealLineSize) << c.text;
    }
  }
}

}  // namespace
}  // namespace qv::qvd
