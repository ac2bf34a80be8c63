// The consumption-server frames: command bytes with their XOR, the binary reply scanner as the
// bytes arrive, and the record check text.
#include <gtest/gtest.h>

#include <string>

#include "common/hex.h"
#include "oldprotocol/qvd_frames.h"

namespace qv::qvd {
namespace {

Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(QvdFrames, TextCommandEndsInXorOfEveryByte) {
  EXPECT_EQ(TextCommand("CE30!"), FromHex("434533302124"));
  EXPECT_EQ(TextCommand("CD!"), FromHex("434421" "26"));
}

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
  Bytes reply = FromHex("00A55A5A0101");
  uint8_t check = 0;
  for (int i = 0; i < 257; ++i) {
    reply.push_back(static_cast<uint8_t>(i));
    check ^= static_cast<uint8_t>(i);
  }
  EXPECT_EQ(ScanReply(ByteView(reply.data(), reply.size())).result, kIncomplete);
  reply.push_back(check);
  const ReplyScan scan = ScanReply(ByteView(reply.data(), reply.size()));
  EXPECT_EQ(scan.result, kOk);
  EXPECT_EQ(scan.data_hex.size(), 514u);
  EXPECT_EQ(scan.data_hex.substr(0, 6), "000102");
}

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

}  // namespace
}  // namespace qv::qvd
