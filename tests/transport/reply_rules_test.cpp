/*
 * Pins down when a reply counts as complete, the test that lets a reader stop before its time-out.
 * ReplyComplete sees the bytes so far, the request and the check-byte mode. Text replies are
 * judged by their '!' terminator and what follows it, as a table of cases run through one
 * parameterised test. Frames are judged by the length they announce, so the request and the mode
 * do not matter there.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/qvframe.h"
#include "common/verify.h"
#include "reply_rules.h"

namespace qv::transport {
namespace {

std::string WithCheck(std::string text) {
  // The XOR covers the terminator too: for "OK!" it is 0x4F ^ 0x4B ^ 0x21 = 0x25, so the result is
  // "OK!%".
  text += static_cast<char>(Verify::XorCheck(text.data(), text.size()));
  return text;
}

struct TextCase {
  const char* name;
  std::string request;
  std::string reply;
  bool check_byte;
  bool complete;
};

class TextReplies : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextReplies, CompleteWhenTheirRuleHolds) {
  const auto& c = GetParam();
  EXPECT_EQ(ReplyComplete(AsBytes(c.reply), AsBytes(c.request), c.check_byte), c.complete) << c.name;
}

// Without check mode '!' must come last, apart from a trailing NUL, but the CALL, CK and END
// requests let one other byte follow it. With check mode the byte after '!' must match the XOR.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextReplies,
    ::testing::Values(
        TextCase{"plain bang", "CD!", "20250101!", false, true},
        TextCase{"plain no bang yet", "CD!", "2025010", false, false},
        TextCase{"plain bang plus byte", "CD!", "OK!x", false, false},
        TextCase{"call bang plus byte", "CALL01!", "OK!x", false, true},
        TextCase{"ck bang plus byte", "CK!", "OK!x", false, true},
        TextCase{"end bang plus byte", "END!", "OK!x", false, true},
        TextCase{"trailing nul", "CD!", std::string("OK!\0", 4), false, true},
        TextCase{"check mode needs check", "CD!", "OK!", true, false},
        TextCase{"check mode with check", "CD!", WithCheck("OK!"), true, true},
        TextCase{"check mode wrong check", "CD!", "OK!\x01", true, false},
        TextCase{"check with nul behind", "CALL01!", WithCheck("OK!") + std::string(1, '\0'), true, true},
        // "a@!" has the XOR 0: the check byte itself is 0 and must not be taken for a trailing NUL.
        TextCase{"check byte zero", "CD!", std::string("a@!\0", 4), true, true},
        TextCase{"request read up to NUL", std::string("CD\0CALL", 7), "OK!x", false, false},
        TextCase{"single bang", "CD!", "!", false, true},
        TextCase{"single byte", "CALL01!", "x", false, false},
        TextCase{"single nul", "CALL01!", std::string(1, '\0'), false, false},
        TextCase{"single nul check", "CALL01!", std::string(1, '\0'), true, false},
        TextCase{"empty", "CD!", "", false, false}),
    [](const auto& info) {
      // Test name suffixes may hold only letters, digits and underscores and must be unique, so
      // two case names must not differ in punctuation alone.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(FrameReplies, CompleteOnceTheAnnouncedLengthArrived) {
  const uint8_t address[] = {0x01};
  const uint8_t data[] = {0x07, 0xEA, 12, 16, 23, 30, 5, 3};
  const Bytes frame = BuildFrame(3, address, 0x0101, data);
  for (size_t n = 1; n < frame.size(); ++n)
    EXPECT_FALSE(ReplyComplete(ByteView(frame).first(n), {}, true)) << n;
  EXPECT_TRUE(ReplyComplete(frame, {}, true));
  Bytes longer = frame;
  longer.push_back(0x55);
  EXPECT_TRUE(ReplyComplete(longer, {}, false));

  // Eight address bytes instead of one make an empty frame 16 bytes long rather than 9, so the
  // expected length must take the address size into account.
  const uint8_t wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes eight = BuildFrame(0, wide, 0x8002, {});
  EXPECT_FALSE(ReplyComplete(ByteView(eight).first(eight.size() - 1), {}, true));
  EXPECT_TRUE(ReplyComplete(eight, {}, true));
}

}  // namespace
}  // namespace qv::transport
