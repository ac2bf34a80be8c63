// The command exchange against the simulated ASCII device, over a pseudo-terminal (serial
// link) and loopback UDP (the network link kind the device API opens).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/verify.h"
#include "old_link_fixture.h"

namespace qv::testing {
namespace {

using namespace std::chrono_literals;
using sim::Fault;
using sim::ascii::CheckMode;

// Each TEST_P below runs once per link kind, so a reply has to be read alike from a serial byte
// stream and from datagrams.
class OldExchange : public ::testing::TestWithParam<Wire> {};

INSTANTIATE_TEST_SUITE_P(Links, OldExchange, ::testing::Values(Wire::kPty, Wire::kUdp),
                         [](const auto& info) { return std::string(WireName(info.param)); });

// slot_verify says whether the command is sent with a check byte; device_mode decides separately
// whether the reply carries one, so the two may differ.
struct WholeReplyCase {
  const char* name;
  CheckMode device_mode;
  const char* answer;
  uint8_t slot_verify;
  const char* text;
};

// The check byte is the XOR of the text and its terminator '!'. For AA the two letters cancel out
// and the check byte is itself '!', so the reply ends in two equal bytes and the reader must not
// take the first for text.
TEST_P(OldExchange, WholeReplyShapes) {
  const WholeReplyCase cases[] = {
      {"plain", CheckMode::kNever, "12345", 0, "12345"},
      {"checked", CheckMode::kAlways, "12345", 1, "12345"},
      {"check byte equal to the terminator", CheckMode::kAlways, "AA", 1, "AA"},
      {"device follows the request", CheckMode::kFollowRequest, "20250101", 1, "20250101"},
      {"device follows a request without check", CheckMode::kFollowRequest, "20250101", 0, "20250101"},
  };
  for (const auto& c : cases) {
    OldLink link(GetParam());
    ASSERT_TRUE(link.ready());
    link.device.SetCheckMode(c.device_mode);
    link.Answer("CK", c.answer);
    link.driver->SetLinkCmdVerify(link.handle, c.slot_verify);
    EXPECT_EQ(link.driver->SendCommand(link.handle, "CK", 1000), c.text) << c.name;
    ASSERT_EQ(link.device.commands().size(), 1u) << c.name;
    // The slot's flag alone decides the form of the command, whatever the device does in its
    // replies.
    EXPECT_EQ(link.device.commands()[0].had_check, c.slot_verify != 0) << c.name;
    EXPECT_TRUE(link.driver->WaitOK(link.handle, "CK", 1000) == false) << "a text is no success word";
  }
}

// Success needs the leading '#': "#ok" passes in lower case, while a bare "OK" does not. NSPT
// fails and leaves an error code, and silence gives an empty text with an error code of its own,
// which tells it apart from a refusal.
TEST_P(OldExchange, SilenceAndSuccessWordsThroughWaitOK) {
  TimeoutScale fast(0.5);
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.device.SetCheckMode(CheckMode::kFollowRequest);
  // Answers are matched by the start of the command, so the entries for CI and CH also serve CI3
  // and CH1.
  link.Answer("CJ", "#ok");
  link.Answer("CI", "OK");
  link.Answer("CH", "NSPT");
  EXPECT_TRUE(link.driver->WaitOK(link.handle, "CJ", 1000));
  EXPECT_FALSE(link.driver->WaitOK(link.handle, "CI3", 1000));
  EXPECT_FALSE(link.driver->WaitOK(link.handle, "CH1", 1000));
  EXPECT_EQ(link.driver->GetRecentErrCode(), kOldNotSupported);
  link.carrier->Arm(Fault::kSilence);
  EXPECT_EQ(link.driver->SendCommand(link.handle, "CJ", 1000), "");
  EXPECT_EQ(link.driver->GetSlotErrCode(link.slot()), kOldNoReply);
}

// verify_before and verify_after are the link's flag for check bytes before the command and after
// the reply, because reading a streamed reply can change it.
struct StreamCase {
  const char* name;
  CheckMode device_mode;
  const char* answer;
  Fault fault;
  uint8_t verify_before;
  const char* text;
  uint8_t verify_after;
  int32_t status;
};

// A check byte in the reply turns the link's flag on, even when its value is wrong; then the text
// is replaced by ERROR and the status tells why. Silence leaves the flag as it was. Split and late
// replies must come out whole and without an error, since the pauses stay within the 1000 ms
// allowed for the read.
TEST_P(OldExchange, StreamedReplies) {
  TimeoutScale fast(0.5);
  const StreamCase cases[] = {
      {"with check byte", CheckMode::kAlways, "#OK", Fault::kNone, 0, "#OK", 1, 0},
      {"without check byte", CheckMode::kNever, "#OK", Fault::kNone, 0, "#OK", 0, 0},
      {"check byte equal to the terminator", CheckMode::kAlways, "AA", Fault::kNone, 1, "AA", 1, 0},
      {"wrong check byte", CheckMode::kAlways, "#OK", Fault::kBadCheck, 0, "ERROR", 1, kOldCheckFailed},
      {"silence", CheckMode::kAlways, "#OK", Fault::kSilence, 1, "", 1, kOldNoReply},
      {"split", CheckMode::kAlways, "1234567890", Fault::kSplit, 1, "1234567890", 1, 0},
      {"late", CheckMode::kAlways, "#OK", Fault::kLate, 1, "#OK", 1, 0},
  };
  for (const auto& c : cases) {
    OldLink link(GetParam());
    ASSERT_TRUE(link.ready());
    link.device.SetCheckMode(c.device_mode);
    link.Answer("CK", c.answer);
    link.carrier->SetLateDelay(100ms);
    link.carrier->Arm(c.fault);
    link.driver->SetLinkCmdVerify(link.handle, c.verify_before);
    ASSERT_TRUE(link.driver->WriteText(link.handle, "CK", 0)) << c.name;
    EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), c.text) << c.name;
    EXPECT_EQ(link.driver->GetLinkCmdVerify(link.handle), c.verify_after) << c.name;
    EXPECT_EQ(link.driver->GetRecentErrCode(), c.status) << c.name;
  }
}

TEST_P(OldExchange, ReplyWordsOfAStreamedReply) {
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.device.SetCheckMode(CheckMode::kAlways);
  link.Answer("C1", "#ok");
  link.Answer("C2", "OK");
  link.Answer("C3", "ERRKEY");
  // One byte more than the slot buffer and zeroed, so the text copied out below has room for its
  // terminator.
  char out[kOldSlotBufferSize + 1] = {};
  ASSERT_TRUE(link.driver->WriteText(link.handle, "C1", 0));
  // The string returned by ReadReply lives until the end of this statement, so its c_str() stays
  // valid during the check.
  EXPECT_TRUE(link.driver->CheckReplyOK(link.handle, 0, link.driver->ReadReply(link.handle, 1000).c_str()));
  ASSERT_TRUE(link.driver->WriteText(link.handle, "C2", 0));
  EXPECT_FALSE(link.driver->CheckReplyOK(link.handle, 0, link.driver->ReadReply(link.handle, 1000).c_str()));
  ASSERT_TRUE(link.driver->WriteText(link.handle, "C3", 0));
  EXPECT_FALSE(link.driver->CheckReplyOK(link.handle, 0, link.driver->ReadReply(link.handle, 1000).c_str()));
  EXPECT_EQ(link.driver->GetLastErrCode(), kOldKeyError);
  // Returns the text of the last reply given for C2, "OK", although CheckReplyOK did not accept it
  // as success.
  EXPECT_TRUE(link.driver->WriteBack(link.handle, "C2", out));
  EXPECT_STREQ(out, "OK");
}

TEST_P(OldExchange, CommandVerifyFollowsTheDevice) {
  TimeoutScale fast(0.5);
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.Answer("", "#OK");
  // A device that answers with check bytes switches the link to commands with check bytes.
  link.device.SetCheckMode(CheckMode::kAlways);
  link.driver->SetLinkCmdVerify(link.handle, 0);
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CK", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CD", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");
  // One that answers a call without one switches it back.
  link.device.SetCheckMode(CheckMode::kNever);
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CALL01", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");
  EXPECT_EQ(link.driver->GetLinkCmdVerify(link.handle), 0);
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CH5", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");

  // Each command is formed with the flag left by the reply before it. CK goes out plain, its reply
  // turns the flag on for CD and CALL01, and the plain reply to CALL01 turns it off again before
  // CH5. The change therefore shows one command late, and CALL01 itself still carries a check
  // byte.
  const auto commands = link.device.commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_FALSE(commands[0].had_check);
  EXPECT_TRUE(commands[1].had_check);
  EXPECT_TRUE(commands[2].had_check);
  EXPECT_EQ(commands[2].text, "CALL01");
  EXPECT_FALSE(commands[3].had_check);
}

// The first read starts with the flag off and returns at the terminator, before the check byte has
// come. For "12345!" that byte is 0x10; left in the input, it would become the first character of
// the next reply and spoil the date.
TEST_P(OldExchange, LateCheckByteDoesNotLeadTheNextReply) {
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.device.SetCheckMode(CheckMode::kAlways);
  link.Answer("CK", "12345");
  link.Answer("CD", "20250101");
  link.driver->SetLinkCmdVerify(link.handle, 0);
  link.carrier->SetSplitGap(150ms);  // the check byte comes long after its reply
  link.carrier->Arm(Fault::kSplit);
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CK", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "12345");
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CD", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "20250101");
  EXPECT_EQ(link.driver->GetRecentErrCode(), 0);
}

// A device without check bytes owes none: a reply of its whose XOR equals its next reply's first
// byte ("0002!" XORs to '#') takes nothing off that reply, whole or streamed.
TEST_P(OldExchange, NoByteIsTakenOffTheRepliesOfADeviceWithoutCheckBytes) {
  TimeoutScale fast(0.5);
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.device.SetCheckMode(CheckMode::kNever);
  link.Answer("CK", "0002");
  link.Answer("CD", "#OK");
  // Guards the premise of the test: three '0' and a '2' XOR to 0x02, and with '!' (0x21) that
  // makes 0x23, which is '#'. With other texts the test could pass without proving anything.
  ASSERT_EQ(Verify::XorCheck(AsBytes("0002!").data(), 5), '#');
  link.driver->SetLinkCmdVerify(link.handle, 0);

  // The steps below cover the four pairings of a whole or streamed CK reply followed by a whole or
  // streamed CD reply. If the driver dropped the '#' as a late check byte, "OK" would remain,
  // which is no success word.
  EXPECT_EQ(link.driver->SendCommand(link.handle, "CK", 1000), "0002");
  EXPECT_TRUE(link.driver->WaitOK(link.handle, "CD", 1000));
  EXPECT_EQ(link.driver->SendCommand(link.handle, "CK", 1000), "0002");
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CD", 0));
  EXPECT_TRUE(link.driver->CheckReplyOK(link.handle, 0, link.driver->ReadReply(link.handle, 1000).c_str()));
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CK", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "0002");
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CD", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");
  ASSERT_TRUE(link.driver->WriteText(link.handle, "CK", 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "0002");
  EXPECT_TRUE(link.driver->WaitOK(link.handle, "CD", 1000));
  EXPECT_EQ(link.driver->GetRecentErrCode(), 0);
}

// The whole-reply exchange on a serial line: a check byte that comes after its reply was taken,
// whether it is already waiting when the next command goes out or only arrives behind it, in
// front of the next reply.
TEST(OldExchangeSerial, LateCheckByteOfAWholeReplyIsDropped) {
  TimeoutScale fast(0.5);
  // With 30 ms the check byte is meant to be waiting already when the next command goes out; with
  // 200 ms it arrives behind that command.
  for (const auto gap : {30ms, 200ms}) {
    OldLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    link.device.SetCheckMode(CheckMode::kAlways);
    link.Answer("CK", "12345");
    link.Answer("CD", "20250101");
    link.driver->SetLinkCmdVerify(link.handle, 0);  // the reply is taken at its terminator
    link.carrier->SetSplitGap(gap);
    link.carrier->Arm(Fault::kSplit);
    EXPECT_EQ(link.driver->SendCommand(link.handle, "CK", 1000), "12345") << gap.count();
    // The next reply is now read together with its check byte, so a stale byte in front would
    // disturb both the text and the check.
    link.driver->SetLinkCmdVerify(link.handle, 1);
    EXPECT_EQ(link.driver->SendCommand(link.handle, "CD", 1000), "20250101") << gap.count();
    EXPECT_TRUE(link.driver->WaitOK(link.handle, "CK", 1000) == false) << "a text is no success word";
  }
}

// The simulator takes the kernel's receive time of each datagram, so the gap it sees is the
// gap between the writes, whenever its own thread gets to run.
TEST(OldWriteGap, WritesOnOneLinkArriveAtLeast25msApart) {
  OldLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  link.device.SetCheckMode(CheckMode::kNever);
  link.driver->SetLinkCmdVerify(link.handle, 0);
  link.Answer("C3", "#OK");
  // Nothing is read between the writes, so the driver's own pacing is all that keeps them apart.
  for (const char* c : {"C1", "C2", "C3"}) ASSERT_TRUE(link.driver->WriteText(link.handle, c, 0));
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");  // the device has them all
  const auto arrivals = link.carrier->arrivals();
  ASSERT_EQ(arrivals.size(), 3u);
  // The limit is 24 ms rather than 25, which leaves 1 ms for differences between the clocks and
  // their rounding.
  for (size_t i = 1; i < arrivals.size(); ++i)
    EXPECT_GE(arrivals[i] - arrivals[i - 1], 24ms) << "between write " << i << " and " << i + 1;
}

TEST_P(OldExchange, OverlongCommandsAreRefused) {
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  // The check byte counts towards the length, so the flag must be on for the limits below: 1022
  // characters make exactly 1024 bytes, and 1023 make 1025, which is refused.
  link.driver->SetLinkCmdVerify(link.handle, 1);
  const std::string fits(1022, 'A');  // with terminator and check byte: 1024 bytes
  const std::string over(1023, 'A');
  EXPECT_TRUE(link.driver->WriteText(link.handle, fits.c_str(), 0));
  EXPECT_FALSE(link.driver->WriteText(link.handle, over.c_str(), 0));
  EXPECT_FALSE(link.driver->WriteEcho(link.handle, std::string(1025, 'B').c_str(), 0));
  EXPECT_EQ(link.driver->SendCommand(link.handle, std::string(2047, 'C').c_str(), 200), "");
}

// A command marked as carrying a secret must reach the device unchanged yet not stay readable in
// the driver's command buffer. The plain CK comes first to show that the buffer normally keeps the
// last command with its terminator, so the zero found afterwards really comes from the wipe.
TEST_P(OldExchange, CommandsCarryingKeysLeaveNoCopy) {
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.device.SetCheckMode(CheckMode::kNever);
  link.Answer("CY4", "#OK");
  link.driver->SetLinkCmdVerify(link.handle, 0);
  const std::string key = "CY40000" + std::string(32, 'K');
  ASSERT_TRUE(link.driver->WriteCommand(link.handle, AsBytes("CK"), OldSecrecy::kPlain));
  EXPECT_STREQ(reinterpret_cast<const char*>(link.driver->GetCommandBuffer()), "CK!");
  ASSERT_TRUE(link.driver->WriteCommand(link.handle, AsBytes(key), OldSecrecy::kCarriesSecret));
  EXPECT_EQ(link.driver->GetCommandBuffer()[0], 0);
  EXPECT_EQ(link.driver->ReadReply(link.handle, 1000), "#OK");
  // Repeats the command through the call that writes and reads in one go, so both ways of sending
  // a secret are exercised; with CK that makes three commands.
  EXPECT_TRUE(link.driver->ExchangeOk(link.handle, AsBytes(key), 1000, OldSecrecy::kCarriesSecret));
  ASSERT_EQ(link.device.commands().size(), 3u);
  EXPECT_EQ(link.device.commands()[1].text, key) << "the device still gets it";
}

// --- Data blocks ---

std::vector<Bytes> Records(int count, size_t size) {
  std::vector<Bytes> records;
  for (int r = 0; r < count; ++r) {
    Bytes rec(size);
    for (size_t i = 0; i < size; ++i) rec[i] = static_cast<uint8_t>(r * 16 + i);
    records.push_back(rec);
  }
  return records;
}

// record_format is twice the record's size in bytes: 32 goes with records of 16 bytes, 42 with 21
// and 64 with 32. acknowledges is the number the device must have received after a successful
// read.
struct BlockCase {
  const char* name;
  int record_format;
  uint8_t verify;
  Bytes block;
  Fault fault;
  bool ok;
  size_t acknowledges;
  int32_t status;
};

// A block that holds records is acknowledged once, however many there are; an empty block succeeds
// without an acknowledge, and a failed read sends nothing. The oversized count fails without an
// error code: 255 records of 32 bytes would announce 8160 bytes, while just eight follow.
TEST_P(OldExchange, BlockReads) {
  const BlockCase cases[] = {
      {"count 0", 32, 1, sim::ascii::Device::Block({}, true), Fault::kNone, true, 0, 0},
      {"count 16", 32, 1, sim::ascii::Device::Block(Records(16, 16), true), Fault::kNone, true, 1, 0},
      {"without check byte", 42, 0, sim::ascii::Device::Block(Records(5, 21), false), Fault::kNone, true, 1, 0},
      {"wrong sum", 32, 1, sim::ascii::Device::Block(Records(3, 16), true), Fault::kBadCheck, false, 0,
       kOldCheckFailed},
      {"gap over 500 ms", 32, 1, sim::ascii::Device::Block(Records(8, 16), true), Fault::kSplit, false, 0, kOldNoReply},
      {"oversized count", 64, 1, Bytes{255, 1, 2, 3, 4, 5, 6, 7, 8}, Fault::kNone, false, 0, 0},
      {"silence", 32, 1, sim::ascii::Device::Block({}, true), Fault::kSilence, false, 0, kOldNoReply},
  };
  for (const auto& c : cases) {
    OldLink link(GetParam());
    ASSERT_TRUE(link.ready());
    link.AnswerRaw("CA2", c.block);
    link.driver->set_record_format(c.record_format);
    link.driver->SetLinkCmdVerify(link.handle, c.verify);
    link.carrier->SetSplitGap(900ms);  // well over the 500 ms a block may pause, well under the 1000 ms it may take
    link.carrier->Arm(c.fault);
    // Exactly the documented buffer size, so a write past it shows under the address sanitizer.
    std::vector<uint8_t> buffer(kOldSlotBufferSize);
    ASSERT_TRUE(link.driver->WriteText(link.handle, "CA2", 0)) << c.name;
    // Taken after the request was written, so a later write by the library, such as an
    // acknowledge, would carry a newer time and fail the check for refused blocks.
    const auto requested = std::chrono::steady_clock::now();
    EXPECT_EQ(link.driver->ReadBlock(link.handle, buffer.data()), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.block.size()), c.block) << c.name;
    }
    EXPECT_EQ(link.driver->GetRecentErrCode(), c.status) << c.name;
    if (c.ok) {
      // The acknowledge reaches the device before the next command does.
      link.Answer("CK", "1");
      // The follow-up exchange is set to run without check bytes on both sides, whatever the block
      // case used, so its outcome does not depend on that case.
      link.driver->SetLinkCmdVerify(link.handle, 0);
      link.device.SetCheckMode(CheckMode::kNever);
      EXPECT_EQ(link.driver->SendCommand(link.handle, "CK", 1000), "1") << c.name;
      EXPECT_EQ(link.device.acknowledges().size(), c.acknowledges) << c.name;
    } else {
      EXPECT_LE(OldLastWriteOfLibrary().at, requested) << c.name << ": nothing written after the request";
    }
  }
}

// SendReadBlock sends the request again by itself when the block fails its check. The fault spoils
// one reply, so the second block is good and the device counts two commands, while the caller just
// sees success.
TEST_P(OldExchange, BlockRequestIsRepeatedAfterAFailedRead) {
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  const Bytes block = sim::ascii::Device::Block(Records(2, 32), true);
  link.AnswerRaw("CA2", block);
  link.driver->set_record_format(64);
  link.driver->SetLinkCmdVerify(link.handle, 1);
  link.carrier->Arm(Fault::kBadCheck);
  std::vector<uint8_t> buffer(kOldSlotBufferSize);
  ASSERT_TRUE(link.driver->SendReadBlock(link.handle, "CA2", buffer.data()));
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + block.size()), block);
  EXPECT_EQ(link.device.commands().size(), 2u);
}

}  // namespace
}  // namespace qv::testing
