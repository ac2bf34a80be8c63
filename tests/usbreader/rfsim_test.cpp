// RF-SIM card exports against the simulated card, on a serial port and through the USB reader.
#include <algorithm>
#include <cstring>

#include "reader_fixtures.h"
#include "serialreader/rfsim.h"
#include "serialreader/rfsim_codec.h"
#include "hid/card_codec.h"

namespace qv::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::rfsim::Block;

// The digits may decode to at most a block's length, since the copy checks no bound. Fewer digits
// leave zeros behind them.
Block BlockFromHex(std::string_view hex) {
  Block b{};
  const Bytes bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

// Builds the expected or preset block with the reader library's own encoder and moves it into the
// simulator's block type. Amounts are in hundredths, so ValueBlock(1150) stands for 11.50.
Block ValueBlock(int32_t value) {
  const auto b = usb::MakeValueBlock(value);
  Block out;
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

// Commands of one kind among those the card received: the framed bytes' instruction bytes.
size_t CountOf(const std::vector<Bytes>& sent, std::string_view prefix_hex) {
  // The first two bytes of a sent frame are skipped: 80 and a count of the bytes that follow. In
  // 8009400203000496000000 the count is 09, and the prefix is compared from the 40 onwards.
  const Bytes prefix = FromHex(prefix_hex);
  return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [&](const Bytes& b) {
    return b.size() >= 2 + prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin() + 2);
  }));
}

using RfsimCard = RfsimReaderTest;

TEST_P(RfsimCard, RequestAndCardId) {
  char id[serialreader::kSimCardIdSize];
  ASSERT_TRUE(SimRequest(handle_, id));
  EXPECT_STREQ(id, "8986012345678901");
  const auto sent = Sent();
  // One call sends two commands, the request and then the read of the card id, so a failure of
  // either can fail SimRequest.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], FromHex("8005400A000000"));
  EXPECT_EQ(sent[1], FromHex("800590B0050000"));

  uint8_t sn[serialreader::kSimRequestSnSize] = {};
  ASSERT_TRUE(SimRequestSN(handle_, sn));
  // The sample serial runs A0, A1 and on to AF. Checking its first and sixteenth bytes shows that
  // the frame's leading bytes were dropped and that nothing is shifted.
  EXPECT_EQ(sn[0], 0xA0);
  EXPECT_EQ(sn[15], 0xAF);

  // A card id reply with only 4 digits before its status word: there is no 16-digit id in it.
  card_.SetCardId({0x01, 0x02});
  // The marker text shows that a failed request leaves the caller's id as it was, unlike exports
  // that empty their buffer on failure.
  std::strcpy(id, "old");
  EXPECT_FALSE(SimRequest(handle_, id));
  EXPECT_STREQ(id, "old");
  card_.FailNext(sim::rfsim::kNoCard);
  EXPECT_FALSE(SimRequestSN(handle_, sn));
}

TEST_P(RfsimCard, KeysArePaddedOrCutAndKeyChangesCarryTheFixedAccessBits) {
  EXPECT_FALSE(SimAuthentication(handle_, 2, 1, 6, "A1B2C3D4")) << "the card's key is FFFFFFFFFFFF";
  // A longer key is cut to its first 12 digits, so the trailing 12 is dropped and the card accepts
  // the rest.
  EXPECT_TRUE(SimAuthentication(handle_, 2, 1, 6, "FFFFFFFFFFFF12"));
  EXPECT_FALSE(SimAuthentication(handle_, 2, 1, 6, "GGGG")) << "a key that is not hex is not sent";
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  // The short key A1B2C3D4 goes out filled up with FF bytes to six bytes, A1B2C3D4FFFF. The
  // arguments 2, 1 and 6 precede it as 02 01 06.
  EXPECT_EQ(sent[0], FromHex("800B4008020106A1B2C3D4FFFF"));
  EXPECT_EQ(sent[1], FromHex("800B4008020106FFFFFFFFFFFF"));

  EXPECT_TRUE(serialreader::SimSetSectorKeys(handle_, 3, "112233445566", "778899AABBCC"));
  // The 16 data bytes are the first key, the four access bytes FF078069 and the second key: 6 + 4
  // + 6. The keys end up in block 3 of sector 2, the sector authenticated above.
  EXPECT_EQ(Sent().back(), FromHex("8015400C020310112233445566FF078069778899AABBCC"));
  EXPECT_EQ(card_.GetBlock(2, 3), BlockFromHex("112233445566FF078069778899AABBCC"));

  // Key change: authenticate with the old key, read the trailer, write the new one.
  EXPECT_FALSE(SimSetCardAB(handle_, 5, "A0A1A2A3A4A5", "000000000000"));
  // The third argument is the new key and the fourth the current one. This call succeeds with the
  // factory key, so the refused call before it, made with zeros, left the sector's key unchanged.
  EXPECT_TRUE(SimSetCardAB(handle_, 5, "A0A1A2A3A4A5", "FFFFFFFFFFFF"));
  // The single new key is written into both key positions of the trailer.
  EXPECT_EQ(card_.GetBlock(5, 3), BlockFromHex("A0A1A2A3A4A5FF078069A0A1A2A3A4A5"));
  EXPECT_TRUE(SimAuthentication(handle_, 5, 1, 6, "A0A1A2A3A4A5"));
}

TEST_P(RfsimCard, HaltPausesEvenWhenTheReaderIsSilent) {
  auto start = Clock::now();
  EXPECT_TRUE(SimHalt(handle_));
  // The bound is a minimum: the halt has to keep its pause even when the card replies at once.
  EXPECT_GE(Clock::now() - start, 280ms);
  EXPECT_EQ(Sent().back(), FromHex("80054004000000"));
  ShortWaits short_waits;
  Silence();
  // The clock restarts so that the second bound covers the unanswered halt alone. The result
  // differs, but the pause must be the same.
  start = Clock::now();
  EXPECT_FALSE(SimHalt(handle_));
  EXPECT_GE(Clock::now() - start, 280ms);
}

TEST_P(RfsimCard, BlocksAndValues) {
  // The block calls below pass a block number without a sector. They act on sector 1,
  // authenticated here, and so the card's blocks are checked under sector 1.
  ASSERT_TRUE(SimAuthentication(handle_, 1, 1, 6, "FFFFFFFFFFFF"));
  EXPECT_TRUE(SimSetBlockData(handle_, 2, "00112233445566778899AABBCCDDEEFF"));
  EXPECT_EQ(Sent().back(), FromHex("8015400202021000112233445566778899AABBCCDDEEFF"));
  EXPECT_FALSE(SimSetBlockData(handle_, 2, "0011")) << "a block takes exactly 32 digits";
  char out[serialreader::kSimBlockReplySize];
  ASSERT_TRUE(SimGetBlockData(handle_, 2, out));
  // The text is the whole framed reply: 90, the count 12 (hex, 18 in decimal) for 16 data bytes
  // and 2 status bytes, the data, then 9000.
  EXPECT_STREQ(out, "901200112233445566778899AABBCCDDEEFF9000");

  // A failed read is a failure; the out text holds the card's status reply.
  card_.FailNext(sim::rfsim::kNotAuthenticated);
  EXPECT_FALSE(SimGetBlockData(handle_, 2, out));
  // The count is 02 here because the reply carries nothing but the status word 6982.
  EXPECT_STREQ(out, "90026982");

  card_.SetBlock(1, 0, ValueBlock(1000));
  // The amount is turned into hundredths: 1.5 becomes 150, which is hex 96, sent as the four bytes
  // 96 00 00 00 with the low byte first.
  EXPECT_TRUE(SimIncrement(handle_, 0, 1.5));
  EXPECT_EQ(CountOf(Sent(), "400203"), 1u);
  // The increment is the last command but one, since the transfer that stores its result comes
  // after it.
  EXPECT_EQ(Sent().rbegin()[1], FromHex("8009400203000496000000"));
  EXPECT_EQ(CountOf(Sent(), "400206"), 1u) << "a transfer follows";
  // 1000 + 150 = 1150. The decrement of 0.5 below then takes off 50 and leaves 1100.
  EXPECT_EQ(card_.GetBlock(1, 0), ValueBlock(1150));
  ASSERT_TRUE(card_.last_transfer_stamp().has_value());
  EXPECT_EQ((*card_.last_transfer_stamp())[3], 0x00);
  EXPECT_TRUE(SimDecrement(handle_, 0, 0.5));
  EXPECT_EQ(card_.GetBlock(1, 0), ValueBlock(1100));
  EXPECT_FALSE(SimDecrement(handle_, 0, -1.0));
  EXPECT_FALSE(SimIncrement(handle_, 2, 1.0)) << "block 2 holds no value";
  // The earlier increment and decrement used up their results in their own transfers, and the
  // refused increment on block 2 left none, so a transfer by itself has nothing to store.
  EXPECT_FALSE(SimTransfer(handle_, 0)) << "nothing pending";
}

TEST_P(RfsimCard, AccountRoundTripAndBalanceRules) {
  // The account takes three blocks of the sector: block 0 holds the balance as a value block, and
  // blocks 1 and 2 hold the other fields.
  ASSERT_TRUE(SimSetAccount(handle_, 3, "FFFFFFFFFFFF", "ZHANG", "123456", 12.34, 7, "0A0B0C"));
  // The balance keeps its hundredths (12.34, not 12.30).
  EXPECT_EQ(card_.GetBlock(3, 0), ValueBlock(1234));
  char name[usb::kAccountNameSize], number[usb::kAccountCardNumberSize], account[usb::kAccountFieldSize];
  double balance = -1;
  int32_t count = -1;
  ASSERT_TRUE(SimGetAccount(handle_, 3, "FFFFFFFFFFFF", name, number, &balance, &count, account));
  // The name comes back padded with spaces to eight characters, while the card number comes back
  // without padding.
  EXPECT_STREQ(name, "ZHANG   ");
  EXPECT_STREQ(number, "123456");
  EXPECT_DOUBLE_EQ(balance, 12.34);
  EXPECT_EQ(count, 7);
  EXPECT_STREQ(account, "0A0B0C");
  const Block money = card_.GetBlock(3, 1);
  EXPECT_EQ(money[0], 0x00);
  EXPECT_EQ(money[3], 0xFF);
  // Byte 15 of block 1 is the XOR of the 15 bytes before it and all of block 2. A change to either
  // block therefore needs this byte computed again.
  uint8_t x = 0;
  for (size_t i = 0; i < 15; ++i) x ^= money[i];
  for (uint8_t b : card_.GetBlock(3, 2)) x ^= b;
  EXPECT_EQ(money[15], x);
  EXPECT_EQ(Sent().back(), FromHex("80054004000000")) << "the card is halted at the end";

  // The same balance again: blocks 2 and 1 are written, no value command.
  card_.ClearRecords();
  ASSERT_TRUE(SimSetAccount(handle_, 3, "FFFFFFFFFFFF", "LI", "123456", 12.34, 8, "0A0B0C"));
  EXPECT_EQ(CountOf(Sent(), "400202"), 2u);
  // The stored 1234 already equals 12.34, so neither an increment (03) nor a decrement (04) is
  // sent.
  EXPECT_EQ(CountOf(Sent(), "400203") + CountOf(Sent(), "400204"), 0u);

  // Changing block 0 alone changes the balance reported, although blocks 1 and 2 stay as they
  // were.
  card_.SetBlock(3, 0, ValueBlock(2500));
  ASSERT_TRUE(SimGetAccount(handle_, 3, "FFFFFFFFFFFF", name, number, &balance, &count, account));
  EXPECT_DOUBLE_EQ(balance, 25.0);
  Block wrong_copy = ValueBlock(2500);
  // A value block stores its value twice, with the inverse between. Flipping one bit of the copy
  // at byte 8 makes them disagree: the read still succeeds but reports a balance of 0.
  wrong_copy[8] ^= 1;
  card_.SetBlock(3, 0, wrong_copy);
  ASSERT_TRUE(SimGetAccount(handle_, 3, "FFFFFFFFFFFF", name, number, &balance, &count, account));
  EXPECT_DOUBLE_EQ(balance, 0.0);

  // An invalid value block is rewritten empty before the balance is set.
  ASSERT_TRUE(SimSetAccount(handle_, 3, "FFFFFFFFFFFF", "LI", "123456", 3.0, 8, "0A0B0C"));
  EXPECT_EQ(card_.GetBlock(3, 0), ValueBlock(300));
}

TEST_P(RfsimCard, AccountFailuresStopBeforeAnythingIsWritten) {
  card_.SetBlock(4, 0, ValueBlock(5000));
  // Authentication passes, the value block's read fails: the call stops there, so the balance
  // is never overwritten with 0.
  card_.FailNext(0x6F00, 1);
  // The second argument of FailNext lets one command through first, so the authentication passes
  // and the read after it gets the error status.
  EXPECT_FALSE(SimSetAccount(handle_, 4, "FFFFFFFFFFFF", "WANG", "1", 99.0, 1, "1"));
  EXPECT_EQ(CountOf(Sent(), "400202"), 0u);
  EXPECT_EQ(Sent().back(), FromHex("80054004000000")) << "halted all the same";

  // The name needs eight characters and a terminator, the account field six and a terminator.
  char name[9], number[8], account[7];
  double balance = 0;
  int32_t count = 0;
  // The records are cleared so that the counts below cover just the calls that follow.
  card_.ClearRecords();
  EXPECT_FALSE(SimGetAccount(handle_, 4, "000000000000", name, number, &balance, &count, account));
  EXPECT_EQ(CountOf(Sent(), "400201"), 0u) << "nothing is read without authentication";
  EXPECT_EQ(Sent().back(), FromHex("80054004000000"));
  // A card number with a letter in it and a negative balance are both refused, and the stored 5000
  // must survive both.
  EXPECT_FALSE(SimSetAccount(handle_, 4, "FFFFFFFFFFFF", "WANG", "12x", 99.0, 1, "1"));
  EXPECT_FALSE(SimSetAccount(handle_, 4, "FFFFFFFFFFFF", "WANG", "1", -5.0, 1, "1"));
  EXPECT_EQ(card_.GetBlock(4, 0), ValueBlock(5000));
  EXPECT_EQ(CountOf(Sent(), "400202"), 0u);

  ASSERT_TRUE(SimClearAccount(handle_, 4, "FFFFFFFFFFFF"));
  EXPECT_EQ(card_.GetBlock(4, 1), Block{});
  EXPECT_EQ(card_.GetBlock(4, 2), Block{});
  // Clearing zeroes blocks 1 and 2, but block 0 gets a proper value block for 0. Sixteen zero
  // bytes would not be one, because the inverted copy of 0 is FF FF FF FF.
  EXPECT_EQ(card_.GetBlock(4, 0), ValueBlock(0));
}

// Reading an account takes each block from the front of a read reply that carries more behind
// it; setting one, which writes the blocks back, takes only replies of exactly the block.
TEST_P(RfsimCard, AccountReadsTakeLongerBlockReplies) {
  ASSERT_TRUE(SimSetAccount(handle_, 5, "FFFFFFFFFFFF", "ZHAO", "654321", 7.5, 3, "0D0E0F"));
  char name[usb::kAccountNameSize], number[usb::kAccountCardNumberSize], account[usb::kAccountFieldSize];
  double balance = -1;
  int32_t count = -1;
  // All three lengths exceed the 16 bytes of a block, and the extra bytes must not reach any
  // field.
  for (const size_t data_bytes : {17u, 18u, 24u}) {
    card_.SetReadDataLength(data_bytes);
    // The results are reset in each round, so values left by the previous length cannot satisfy
    // the checks.
    balance = -1;
    count = -1;
    ASSERT_TRUE(SimGetAccount(handle_, 5, "FFFFFFFFFFFF", name, number, &balance, &count, account)) << data_bytes;
    EXPECT_STREQ(name, "ZHAO    ");
    EXPECT_STREQ(number, "654321");
    EXPECT_DOUBLE_EQ(balance, 7.5);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(account, "0D0E0F");
  }

  card_.SetReadDataLength(18);
  card_.ClearRecords();
  // Both blocks are saved before the refused call, so the comparison shows that they kept their
  // content and not merely that no write was counted.
  const Block money = card_.GetBlock(5, 1), holder = card_.GetBlock(5, 2);
  EXPECT_FALSE(SimSetAccount(handle_, 5, "FFFFFFFFFFFF", "QIAN", "1", 9.0, 1, "1"));
  EXPECT_EQ(CountOf(Sent(), "400202") + CountOf(Sent(), "400203") + CountOf(Sent(), "400204"), 0u);
  EXPECT_EQ(card_.GetBlock(5, 1), money);
  EXPECT_EQ(card_.GetBlock(5, 2), holder);
  // The key change reads the trailer before writing it, so it too refuses a reply longer than the
  // block.
  EXPECT_FALSE(SimSetCardAB(handle_, 5, "A0A1A2A3A4A5", "FFFFFFFFFFFF"));

  // Fewer than 16 data bytes: the status word is no part of a block.
  card_.SetReadDataLength(14);
  // With 14 data bytes the two status bytes bring the total to 16, so a length check that counted
  // them would accept a block ending in 9000.
  EXPECT_FALSE(SimGetAccount(handle_, 5, "FFFFFFFFFFFF", name, number, &balance, &count, account));
  card_.SetReadDataLength(15);
  EXPECT_FALSE(SimGetAccount(handle_, 5, "FFFFFFFFFFFF", name, number, &balance, &count, account));
}

// Each test above runs once per path, so the expected frames and texts must be the same on the
// serial port and through USB.
INSTANTIATE_TEST_SUITE_P(Paths, RfsimCard, ::testing::Values(Path::kSerial, Path::kUsb), PathName);

}  // namespace
}  // namespace qv::testing
