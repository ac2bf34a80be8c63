/*
 * Tests the pieces that carry one command, without any device: packing request data, reading reply
 * data, judging a reply by rule, scaling timeouts and taking a reply frame apart. Inputs are
 * mostly literal bytes, so byte order and boundary behaviour can be read straight from the
 * expectations. Frames for the parser are built whole first and then damaged by hand. The timeout
 * scale outlives the call that sets it, so the test that changes it has to put it back to 1.
 */
#include <gtest/gtest.h>

#include "command.h"
#include "common/ostring.h"
#include "common/qvframe.h"
#include "common/result_codes.h"
#include "reply.h"
#include "reply_frame.h"
#include "request.h"

namespace qv::protocol {
namespace {

Bytes ToBytes(ByteView v) { return Bytes(v.begin(), v.end()); }

TEST(Request, PacksFieldsBigEndianAndTexts) {
  Request r;
  // Each call keeps only the low bytes that fit its width: 0x1234 packs as 34, and 0x0BCDEF as CD
  // EF. TextZ adds a terminator and Text does not, which is why three zeros end the data.
  r.U8(0x1234).BE16(0x0BCDEF).BE32(0x01020304).BE(0x0A0B0C, 3).LE32(0x11223344).Text("AB").TextZ("C").Zeros(2);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(ToBytes(r.view()), (Bytes{0x34, 0xCD, 0xEF, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x44, 0x33, 0x22, 0x11, 'A',
                                      'B', 'C', 0, 0, 0}));
  r.SetAt(0, 0x99);
  r.SetAt(500, 0x99);  // outside what was packed: ignored
  EXPECT_EQ(r[0], 0x99);
  // SetAt never extends the data; the size is still 1+2+4+3+4+2+2+2 = 20.
  EXPECT_EQ(r.size(), 20u);
}

TEST(Request, RefusesMoreThanOneFrameOfData) {
  Request full;
  full.Zeros(Request::kMaxData);
  EXPECT_TRUE(full.ok());
  EXPECT_EQ(full.size(), 598u);
  // The data is exactly full here, so one more byte is dropped, ok() turns false and the size
  // stays at the limit.
  full.U8(1);
  EXPECT_FALSE(full.ok());
  EXPECT_EQ(full.size(), 598u);

  Request text;
  // The terminator counts towards the limit: 597 + 1 would just fit in 598, and the zero makes it
  // 599.
  text.Text(std::string(597, 'x')).TextZ("y");  // 597 + 2 bytes
  EXPECT_FALSE(text.ok());
}

TEST(ReplyView, ReadsPastTheDataAsZeroAndCutsRanges) {
  const Bytes data{0x01, 0x02, 0x03, 'A', 'B', 0, 'C'};
  ReplyView v{ByteView(data)};
  EXPECT_EQ(v.U8(6), 'C');
  EXPECT_EQ(v.U8(7), 0);
  EXPECT_EQ(v.BE16(0), 0x0102);
  EXPECT_EQ(v.BE16(6), 0x4300);         // second byte past the end
  // Bytes 5 and 6 are 00 43 and the two past the end read as zero, so the value is padded at its
  // low end.
  EXPECT_EQ(v.BE32(5), 0x00430000u);
  EXPECT_EQ(v.BE(0, 3), 0x010203u);
  EXPECT_EQ(v.LE32(0), 0x41030201u);
  EXPECT_EQ(v.TextZ(3), "AB");
  // No terminator follows 'C', so the text ends with the data.
  EXPECT_EQ(v.TextZ(6), "C");
  EXPECT_EQ(v.TextZ(3, 1), "A");
  EXPECT_EQ(v.TextZ(100), "");
  EXPECT_EQ(v.Bytes(5, 10).size(), 2u);
  EXPECT_TRUE(v.Bytes(7, 1).empty());
  EXPECT_EQ(v.From(4).size(), 3u);

  uint8_t out[4] = {9, 9, 9, 9};
  // The last argument bounds every write, even though ten bytes are asked for.
  v.CopyOut(5, 10, out, 3);  // two reply bytes, the rest of the buffer cleared, the fourth untouched
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0, 'C', 0, 9}));
  v.CopyOut(0, 2, nullptr, 10);  // no buffer: nothing happens

  ReplyView empty;
  EXPECT_EQ(empty.BE32(0), 0u);
  EXPECT_EQ(empty.TextZ(0), "");
}

TEST(ReplyRules, Table) {
  // The request data that the echo rules below compare each reply with.
  const Bytes sent{0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1E, 0x05, 0x03};
  struct Case {
    const char* what;
    ReplyRule rule;
    Bytes reply;
    int32_t result;
  };
  // Echoes(6) looks at the first six bytes only, so changed seventh and eighth bytes pass.
  // EchoesOverReply compares as many bytes as the reply has, taking the request as zero beyond its
  // end: a ninth byte of 0 passes and 1 fails. Status turns a nonzero first byte into 1000 plus
  // that byte, so 5 gives 1005; an empty reply counts as status 0 unless the rule demands data.
  const Case cases[] = {
      {"any: empty", kAnyReply, {}, kOk},
      {"data: empty", kDataReply, {}, kFunctionFailed},
      {"data: one byte", kDataReply, {0}, kOk},
      {"exact 8: 7 bytes", kAnyReply.Exactly(8), Bytes(7, 0), kFunctionFailed},
      {"exact 8: 9 bytes", kAnyReply.Exactly(8), Bytes(9, 0), kFunctionFailed},
      {"exact 8: 8 bytes", kAnyReply.Exactly(8), Bytes(8, 0), kOk},
      {"at least 10: 9", kAnyReply.AtLeast(10), Bytes(9, 0), kFunctionFailed},
      {"echo 6: differs in second", kAnyReply.Echoes(6), {0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1E, 0x09, 0x01}, kOk},
      {"echo 6: differs in minute", kAnyReply.Echoes(6), {0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1F}, kFunctionFailed},
      {"echo 6: short", kAnyReply.Echoes(6), {0x07, 0xEA}, kFunctionFailed},
      {"echo all", kAnyReply.Echoes(), sent, kOk},
      {"echo all: last differs", kAnyReply.Echoes(), {0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1E, 0x05, 0x04}, kFunctionFailed},
      {"echo over reply: empty", kAnyReply.EchoesOverReply(), {}, kOk},
      {"echo over reply: prefix", kAnyReply.EchoesOverReply(), {0x07, 0xEA}, kOk},
      {"echo over reply: longer, zero", kAnyReply.EchoesOverReply(), {0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1E, 0x05, 0x03, 0}, kOk},
      {"echo over reply: longer, not zero", kAnyReply.EchoesOverReply(), {0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1E, 0x05, 0x03, 1}, kFunctionFailed},
      {"status: 0", kAnyReply.Status(), {0}, kOk},
      {"status: 5", kAnyReply.Status(), {5}, 1005},
      {"status: empty", kAnyReply.Status(), {}, kOk},
      {"status required: empty", kDataReply.Status(), {}, kFunctionFailed},
      {"status: 255", kDataReply.Status(), {0xFF, 1}, 1255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckReply(c.rule, sent, ReplyView(c.reply)), c.result) << c.what;
  }
}

TEST(Timeouts, OnlyLongOnesAreScaled) {
  EXPECT_EQ(EffectiveTimeout(120000), 120000u);
  // At 0.01 a timeout of 5000 shrinks to 50, while 2000 and below stay as they are.
  testing::SetLongTimeoutScale(0.01);
  EXPECT_EQ(EffectiveTimeout(120000), 1200u);
  EXPECT_EQ(EffectiveTimeout(5000), 50u);
  EXPECT_EQ(EffectiveTimeout(2000), 2000u);
  EXPECT_EQ(EffectiveTimeout(500), 500u);
  EXPECT_EQ(EffectiveTimeout(1), 1u);
  // Without this, later tests in the same process would run with shortened timeouts.
  testing::SetLongTimeoutScale(1);
  EXPECT_EQ(EffectiveTimeout(120000), 120000u);
}

// A device reply: natural order, one address byte.
Bytes DeviceFrame(uint8_t sequence, uint16_t command, const Bytes& data) {
  const uint8_t address[] = {0x01};
  return BuildFrame(sequence, address, command, data);
}

TEST(ParseReplyFrame, FrameChecks) {
  const Bytes clock{0x07, 0xEA, 12, 16, 23, 30, 5, 3};
  // The frame is 0xAE, sequence, address, two length bytes, two command bytes, data and two check
  // bytes. The length counts command and data, so eight clock bytes give 0x000A.
  const Bytes good = DeviceFrame(3, 0x0101, clock);
  Bytes stray{0x00, 0x13, 0x55};
  stray.insert(stray.end(), good.begin(), good.end());
  Bytes bad_crc = good;
  bad_crc.at(bad_crc.size() - 1) ^= 0x01;
  Bytes long_length = good;
  long_length[3] = 0x04;  // length field 0x040A: runs far past the bytes received
  // Without data the length is 2, for the command alone; 1 cannot even cover that.
  Bytes short_length = DeviceFrame(3, 0x0101, {});
  short_length[4] = 0x01;  // length field 1

  struct Case {
    const char* what;
    Bytes received;
    uint8_t sequence;
    int32_t result;
    size_t data_size;
  };
  // An intact frame that answers something else gives kWrongSequence, whether the sequence or the
  // command differs. Every failing case must also leave the data empty.
  const Case cases[] = {
      {"good", good, 3, kOk, 8},
      {"stray bytes first", stray, 3, kOk, 8},
      {"no 0xAE", {0x01, 0x02, 0x03}, 3, kCheckError, 0},
      {"nothing", {}, 3, kCheckError, 0},
      {"bad crc", bad_crc, 3, kCheckError, 0},
      {"wrong sequence", good, 4, kWrongSequence, 0},
      {"another command's reply", DeviceFrame(3, 0x0102, clock), 3, kWrongSequence, 0},
      {"length past the bytes", long_length, 3, kCheckError, 0},
      {"length below 2", short_length, 3, kCheckError, 0},
      {"cut short", Bytes(good.begin(), good.end() - 1), 3, kCheckError, 0},
      {"only the start byte", {0xAE}, 0, kCheckError, 0},
      {"no data", DeviceFrame(0, 0x0101, {}), 0, kOk, 0},
  };
  for (const auto& c : cases) {
    // A fresh frame per case keeps data from an earlier one out of the size check.
    ReplyFrame f;
    EXPECT_EQ(ParseReplyFrame(c.received, c.sequence, 0x0101, f), c.result) << c.what;
    EXPECT_EQ(f.data.size(), c.data_size) << c.what;
  }
  ReplyFrame f;
  ASSERT_EQ(ParseReplyFrame(good, 3, 0x0101, f), kOk);
  EXPECT_EQ(ToBytes(f.data), clock);
}

TEST(ParseReplyFrame, CrcErrorLineMasksTheData) {
  Bytes frame = DeviceFrame(0, 0x0087, {'S', 'E', 'C', 'R', 'E', 'T'});
  // Inverting the low check byte makes the received and computed values differ by exactly 0x00FF,
  // which the expected text uses below.
  frame.back() ^= 0xFF;
  ReplyFrame f;
  ASSERT_EQ(ParseReplyFrame(frame, 0, 0x0087, f), kCheckError);
  ASSERT_TRUE(f.crc_failed);
  const std::string text = CrcErrorText(f);
  const uint16_t sent_crc = static_cast<uint16_t>(frame[frame.size() - 2] << 8 | frame.back());
  // CmdLen is the whole frame, 7 + 6 + 2 = 15, and dataLen is the length field, 2 + 6 = 8. Header
  // and check bytes stay readable; each data byte becomes two asterisks.
  EXPECT_EQ(text, "CmdLen:15  Cmd:AE 00 01 00 08 00 87 ** ** ** ** ** ** " + OString::BytesToHex(ByteView(frame).last(2)) +
                      " AddrLen:1 dataLen:8 wCheckOut:" + std::to_string(sent_crc) +
                      " CheckOut:" + std::to_string(sent_crc ^ 0x00FF) + " ");
  EXPECT_EQ(text.find("53 45"), std::string::npos);  // the data never shows as hex
}

}  // namespace
}  // namespace qv::protocol
