/*
 * Checks how old-protocol commands are framed and how replies are recognised, on byte strings in
 * memory, without a link or a clock. A text reply is scanned for its terminator and optional XOR
 * check byte, and the words in the extracted text then decide between success and refusal. A
 * record block takes another path: its count byte fixes the length, pieces are appended until that
 * length is reached, and only then is the sum checked. The helpers compute check bytes with the
 * Verify functions, so most tables list just the payload and say whether a check byte follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/verify.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_replies.h"
#include "oldprotocol/old_session.h"

namespace qv {
namespace {

// The check byte covers the terminator too, so the terminator must already be in the string. For
// "#OK!" it is 0x23 ^ 0x4F ^ 0x4B ^ 0x21 = 0x06.
std::string WithXor(std::string s) {
  s.push_back(static_cast<char>(Verify::XorCheck(s.data(), s.size())));
  return s;
}

// A late byte in front of a reply.
std::string After(char late, const std::string& reply) {
  std::string out(1, late);
  out += reply;
  return out;
}

// Copies by length, so NUL and check bytes inside the data take part in the comparison.
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The terminator is added only when the command does not already end in it, and an empty command
// gets none. The check byte comes last, computed over the terminator as well.
TEST(OldReplies, FormingCommands) {
  struct Case {
    std::string text;
    bool verify;
    std::string bytes;
  } cases[] = {
      {"CK", false, "CK!"},
      {"CK!", false, "CK!"},
      {"CK", true, WithXor("CK!")},
      {"CALL1A", true, WithXor("CALL1A!")},
      {"", false, ""},
      {"", true, std::string(1, '\0')},  // the check byte of nothing
  };
  for (const auto& c : cases) {
    auto got = FormCommand(AsBytes(c.text), '!', c.verify, 1024);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(Str(*got), c.bytes) << c.text;
  }
  // 1023 characters and the terminator fill the 1024 bytes exactly; the check byte would make
  // 1025.
  const std::string longest(1023, 'A');
  EXPECT_TRUE(FormCommand(AsBytes(longest), '!', false, 1024));
  EXPECT_FALSE(FormCommand(AsBytes(longest), '!', true, 1024)) << "one byte over the buffer is refused";
}

TEST(OldReplies, TextOfAWholeReply) {
  struct Case {
    std::string reply;
    std::string text;
  } cases[] = {
      {"12345!", "12345"},
      {WithXor("12345!"), "12345"},
      {WithXor("12345!") + std::string(1, '\0'), "12345"},  // a trailing NUL after the check byte
      {"AA!!", "AA"},                                      // check byte equal to the terminator
      {"#OK!", "#OK"},
      {"AB!CD", "AB"},
      {std::string("#O\0K!", 5), "#O"},  // the text ends at the first NUL
      {"12345", ""},
      {"X", ""},
      {"", ""},
  };
  // Without a terminator there is no text at all, so "12345" gives an empty string. The check byte
  // is not judged here, only cut off with whatever else follows the terminator.
  for (const auto& c : cases) EXPECT_EQ(ExtractCommandReply(AsBytes(c.reply), '!'), c.text) << c.reply;
}

// The scan must tell from the bytes received so far whether a reply is finished, since a check
// byte may arrive later than the terminator. kPlain accepts a reply without a check byte,
// kVerified one whose check byte matches, and kIncomplete asks for more bytes.
TEST(OldReplies, StreamedTextReplyStates) {
  using S = TextReplyState;
  struct Case {
    std::string received;
    bool after_call;
    // On a verifying link a bare terminator does not end the reply: "A!B!" and its check byte give
    // the three characters A!B.
    bool verify;
    S state;
    // Counts neither the terminator nor the check byte, and is 0 while the reply is incomplete or
    // its check is wrong.
    size_t text_length;
  } cases[] = {
      {WithXor("#OK!"), false, false, S::kVerified, 3},
      {WithXor("#OK!"), false, true, S::kVerified, 3},
      {"#OK!\x01", false, false, S::kBadCheck, 0},
      {"#OK!", false, false, S::kPlain, 3},
      {"#OK!", false, true, S::kIncomplete, 0},  // the check byte is still to come
      {"#OK!", true, false, S::kIncomplete, 0},  // after a call the check byte may still come
      {WithXor("#OK!"), true, false, S::kVerified, 3},
      {"#OK", false, false, S::kIncomplete, 0},
      {"AA!!", false, false, S::kVerified, 2},
      {"AA!", false, false, S::kPlain, 2},
      {WithXor("A!B!"), false, true, S::kVerified, 3},  // an inner terminator on a verifying link
      {"", false, false, S::kIncomplete, 0},
  };
  for (const auto& c : cases) {
    const TextReplyScan scan = ScanTextReply(AsBytes(c.received), '!', c.after_call, c.verify);
    EXPECT_EQ(scan.state, c.state) << c.received;
    EXPECT_EQ(scan.text_length, c.text_length) << c.received;
  }
}

// A leading byte equal to the check byte the previous reply still owed goes only when the rest
// of the reply proves itself with its own check byte.
TEST(OldReplies, OwedCheckByteInFrontOfAReply) {
  using S = TextReplyState;
  // The XOR is 0x30 ^ 0x30 ^ 0x30 ^ 0x32 ^ 0x21 = 0x23, which is '#'. A late check byte can
  // therefore look just like the first character of "#OK!".
  const int hash = '#';  // what "0002!" leaves owed
  struct Case {
    const char* name;
    std::string received;
    // The byte value still owed, or -1 when nothing is owed.
    int owed;
    bool verify;
    size_t lead;  // whole and streamed alike
    S state;      // streamed
    // Counted from behind the lead. In the last row nothing proves the first '!' to be late, so it
    // stays part of the text and "!12" gives 3.
    size_t text_length;
  } cases[] = {
      {"no check bytes: nothing taken", "#OK!", hash, false, 0, S::kPlain, 3},
      {"late byte before a checked reply", After('#', WithXor("#OK!")), hash, false, 1, S::kVerified, 3},
      {"late byte on a verifying link", After('#', WithXor("12!")), hash, true, 1, S::kVerified, 2},
      {"checked reply beginning with the owed byte", WithXor("#OK!"), hash, false, 0, S::kVerified, 3},
      {"nothing owed", After('#', WithXor("#OK!")), -1, false, 0, S::kBadCheck, 0},
      {"another byte in front", After('$', WithXor("#OK!")), hash, false, 0, S::kBadCheck, 0},
      {"owed terminator, rest still coming", "!12", '!', false, 0, S::kIncomplete, 0},
      {"owed terminator, then a checked reply", After('!', WithXor("12!")), '!', false, 1, S::kVerified, 2},
      {"owed terminator, then a plain reply", "!12!", '!', false, 0, S::kPlain, 3},
  };
  for (const auto& c : cases) {
    const ByteView bytes = AsBytes(c.received);
    EXPECT_EQ(OwedCheckLead(bytes, c.owed, '!'), c.lead) << c.name;
    // A start value that no case expects, so the scan has to write the lead even when it is 0.
    size_t lead = 9;
    const TextReplyScan scan = ScanTextReplyAfterOwed(bytes, c.owed, '!', false, c.verify, &lead);
    EXPECT_EQ(lead, c.lead) << c.name;
    EXPECT_EQ(scan.state, c.state) << c.name;
    EXPECT_EQ(scan.text_length, c.text_length) << c.name;
  }
}

// Builds the count byte, the records and, if asked, a sum over all bytes before it, the count
// included. Two 16-byte records with a sum make 1 + 32 + 1 = 34 bytes. A bad sum is the right one
// plus 1, so it differs even after wrapping to a byte.
Bytes Block(uint8_t count, size_t record_size, bool verify, bool good_sum = true) {
  Bytes b{count};
  for (size_t i = 0; i < count * record_size; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 1));
  if (verify) b.push_back(static_cast<uint8_t>(Verify::SumCheck(b.data(), b.size()) + (good_sum ? 0 : 1)));
  return b;
}

// A record takes half as many bytes as its format number, 16 for format 32. The buffer limits the
// count: 255 records of format 32 need 1 + 4080 + 1 = 4082 bytes and fit, while 255 of format 64
// need 8162. An empty block on a verifying link still has its sum byte.
TEST(OldReplies, BlockAssemblyAndChecks) {
  using St = BlockAssembler::State;
  using Ck = BlockAssembler::Check;
  struct Case {
    int format;
    bool verify;
    Bytes bytes;
    St state;
    // Compared for complete blocks only; the kTooLarge rows are judged by their state and the
    // unwritten buffer.
    Ck check;
  } cases[] = {
      {32, true, Bytes{0, 0}, St::kComplete, Ck::kEmpty},
      {32, false, Bytes{0}, St::kComplete, Ck::kEmpty},
      {32, true, Bytes{0, 5}, St::kComplete, Ck::kBadSum},
      {32, true, Block(16, 16, true), St::kComplete, Ck::kGood},
      {32, true, Block(2, 16, true, false), St::kComplete, Ck::kBadSum},
      {42, false, Block(3, 21, false), St::kComplete, Ck::kGood},
      {64, true, Block(1, 32, true), St::kComplete, Ck::kGood},
      {128, true, Block(63, 64, true), St::kComplete, Ck::kGood},  // 4034 bytes: fits
      {128, true, Bytes{64}, St::kTooLarge, Ck::kGood},            // 4098 bytes: does not
      {32, true, Block(255, 16, true), St::kComplete, Ck::kGood},  // the largest count of its format
      {64, true, Bytes{255}, St::kTooLarge, Ck::kGood},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(kOldSlotBufferSize, 0xEE);
    BlockAssembler a(buffer, BlockRecordSize(c.format), c.verify);
    // Must come before any Append, because the count decides how many bytes the block still needs
    // and whether it fits.
    a.TakeCount(c.bytes[0]);
    // Deliver the rest in uneven pieces, as a link does.
    size_t at = 1;
    // The pieces grow as 3, 7, 15, 31 and so on, the last one cut to what is left. A refused block
    // is no longer collecting, so the loop does not run for it.
    for (size_t piece = 3; at < c.bytes.size() && a.state() == St::kCollecting; piece = piece * 2 + 1) {
      const size_t n = std::min(piece, c.bytes.size() - at);
      EXPECT_EQ(a.Append(ByteView(c.bytes.data() + at, n)), n);
      at += n;
    }
    ASSERT_EQ(a.state(), c.state) << "format " << c.format << " count " << int(c.bytes[0]);
    if (c.state == St::kComplete) {
      EXPECT_EQ(a.CheckComplete(), c.check) << "format " << c.format << " count " << int(c.bytes[0]);
      EXPECT_EQ(Str(Bytes(a.Block().begin(), a.Block().end())), Str(c.bytes));
    } else {
      EXPECT_EQ(buffer[0], 0xEE) << "a refused block writes nothing";
    }
  }
}

TEST(OldReplies, BlockTakesNoMoreThanItMisses) {
  std::vector<uint8_t> buffer(64);
  BlockAssembler a(buffer, 16, false);
  ASSERT_EQ(a.TakeCount(1), BlockAssembler::State::kCollecting);
  const Bytes more(40, 0x11);
  // One 16-byte record without a sum needs 16 more bytes, so 24 of the 40 offered stay with the
  // caller. Once the block is complete, Append takes nothing.
  EXPECT_EQ(a.Append(more), 16u);
  EXPECT_EQ(a.state(), BlockAssembler::State::kComplete);
  EXPECT_EQ(a.Append(more), 0u);
  EXPECT_EQ(BlockRecordSize(256), 0);
}

TEST(OldReplies, ReplyWords) {
  struct Case {
    const char* reply;
    bool success;
  } cases[] = {{"#OK", true},  {"#ok", true},   {"#OK1234", true}, {"DONE", true}, {"done", true},
               {"OK", false},  {"#O", false},   {"", false},        {"ERROR", false}, {"DONE!", false}};
  // "#OK" counts as a prefix, so data may follow it, while "DONE" must be the whole reply. Case is
  // ignored for both.
  for (const auto& c : cases) EXPECT_EQ(IsSuccessReply(c.reply), c.success) << c.reply;
  EXPECT_TRUE(IsReplyWord("nspt", TOldReplyWord::kNotSupported));
  EXPECT_TRUE(IsReplyWord("ErrKey", TOldReplyWord::kErrKey));
  EXPECT_FALSE(IsReplyWord("ERRKEYS", TOldReplyWord::kErrKey));
  EXPECT_EQ(ReplyWordText(TOldReplyWord::kOver), "OVER");
}

TEST(OldCommandText, FieldsAsTheCommandsMeanThem) {
  EXPECT_EQ(OldCommandText("CIC").Dec(115200 / 19200, 2).str(), "CIC06");
  EXPECT_EQ(OldCommandText("CALL").Hex(0x7F, 2).str(), "CALL7F");
  EXPECT_EQ(OldCommandText("CX").Hex(0x102, 4).str(), "CX0102");
  EXPECT_EQ(OldCommandText().Hex(0x1ABC, 2).str(), "1ABC") << "a width is a least width";
  // The width counts digits, not the sign.
  EXPECT_EQ(OldCommandText().Dec(-5, 3).str(), "-005");
  // The "E" command address: twice, 2 x width upper-case digits, zero-filled.
  EXPECT_EQ(OldCommandText("ER").ClockAddress(0x0A, 1).str(), "ER0A0A");
  EXPECT_EQ(OldCommandText("ER").ClockAddress(0x102, 2).str(), "ER01020102");
  // A block number field: two upper-case digits, zero-filled.
  EXPECT_EQ(OldCommandText("CT").Text("1234").Hex(5, 2).str(), "CT123405");
  // Unlike a number, a text is cut to its width: 17 characters become 14.
  EXPECT_EQ(OldCommandText("CRC00").Text("12345678901234567", 14).str(), "CRC0012345678901234");
}

}  // namespace
}  // namespace qv
