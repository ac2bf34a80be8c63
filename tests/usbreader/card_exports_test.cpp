// The reader and MIFARE card exports against the simulated reader and card.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>

#include "common/verify.h"
#include "sim/hid_reader.h"
#include "hid/card_codec.h"
#include "hid/command_block.h"
#include "hid/reader_exports.h"
#include "hid/test_hooks.h"

namespace qv::usb {
namespace {

using namespace std::chrono_literals;
using sim::Fault;
using sim::SimHidReader;

// Two digits make one byte, so "08A0" gives 08 and A0. The loop bound i + 1 drops an unpaired last
// digit, and a pair that does not begin with a number makes std::stoi throw and fails the test.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// The block starts zeroed, so shorter text leaves zeros at its end. The text must not decode to
// more bytes than a block holds, since the copy is bounded by the text and not by the array.
sim::CardBlockBytes BlockFromHex(std::string_view hex) {
  sim::CardBlockBytes b{};
  const Bytes bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

// Digits come out upper case with the high nibble first, so expected blocks have to be written in
// upper case to compare equal.
std::string HexOf(const sim::CardBlockBytes& b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : b) s += {kDigits[x >> 4], kDigits[x & 15]};
  return s;
}

// Each test gets a fresh simulated reader on its own bus, but the exports under test take no
// handle: they work on the one device that SetUp opens for the library. A test drives an export,
// then looks at what the reader recorded and at what the card now holds.
class CardTest : public ::testing::Test {
 protected:
  // AddReader returns the path under which the bus offers the reader, and that path is what the
  // library opens. If the open fails, the fatal assertion keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(OpenUSBDevice(bus_.AddReader(reader_).c_str())); }
  void TearDown() override {
    CloseUSBDevice();
    // Unanswered restores the divisor itself, but not when its call throws, so it is put back here
    // for the next test.
    test_hooks::SetTimeoutDivisor(1);
  }
  // Runs `call` with the reader's 1000 ms reply wait cut to 100 ms: for exchanges that are
  // meant to go unanswered.
  template <class Call>
  static auto Unanswered(Call call) {
    test_hooks::SetTimeoutDivisor(10);
    auto result = call();
    test_hooks::SetTimeoutDivisor(1);
    return result;
  }
  // The codes stand in the order the reader recorded them, which lets a test check the command
  // sequence of an export that sends several.
  std::vector<uint16_t> Codes() const {
    std::vector<uint16_t> codes;
    for (const auto& c : reader_.commands()) codes.push_back(c.code);
    return codes;
  }
  // With nothing recorded this gives a default command, so a check on it can fail normally instead
  // of reading the back of an empty vector.
  SimHidReader::Command Last() const {
    const auto all = reader_.commands();
    return all.empty() ? SimHidReader::Command{} : all.back();
  }

  // Declared before the bus so that it is destroyed after it: the bus was handed this reader in
  // SetUp.
  SimHidReader reader_;
  sim::SimHidBus bus_;
};

// The version request carries no data, so its whole frame is 22 bytes and goes out in a single
// report. The rest of the test covers the two ends of the reply's length.
TEST_F(CardTest, VersionRequestBlockAndReply) {
  reader_.SetVersion("QV-R V3.01");
  char version[kVersionTextSize];
  ASSERT_EQ(USBGetVersion(version), 0);
  EXPECT_STREQ(version, "QV-R V3.01");
  const auto frames = reader_.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].bytes, FromHex("A55A55AAFFFFFFFF000000000101000000C30000C300"));
  EXPECT_EQ(frames[0].reports, 1u);

  reader_.SetVersion("X");  // one byte is a status, not a version
  EXPECT_EQ(USBGetVersion(version), -1);
  reader_.SetVersion(std::string(400, 'v'));  // longer than the caller's buffer: cut, never past it
  // The 16 extra '#' characters are a guard area behind the size the export may fill. The text
  // takes kVersionTextSize - 1 characters and its terminator the last byte, so the '#' at index
  // kVersionTextSize must survive.
  std::string big(kVersionTextSize + 16, '#');
  ASSERT_EQ(USBGetVersion(big.data()), 0);
  EXPECT_EQ(std::strlen(big.c_str()), static_cast<size_t>(kVersionTextSize - 1));
  EXPECT_EQ(big[kVersionTextSize], '#');
}

TEST_F(CardTest, BlockReadWriteRoundTrips) {
  const std::string text = "00112233445566778899AABBCCDDEEFF";
  ASSERT_EQ(USBWriteBlock(1, text.c_str()), 0);
  // The request data is the block number as one byte, followed by the 16 bytes of the block.
  EXPECT_EQ(Last().data, FromHex("01" + text));
  EXPECT_EQ(Last().code, kCmdWriteBlock);
  char out[kBlockTextSize];
  ASSERT_EQ(USBReadBlock(1, out), 0);
  EXPECT_EQ(std::string(out), text);

  // The last argument picks the command pair: kind 1 goes out as the Ex write and the Ex read,
  // while the exports without a kind use the plain ones. Text is returned in upper case however it
  // was written.
  ASSERT_EQ(USBSetBlockData(2, "abcdef", 1), 0);  // kind 1: short text padded with F
  EXPECT_EQ(Last().code, kCmdWriteBlockEx);
  ASSERT_EQ(USBGetBlockData(2, out, 1), 0);
  EXPECT_EQ(std::string(out), "ABCDEFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  EXPECT_EQ(Last().code, kCmdReadBlockEx);

  ASSERT_EQ(USBWriteBlock(4, ""), 0);
  EXPECT_EQ(HexOf(reader_.CardBlock(4)), std::string(32, 'F'));
  ASSERT_EQ(USBWriteBlock(5, (text + "0102").c_str()), 0) << "longer text is cut to 32 digits";
  EXPECT_EQ(HexOf(reader_.CardBlock(5)), text);

  // The count is taken before two calls and checked after both. It may grow by one, for the null
  // text, which shows that the text with "ZZ" was refused before anything was sent.
  const size_t sent = reader_.commands().size();
  EXPECT_EQ(USBWriteBlock(1, "00112233445566778899AABBCCDDEEZZ"), -1);
  EXPECT_EQ(USBWriteBlock(1, nullptr), 0) << "no text writes an all-F block, like an empty one";
  EXPECT_EQ(reader_.commands().size(), sent + 1);

  // Without a card the reader's own status is returned, whereas a null output buffer gives the
  // library's -1.
  reader_.SetCard(std::nullopt);
  EXPECT_EQ(USBReadBlock(1, out), sim::kStatusNoCard);
  EXPECT_EQ(USBReadBlock(1, nullptr), -1);
}

// On a MIFARE card the last block of a sector holds key A, the access bits and key B. Padding
// short text with F, as is done for data blocks, would overwrite the access bits. Blocks 3 and 7
// end four-block sectors; block 143 ends the first sixteen-block sector of a 4K card, which runs
// from 128 to 143.
TEST_F(CardTest, SectorTrailersTakeOnlyFullBlocks) {
  const auto before = reader_.CardBlock(7);
  const size_t sent = reader_.commands().size();
  EXPECT_EQ(USBWriteBlock(7, ""), -1);
  EXPECT_EQ(USBWriteBlockEx(3, "A0A1A2A3A4A5"), -1);
  EXPECT_EQ(USBSetBlockData(143, "00", 0), -1);
  EXPECT_EQ(reader_.commands().size(), sent) << "nothing that could lock a sector is sent";
  EXPECT_EQ(reader_.CardBlock(7), before);
  // All 32 digits are given here: 12 for key A, 8 for the access bytes and 12 for key B. A
  // complete trailer is written as it stands.
  const std::string trailer = "A0A1A2A3A4A5FF078069B0B1B2B3B4B5";
  ASSERT_EQ(USBWriteBlock(7, trailer.c_str()), 0);
  EXPECT_EQ(HexOf(reader_.CardBlock(7)), trailer);
}

// The key commands name a sector by its first block, sector * 4, so sector 2 is sent as 08 and
// sector 4 as 10 hex. The keys land in the trailer, sector * 4 + 3, which is block 11 for sector
// 2.
TEST_F(CardTest, SectorKeysAndKeyBlocks) {
  ASSERT_EQ(USBSetSectorKeys(2, "A0A1A2A3A4A5", "B0B1B2B3B4B5"), 0);
  EXPECT_EQ(Last().code, kCmdSetSectorKeys);
  EXPECT_EQ(Last().data, FromHex("08A0A1A2A3A4A5B0B1B2B3B4B5"));
  EXPECT_EQ(HexOf(reader_.CardBlock(11)), "A0A1A2A3A4A5FF078069B0B1B2B3B4B5");

  // An empty key B means key A is used for both, so the same six bytes are sent twice. This holds
  // for the Ex call; a null key B in the plain call is refused below.
  ASSERT_EQ(USBSetSectorKeysEx(1, "C0C1C2C3C4C5", ""), 0);
  EXPECT_EQ(Last().code, kCmdSetSectorKeysEx);
  EXPECT_EQ(Last().data, FromHex("04C0C1C2C3C4C5C0C1C2C3C4C5"));
  ASSERT_EQ(USBSetCardPWD(3, "D0D1D2D3D4D5", 1), 0);
  EXPECT_EQ(Last().data, FromHex("0CD0D1D2D3D4D5D0D1D2D3D4D5"));
  ASSERT_EQ(USBSetCardPWD(3, "E0E1E2E3E4E5", 0), 0);
  EXPECT_EQ(Last().code, kCmdSetSectorKeys);
  ASSERT_EQ(USBSetCardPWDAB(4, "E0E1E2E3E4E5", "F0F1F2F3F4F5", 1), 0);
  EXPECT_EQ(Last().data, FromHex("10E0E1E2E3E4E5F0F1F2F3F4F5"));

  // The refused inputs are a key of ten digits, a missing key, a key B of four digits, a key with
  // letters that are not hex, and a single key where a full 32-digit block is needed.
  const size_t sent = reader_.commands().size();
  EXPECT_EQ(USBSetSectorKeys(2, "A0A1A2A3A4", "B0B1B2B3B4B5"), -1);
  EXPECT_EQ(USBSetSectorKeys(2, "A0A1A2A3A4A5", nullptr), -1);
  EXPECT_EQ(USBSetSectorKeysEx(2, "A0A1A2A3A4A5", "B0B1"), -1);
  EXPECT_EQ(USBSetSectorKeys(2, "A0A1A2A3A4XX", "B0B1B2B3B4B5"), -1);
  EXPECT_EQ(USBSetPWDSECTOR(2, "A0A1A2A3A4A5", 0), -1);
  EXPECT_EQ(reader_.commands().size(), sent);

  const std::string block = "A0A1A2A3A4A5FF078069B0B1B2B3B4B5";
  // Unlike the key commands above, this one takes the whole trailer and sends the sector number
  // itself, 05 rather than 14 hex. The reader stores it in block 5 * 4 + 3 = 23.
  ASSERT_EQ(USBSetPWDSECTOR(5, block.c_str(), 1), 0);
  EXPECT_EQ(Last().code, kCmdWriteKeyBlockEx);
  EXPECT_EQ(Last().data, FromHex("05" + block));
  ASSERT_EQ(USBSetPWDSECTOR(5, block.c_str(), 0), 0);
  EXPECT_EQ(Last().code, kCmdWriteKeyBlock);
  EXPECT_EQ(HexOf(reader_.CardBlock(23)), block);
}

// A value block stores hundredths, least significant byte first, then the complement and the value
// again. C4090000 is 09C4 hex, or 2500, which is 25.00. The test follows one running balance: 2500
// + 150 = 2650, - 650 = 2000, + 25 - 5 = 2020.
TEST_F(CardTest, ValueBlockChargeAndDebitRoundTrips) {
  reader_.SetCardBlock(8, BlockFromHex("C40900003BF6FFFFC409000000FF00FF"));  // 25.00
  ASSERT_EQ(USBChargeICCard(8, 1.5), 0);
  EXPECT_EQ(Last().code, kCmdChargeValue);
  // Block number 08, then the amount in four bytes: 1.5 is 150 hundredths, 96 hex.
  EXPECT_EQ(Last().data, FromHex("0896000000"));
  EXPECT_EQ(ReadValueBlock(reader_.CardBlock(8)).value, 2650);
  ASSERT_EQ(USBUnChargeICCard(8, 6.5), 0);
  EXPECT_EQ(HexOf(reader_.CardBlock(8)), "D00700002FF8FFFFD007000000FF00FF");  // 20.00

  // Increment and decrement differ from charge and debit in what they send: after the block number
  // and the four amount bytes come seven bytes of time stamp, 12 in all. 0.25 is 25 hundredths, 19
  // hex.
  ASSERT_EQ(USBIncrementValue(8, 0.25), 0);
  auto inc = Last();
  EXPECT_EQ(inc.code, kCmdIncrementValue);
  ASSERT_EQ(inc.data.size(), 12u);
  EXPECT_EQ(Bytes(inc.data.begin(), inc.data.begin() + 5), FromHex("0819000000"));
  EXPECT_EQ(inc.data[8], 0x00) << "the time stamp's fourth byte";
  for (size_t i = 5; i < 12; ++i) EXPECT_TRUE((inc.data[i] & 0x0F) < 10 && (inc.data[i] >> 4) < 10) << "BCD";
  ASSERT_EQ(USBDecrementValue(8, 0.05), 0);
  EXPECT_EQ(Last().code, kCmdDecrementValue);
  EXPECT_EQ(ReadValueBlock(reader_.CardBlock(8)).value, 2020);

  const size_t sent = reader_.commands().size();
  EXPECT_EQ(USBChargeICCard(8, -1.0), -1);
  EXPECT_EQ(USBUnChargeICCard(8, -0.01), -1);
  EXPECT_EQ(USBIncrementValue(8, -5.0), -1);
  // In hundredths this is 4294967296, one more than 32 bits can hold, so it has to be refused
  // rather than wrap to 0.
  EXPECT_EQ(USBDecrementValue(8, 42949672.96), -1);
  EXPECT_EQ(reader_.commands().size(), sent) << "refused amounts send nothing";

  // Block 9 does not hold a value yet, so the reader refuses the charge. The copy from block 8
  // then turns it into an identical value block.
  EXPECT_EQ(USBChargeICCard(9, 1.0), sim::kStatusNotValue) << "the reader's status comes back";
  ASSERT_EQ(USBBlockCopyICCard(8, 9), 0);
  EXPECT_EQ(Last().data, FromHex("0809"));
  EXPECT_EQ(reader_.CardBlock(9), reader_.CardBlock(8));
}

// The -1 in balance and count tells an output that was never written from one that was read as 0.
struct Account {
  char name[kAccountNameSize] = {};
  char card[kAccountCardNumberSize] = {};
  double balance = -1;
  int32_t count = -1;
  char field[kAccountFieldSize] = {};
};

int32_t Get(int32_t sector, int32_t kind, Account& a) {
  return USBGetAccount(sector, a.name, a.card, &a.balance, &a.count, a.field, kind);
}

// Sector 2 keeps the account in blocks 8 to 10. Both kinds must read back the same fields, yet
// they store the balance differently: kind 0 puts tenths into block 9, kind 1 uses the value block
// at the start of the sector.
TEST_F(CardTest, AccountRoundTripsOnBothCardKinds) {
  for (int32_t kind : {0, 1}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(USBSetAccount(2, "ZHANG", "12345", 123.4, 17, "0A0B0C", kind), 0);
    Account a;
    ASSERT_EQ(Get(2, kind, a), 0);
    // The name comes back padded with spaces to eight characters and the card number with leading
    // zeros to six digits.
    EXPECT_STREQ(a.name, "ZHANG   ");
    EXPECT_STREQ(a.card, "012345");
    EXPECT_DOUBLE_EQ(a.balance, 123.4);
    EXPECT_EQ(a.count, 17);
    EXPECT_STREQ(a.field, "0A0B0C");
    // Card number least significant first with the high-nibble mark; the XOR byte guards both blocks.
    const auto b1 = reader_.CardBlock(9);
    const auto b2 = reader_.CardBlock(10);
    // 12345 is 3039 hex, so the low byte 39 comes first, then 30; the third byte is 0 with the
    // mark 80 added.
    EXPECT_EQ(b2[0], 0x39);
    EXPECT_EQ(b2[1], 0x30);
    EXPECT_EQ(b2[2], 0x80);
    // The check byte is the last byte of block 9, so that block contributes 15 bytes and block 10
    // all 16. Changing either block alone means computing it again.
    uint8_t x = Verify::XorCheck(b2.data(), 16) ^ Verify::XorCheck(b1.data(), 15);
    EXPECT_EQ(b1[15], x);
    EXPECT_EQ(b1[6], 0x0C);
    EXPECT_EQ(b1[8], 0x0A);
    if (kind == 1) {
      // The balance in block 9 stays 0 with its complement FFFF, because the amount lives in the
      // value block. A kind 1 call also closes with the test status command.
      EXPECT_EQ(HexOf(b1).substr(0, 8), "0000FFFF");
      EXPECT_EQ(Codes().back(), kCmdTestStatus);
    } else {
      EXPECT_EQ(HexOf(b1).substr(0, 8), "D2042DFB");  // 1234 tenths and its complement
      EXPECT_EQ(b1[9], 0xFF);
    }
  }
}

// When the value block is already valid, a new balance is reached by an increment or a decrement:
// 2500 goes up to 2505, then down to 2010. The command sits second from the end because the test
// status follows it.
TEST_F(CardTest, Kind1BalanceIsSetToTheHundredthThroughTheValueBlock) {
  ASSERT_EQ(USBSetAccount(1, "LI", "7", 25.00, 1, "000001", 1), 0);
  EXPECT_EQ(HexOf(reader_.CardBlock(4)), "C40900003BF6FFFFC409000000FF00FF");
  ASSERT_EQ(USBSetAccount(1, "LI", "7", 25.05, 1, "000001", 1), 0);
  EXPECT_EQ(ReadValueBlock(reader_.CardBlock(4)).value, 2505);
  auto codes = Codes();
  EXPECT_EQ(codes[codes.size() - 2], kCmdIncrementValue);
  ASSERT_EQ(USBSetAccount(1, "LI", "7", 20.10, 1, "000001", 1), 0);
  EXPECT_EQ(ReadValueBlock(reader_.CardBlock(4)).value, 2010);
  codes = Codes();
  EXPECT_EQ(codes[codes.size() - 2], kCmdDecrementValue);
  Account a;
  ASSERT_EQ(Get(1, 1, a), 0);
  EXPECT_DOUBLE_EQ(a.balance, 20.10);

  // Clearing the records leaves just the next call's commands to inspect. The balance is already
  // 20.10, so neither an increment nor a decrement may be sent.
  reader_.ClearRecords();
  ASSERT_EQ(USBSetAccount(1, "LI", "7", 20.10, 1, "000001", 1), 0);
  for (uint16_t c : Codes()) EXPECT_TRUE(c != kCmdIncrementValue && c != kCmdDecrementValue);

  // A value block whose complement is wrong reads as balance 0 and is rewritten empty on set.
  reader_.SetCardBlock(4, BlockFromHex("E8030000E8030000E803000000FF00FF"));
  // The damaged block holds 1000 three times with no complement. The read still succeeds, and the
  // next set must leave a valid block holding exactly 100, not 1100.
  ASSERT_EQ(Get(1, 1, a), 0);
  EXPECT_EQ(a.balance, 0.0);
  ASSERT_EQ(USBSetAccount(1, "LI", "7", 1.0, 1, "000001", 1), 0);
  EXPECT_EQ(ReadValueBlock(reader_.CardBlock(4)).value, 100);
  EXPECT_TRUE(ReadValueBlock(reader_.CardBlock(4)).valid);
}

// The limits follow from the stored widths: 16777216 is the first card number that needs four
// bytes, 6553.6 is 65536 tenths, and the count 65536 is one past 16 bits. Each refusal comes
// before the first command.
TEST_F(CardTest, AccountArgumentsAndFailedReadsStopTheCall) {
  const size_t sent = reader_.commands().size();
  EXPECT_EQ(USBSetAccount(1, "A", "12x", 1.0, 1, "000001", 0), -1);
  EXPECT_EQ(USBSetAccount(1, "A", "16777216", 1.0, 1, "000001", 0), -1);
  EXPECT_EQ(USBSetAccount(1, "A", "1", 6553.6, 1, "000001", 0), -1);
  EXPECT_EQ(USBSetAccount(1, "A", "1", -0.1, 1, "000001", 0), -1);
  EXPECT_EQ(USBSetAccount(1, "A", "1", 1.0, 65536, "000001", 0), -1);
  EXPECT_EQ(USBSetAccount(1, "A", "1", 1.0, 1, "0000001", 0), -1);
  EXPECT_EQ(USBSetAccount(1, "A", "1", 1.0, 1, "00000G", 0), -1);
  EXPECT_EQ(reader_.commands().size(), sent);

  // Card number and name block unreadable: nothing is written.
  reader_.SetCard(std::nullopt);
  // The set reads from the card before it writes, so a failed read ends the call with a read as
  // the last command.
  EXPECT_EQ(USBSetAccount(1, "A", "1", 1.0, 1, "000001", 0), sim::kStatusNoCard);
  EXPECT_EQ(Codes().back(), kCmdReadBlock);
  Account a;
  EXPECT_EQ(Get(1, 1, a), sim::kStatusNoCard);
  EXPECT_EQ(Codes().back(), kCmdTestStatus) << "kind 1 always ends with the test status";
  EXPECT_EQ(a.balance, -1) << "outputs untouched";
}

TEST_F(CardTest, ClearAccount) {
  ASSERT_EQ(USBSetAccount(3, "WANG", "99", 5.0, 2, "000003", 1), 0);
  ASSERT_EQ(USBClearAccount(3, 1), 0);
  EXPECT_EQ(HexOf(reader_.CardBlock(13)), std::string(32, '0'));
  EXPECT_EQ(HexOf(reader_.CardBlock(14)), std::string(32, '0'));
  // For kind 1 the cleared first block remains a valid value block: 0, its complement FFFFFFFF,
  // and 0 again. Plain zeros would fail the complement check. Kind 0 has no such need and zeros
  // the block, as the next call shows.
  EXPECT_EQ(HexOf(reader_.CardBlock(12)), "00000000FFFFFFFF0000000000FF00FF");
  EXPECT_EQ(Codes().back(), kCmdTestStatus);
  ASSERT_EQ(USBClearAccount(3, 0), 0);
  EXPECT_EQ(HexOf(reader_.CardBlock(12)), std::string(32, '0'));
  reader_.SetCard(std::nullopt);
  EXPECT_EQ(USBClearAccount(3, 0), sim::kStatusNoCard);
}

TEST_F(CardTest, SerialNumbers) {
  char out[kSerialTextSize];
  ASSERT_EQ(USBReadSerialNo(out), 0);
  EXPECT_STREQ(out, "1295788826");  // 4D3C2B1A, least significant byte first
  ASSERT_EQ(USBReadSerialNoEx(out), 0);
  EXPECT_STREQ(out, "1A2B3C4D");
  int32_t kind = -1;
  ASSERT_EQ(USBGetSerialNo(out, &kind), 0);
  EXPECT_EQ(kind, 0);

  // A serial number of zeros returns 14, not 0, though the text is still written.
  reader_.SetCard(sim::MifareCard(Bytes{0, 0, 0, 0}));
  EXPECT_EQ(USBReadSerialNoEx(out), 14);
  EXPECT_STREQ(out, "00000000");
  reader_.SetCard(sim::MifareCard(Bytes(40, 0xFF)));  // longer than any buffer
  ASSERT_EQ(USBReadSerialNo(out), 0);
  EXPECT_LT(std::strlen(out), static_cast<size_t>(kSerialTextSize));
  ASSERT_EQ(USBReadSerialNoEx(out), 0);
  // 62 digits are 31 whole bytes of the 40, so the text is cut between bytes and not in the middle
  // of one.
  EXPECT_EQ(std::strlen(out), 62u);

  reader_.SetCard(std::nullopt);
  EXPECT_EQ(USBReadSerialNo(out), sim::kStatusNoCard);
  // The kind is written even when the call fails: 0 with a card present, 1 without one.
  EXPECT_EQ(USBGetSerialNo(out, &kind), sim::kStatusNoCard);
  EXPECT_EQ(kind, 1);
}

TEST_F(CardTest, ReaderPasswordIsSetOnlyWithTheRightOldOne) {
  ASSERT_EQ(USBSetDevicePWD("112233445566"), 0);
  auto cmds = reader_.commands();
  // Setting the password takes two exchanges, the state query and then the set. The set carries
  // the old password, six FF bytes by default, followed by the new one.
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].code, kCmdPasswordState);
  EXPECT_EQ(cmds[1].code, kCmdSetPassword);
  EXPECT_EQ(cmds[1].data, FromHex("FFFFFFFFFFFF112233445566"));
  EXPECT_EQ(reader_.password(), FromHex("112233445566"));

  // With its password changed, the reader refuses the default old password: that is not success.
  EXPECT_EQ(USBSetDevicePWD("AABBCCDDEEFF"), sim::kStatusRefused);
  // The old password is a setting.
  ::setenv("QV_USBREADER_OLDPASSWORD", "112233445566", 1);
  EXPECT_EQ(USBSetDevicePWD("AABBCCDDEEFF"), 0);
  ::unsetenv("QV_USBREADER_OLDPASSWORD");
  EXPECT_EQ(reader_.password(), FromHex("AABBCCDDEEFF"));

  reader_.ClearRecords();
  EXPECT_EQ(USBSetDevicePWD("11223344556"), -1);
  EXPECT_EQ(USBSetDevicePWD("11223344556G"), -1);
  EXPECT_EQ(USBSetDevicePWD(nullptr), -1);
  EXPECT_TRUE(reader_.commands().empty()) << "a refused password sends nothing";

  // The state query answers 0 and the set gets no reply: a failed set, not the state's 0.
  ::setenv("QV_USBREADER_OLDPASSWORD", "AABBCCDDEEFF", 1);
  // The fault passes over one command and hits the next, so the state query is answered and the
  // set is not.
  reader_.FailNext(Fault::kSilence, 1, 1);
  EXPECT_EQ(Unanswered([] { return USBSetDevicePWD("010203040506"); }), -1);
  ::unsetenv("QV_USBREADER_OLDPASSWORD");
  EXPECT_EQ(reader_.password(), FromHex("010203040506")) << "the reader took it; the host cannot know";
}

TEST_F(CardTest, ReaderStateKeyTypeStatusAndSilence) {
  EXPECT_EQ(USBSetDevicePWDType(1), 0);
  EXPECT_EQ(reader_.key_type(), 0x0B);
  EXPECT_EQ(USBSetDevicePWDType(0), 0);
  EXPECT_EQ(reader_.key_type(), 0x0A);
  // The state is sent as a single byte, so 0x101 is reduced to its low byte 01.
  EXPECT_EQ(USBSetDeviceState(0x101), 0);
  EXPECT_EQ(Last().data, Bytes{0x01});
  reader_.SetReaderStatus(0x1A);
  EXPECT_EQ(USBReadStatus(), 26);
  EXPECT_TRUE(USBTestStatus());
  reader_.SetPasswordState(5);
  EXPECT_EQ(USBGetDevicePWDState(), 5);

  reader_.FailNext(Fault::kSilence);
  EXPECT_EQ(Unanswered(USBReadStatus), -1);
  reader_.FailNext(Fault::kSilence);
  EXPECT_FALSE(Unanswered(USBTestStatus));
  reader_.FailNext(Fault::kWrongSequence);
  EXPECT_EQ(USBReadStatus(), -1) << "a reply to another command is no answer";
  // The fault lasted for one exchange; the next reply is matched again and the status 1A hex reads
  // as 26.
  EXPECT_EQ(USBReadStatus(), 26);
  CloseUSBDevice();
  EXPECT_EQ(USBReadStatus(), -1);
}

// At this level an answered transfer returns the length of the reply data, and kBlockOk when there
// is none. A reply with a foreign sequence number counts as no reply if it is empty, but still
// returns its length if it has data, so a caller cannot rely on the result alone to know whose
// reply it holds.
TEST_F(CardTest, ReplyToAnotherCommandWithoutDataIsNoReply) {
  reader_.SetVersion("");
  const USBCommandBlock request = BuildCommandBlock(kCmdVersion, {});
  USBCommandBlock reply;
  EXPECT_EQ(USBTransferBlock(LibraryReaderLink(), request, reply, 1000), kBlockOk);
  reader_.FailNext(Fault::kWrongSequence);
  EXPECT_EQ(USBTransferBlock(LibraryReaderLink(), request, reply, 1000), kBlockNoReply);
  reader_.SetVersion("V1");
  reader_.FailNext(Fault::kWrongSequence);
  EXPECT_EQ(USBTransferBlock(LibraryReaderLink(), request, reply, 1000), 2) << "its data length";
  EXPECT_EQ(USBTransferBlock(nullptr, request, reply, 1000), kBlockNoLink);
  reader_.FailNext(Fault::kSilence);
  EXPECT_EQ(Unanswered([&] { return USBTransferBlock(LibraryReaderLink(), request, reply, 1000); }), kBlockNoReply);
  EXPECT_TRUE(reader_.host_acks().size() >= 2);
  // A block reply with a bad sum is refused with a bare 'F' and taken when resent.
  reader_.ClearRecords();
  reader_.FailNext(Fault::kBadCheck);
  char version[kVersionTextSize];
  ASSERT_EQ(USBGetVersion(version), 0);
  // Both acknowledgements are waited for before they are read: 'F' for the damaged block and 'T'
  // for the one sent again.
  ASSERT_TRUE(reader_.WaitForHostAcks(2, 1s));
  const auto acks = reader_.host_acks();
  EXPECT_EQ(acks[0][1], 'F');
  EXPECT_EQ(acks[0][2], 0);
  EXPECT_EQ(acks[1][1], 'T');
}

// The handler echoes the command and appends 90 00, so seven bytes in give nine bytes out, or 18
// digits. The reported length counts bytes, not digits.
TEST_F(CardTest, RfsimPassThrough) {
  reader_.SetRfsimHandler([](ByteView cmd) {
    Bytes r(cmd.begin(), cmd.end());
    r.push_back(0x90);
    r.push_back(0x00);
    return r;
  });
  const uint8_t cmd[] = {0x80, 0x05, 0x40, 0x0A, 0x00, 0x00, 0x00};
  char hex[kRfsimReplyTextSize];
  int32_t length = 0;
  ASSERT_TRUE(RFSIMTransferData(cmd, sizeof cmd, hex, &length));
  EXPECT_STREQ(hex, "8005400A0000009000");
  EXPECT_EQ(length, 9);
  EXPECT_EQ(Last().code, kCmdRfsimPassThrough);
  EXPECT_EQ(Last().data, Bytes(std::begin(cmd), std::end(cmd)));

  reader_.SetRfsimHandler([](ByteView) { return Bytes(kMaxReplyData, 0xAB); });
  // The longest reply needs two digits per byte plus a terminator. The '#' behind
  // kRfsimReplyTextSize shows whether the export wrote past that size.
  std::string big(kRfsimReplyTextSize + 8, '#');
  ASSERT_TRUE(RFSIMTransferData(cmd, sizeof cmd, big.data(), &length));
  EXPECT_EQ(length, static_cast<int32_t>(kMaxReplyData));
  EXPECT_EQ(std::strlen(big.c_str()), 2 * kMaxReplyData);
  EXPECT_EQ(big[kRfsimReplyTextSize], '#');

  // A failed transfer must leave the caller's text as it was, so a known word is put there first.
  std::strcpy(hex, "unchanged");
  reader_.FailNext(Fault::kSilence);
  EXPECT_FALSE(Unanswered([&] { return RFSIMTransferData(cmd, sizeof cmd, hex, &length); }));
  EXPECT_STREQ(hex, "unchanged");
  EXPECT_FALSE(RFSIMTransferData(cmd, -1, hex, &length));
}

}  // namespace
}  // namespace qv::usb
