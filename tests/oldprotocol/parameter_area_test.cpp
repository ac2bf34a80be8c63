// The parameter-area, key, dining-clock, K31 and frame commands against the simulated
// old-protocol clock.
#include <gtest/gtest.h>

#include <cstring>

#include "clock_link.h"
#include "common/qvframe.h"
#include "oldprotocol/group_list.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Thirty-two hex digits, so it passes both checks on a key's text: the length, which the
// 31-character row fails, and the digits, which the row of 'G's fails.
const std::string kKey(32, 'A');

// A row holds a call, the command texts it must put on the line and its result. The rows that
// expect false list no command, so a bad argument has to be refused before anything is sent.
TEST(ParameterArea, CommandsOnTheWire) {
  // In the CY300 rows a four-digit hex address stands before the data: allowance money 500 goes
  // out as address 2462 and 01F4, high byte first. Arguments wider than their field are either
  // refused, like 0x10000 here, or cut to the low byte, like the dining level 0x1FE sent as FE.
  RunCommandCases({
      {"group AID", 3, [](D& d, OldHandle h) { return d.SetGroupAID(h, "A0000003"); }, {"CY300002508A0000003"}, true},
      {"province AID", 3, [](D& d, OldHandle h) { return d.SetProvinceAID(h, "01"); }, {"CY30000251401"}, true},
      {"enterprise AID", 3, [](D& d, OldHandle h) { return d.SetEnterpriseAID(h, "02"); }, {"CY30000252002"}, true},
      {"area code", 3, [](D& d, OldHandle h) { return d.SetAreaCode(h, "0755"); }, {"CY3000024570755"}, true},
      {"area code of three characters", 3, [](D& d, OldHandle h) { return d.SetAreaCode(h, "075"); }, {}, false},
      {"consume key", 3, [](D& d, OldHandle h) { return d.SetConsumeKey(h, kKey.c_str(), false); },
       {"CY40000" + kKey}, true},
      {"consume key of 31 characters", 3,
       [](D& d, OldHandle h) { return d.SetConsumeKey(h, kKey.substr(1).c_str(), false); }, {}, false},
      {"consume key not hex", 3,
       [](D& d, OldHandle h) { return d.SetConsumeKey(h, std::string(32, 'G').c_str(), false); }, {}, false},
      {"consume key, second form: the key is ignored", 3,
       [](D& d, OldHandle h) { return d.SetConsumeKey(h, "short", true); }, {"CY40100"}, true},
      {"charge key", 3, [](D& d, OldHandle h) { return d.SetChargeKey(h, kKey.c_str(), false); }, {"CY40001" + kKey},
       true},
      {"TAC key, second form", 3, [](D& d, OldHandle h) { return d.SetTACKey(h, nullptr, true); }, {"CY40102"}, true},
      {"factory settings", 3, [](D& d, OldHandle h) { return d.RestoreFactorySetting(h); }, {"CYS000002"}, true},
      {"dining model 0", 3, [](D& d, OldHandle h) { return d.SetDinClockModel(h, 0); }, {"CY30000240900"}, true},
      {"dining model 1", 3, [](D& d, OldHandle h) { return d.SetDinClockModel(h, 1); }, {"CY300002409FF"}, true},
      {"dining model 2", 3, [](D& d, OldHandle h) { return d.SetDinClockModel(h, 2); }, {}, false},
      {"dining d-model", 3, [](D& d, OldHandle h) { return d.SetDinClockdModel(h, 0xA); }, {"CY30000240A0A"}, true},
      {"dining d-model beyond a byte", 3, [](D& d, OldHandle h) { return d.SetDinClockdModel(h, 0x100); }, {},
       false},
      {"dining level, low byte", 3, [](D& d, OldHandle h) { return d.SetDinClockTimes(h, 0x1FE); },
       {"CY30000240BFE"}, true},
      {"dining times and prices", 3, [](D& d, OldHandle h) { return d.SetDinClockInfos(h, "0800"); },
       {"CY3000024130800"}, true},
      {"dining download", 3, [](D& d, OldHandle h) { return d.SetDinInfoDown(h, "1,", "2", "3", "4"); },
       {"CHA1,234"}, true},
      {"allowance money", 3, [](D& d, OldHandle h) { return d.SetAllowanceLimitMoney(h, 500); },
       {"CY30000246201F4"}, true},
      {"allowance money beyond two bytes", 3, [](D& d, OldHandle h) { return d.SetAllowanceLimitMoney(h, 0x10000); },
       {}, false},
      {"allowance times", 3, [](D& d, OldHandle h) { return d.SetAllowanceLimitTimes(h, 3); }, {"CY30000246403"},
       true},
      {"extended periods", 3, [](D& d, OldHandle h) { return d.SetTimePeriodExt(h, "1234"); }, {"C81234"}, true},
      {"extended periods cleared", 3, [](D& d, OldHandle h) { return d.ClearTimePeriodExt(h, "12"); }, {"C8120"},
       true},
      {"extended periods clear text too long", 3,
       [](D& d, OldHandle h) { return d.ClearTimePeriodExt(h, std::string(256, '1').c_str()); }, {}, false},
      {"K31 message, block 5 blank-filled", 3,
       [](D& d, OldHandle h) {
         // The message bytes become the hex text 12AB. The block number follows in hex, two
         // characters wide and filled with a blank, so 5 is sent as " 5" and not "05".
         const uint8_t b[] = {0x12, 0xAB};
         return d.WriteCardMessageK31(h, b, 5);
       },
       {"CT12AB 5"}, true},
      {"K31 message, block 0x1C", 3,
       [](D& d, OldHandle h) {
         // 0x1C already fills the two characters, so no blank appears; the digits are hex, not the
         // decimal 28.
         const uint8_t b[] = {0x12, 0xAB};
         return d.WriteCardMessageK31(h, b, 0x1C);
       },
       {"CT12AB1C"}, true},
      {"K31 message, no block", 3,
       [](D& d, OldHandle h) {
         // Block -1 is accepted and leaves the block field out of the command.
         const uint8_t b[] = {0x12, 0xAB};
         return d.WriteCardMessageK31(h, b, -1);
       },
       {"CT12AB"}, true},
      {"K31 message, block 128", 3,
       [](D& d, OldHandle h) {
         // Unlike -1, an out-of-range block is an error: the call fails and nothing is sent.
         const uint8_t b[] = {0x12, 0xAB};
         return d.WriteCardMessageK31(h, b, 128);
       },
       {}, false},
      {"K31 group list too large", 3, [](D& d, OldHandle h) { return d.WriteCardManyGroupChecksK31(h, "300", 1); },
       {}, false},
  });
}

// A key must not stay readable in the driver's session slot once its command is done.
TEST(ParameterArea, KeysLeaveNoTraceInTheSlot) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  ASSERT_TRUE(link.driver->SetTACKey(link.handle, kKey.c_str(), false));
  const TOldSessionSlot& slot = link.driver->Slot(link.slot());
  EXPECT_EQ(slot.command_length, 0);
  // A length of 0 could still leave the characters in the buffer, so the buffer is searched as
  // well.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.command)).find(kKey), std::string::npos);
}

// The steps share the simulated clock's parameter memory and depend on their order: the time and
// price read near the end expects bytes left by the information block stored before it.
TEST(ParameterArea, ReadsTheAreaBack) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  auto& clock = link.device;
  ASSERT_TRUE(d.SetDinClockModel(link.handle, 1));
  ASSERT_TRUE(d.SetAllowanceLimitMoney(link.handle, 0x1234));
  // The high byte lies at the lower address: 0x12 at 0x2462 and 0x34 at 0x2463.
  EXPECT_EQ(clock.Parameters(0x2462, 2), (Bytes{0x12, 0x34}));
  int32_t value = -1;
  ASSERT_TRUE(d.ReadDinClockkModel(link.handle, &value));
  // Model 1 is stored as FF, and the read hands back that raw byte, 255, not the model number.
  EXPECT_EQ(value, 0xFF);
  ASSERT_TRUE(d.GetAllowanceLimitMoney(link.handle, &value));
  EXPECT_EQ(value, 0x1234);
  ASSERT_TRUE(d.SetAllowanceLimitTimes(link.handle, 9));
  ASSERT_TRUE(d.GetAllowanceLimitTimes(link.handle, &value));
  EXPECT_EQ(value, 9);
  // A read names the address and then the byte count in hex: CY301, 00, address 2464, one byte.
  EXPECT_EQ(Texts(clock).back(), "CY30100246401");

  // Byte i of the block holds i, so a value read back tells the offset it came from.
  Bytes info(34);
  for (size_t i = 0; i < info.size(); ++i) info[i] = static_cast<uint8_t>(i);
  clock.SetParameters(0x2409, info);
  int32_t v[19];
  std::fill(std::begin(v), std::end(v), -1);
  ASSERT_TRUE(d.ReadDinClockInfo(link.handle, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                                 &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18]));
  // The first seven values come from offsets 0 to 6. The other twelve start at offset 10 and take
  // every second byte up to 32; offsets 7 to 9 and the odd ones from 11 on are not handed out.
  EXPECT_EQ(std::vector<int32_t>(std::begin(v), std::end(v)),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}));
  // Hex 22 is 34: the whole block is fetched by one command.
  EXPECT_EQ(Texts(clock).back(), "CY30100240922");

  char text[kOldReadTextSize];
  // 0x2413 is offset 10 of the block stored at 0x2409. Only two bytes are replaced, so the third
  // still holds its offset, 12, and reads as 0C.
  clock.SetParameters(0x2413, Bytes{0x08, 0x00});
  ASSERT_TRUE(d.ReadDinStartEntTimeAndPrice(link.handle, text));
  EXPECT_EQ(std::string(text).substr(0, 6), "08000C") << "the information block set above runs on";
  // 48 hex digits are 24 bytes, from offset 10 to 33, the end of the block.
  EXPECT_EQ(std::strlen(text), 48u);

  clock.SetValue("C8", "PERIODS");
  ASSERT_TRUE(d.ReadTimePeriodExt(link.handle, "", text));
  EXPECT_STREQ(text, "PERIODS");
}

// Group numbers fill the block from its start and unused places stay zero; a list that cannot be
// stored gives no block at all.
TEST(GroupList, NumbersAndRanges) {
  using Block = std::array<uint8_t, old::kGroupBlockSize>;
  struct Case {
    const char* list;
    std::optional<Block> bytes;
  };
  // Both '-' and '_' form a range, and ',' and ';' separate. Blanks and tabs do not: "7 8\t9"
  // keeps just 9. A falling range such as 5-3 adds nothing. 300 exceeds a byte, and 0-16 needs 17
  // places where 0-15 fits with 16.
  const Case cases[] = {
      {"1,3-5", Block{1, 3, 4, 5}},
      {"", Block{}},
      {"7 8\t9", Block{9}},
      {"2_4;9", Block{2, 3, 4, 9}},
      {"5-3,1", Block{1}},
      {"255", Block{255}},
      {"300", std::nullopt},
      {"0-16", std::nullopt},
      {"0-15", Block{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) EXPECT_EQ(old::ParseK31GroupList(c.list), c.bytes) << c.list;
}

TEST(SendComCmd, ExchangesAFrameWithinTheCallersSize) {
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  const uint8_t address[] = {0x00, 0x01};
  const uint8_t data[] = {0x10, 0x20};
  Bytes request = BuildFrame(1, address, 0x0102, data);
  // The next step changes the request in place, so a copy is kept: the device reports the frame it
  // got in the unreversed form.
  const Bytes natural = request;
  ReverseBytes(request);  // as senders put it on the line
  const uint8_t reply_data[] = {0x00, 0x05, 0x06};
  const Bytes reply = BuildFrame(1, address, 0x0102, reply_data);
  link.device.SetFrameReply(reply);

  D& d = *link.driver.get();
  uint8_t out[64];
  // The size goes in as the room in the buffer and comes back as the reply's length, or -1 on
  // failure, so it is set anew before every call.
  int32_t size = sizeof out;
  ASSERT_TRUE(d.SendComCmd(link.handle, request.data(), static_cast<int32_t>(request.size()), out, &size, 1000));
  ASSERT_EQ(size, static_cast<int32_t>(reply.size()));
  EXPECT_EQ(Bytes(out, out + size), reply);
  EXPECT_EQ(link.device.frames(), std::vector<Bytes>{natural});

  // A caller's buffer too small for the reply gets nothing of it.
  uint8_t small[8];
  // A non-zero fill makes the later check meaningful: zeros afterwards show that the driver
  // cleared the buffer.
  std::memset(small, 0x5A, sizeof small);
  size = sizeof small;
  EXPECT_FALSE(d.SendComCmd(link.handle, request.data(), static_cast<int32_t>(request.size()), small, &size, 300));
  EXPECT_EQ(size, -1);
  EXPECT_EQ(Bytes(small, small + sizeof small), Bytes(sizeof small, 0));

  // No reply is a failure.
  link.device.SetFrameReply(std::nullopt);
  size = sizeof out;
  EXPECT_FALSE(d.SendComCmd(link.handle, request.data(), static_cast<int32_t>(request.size()), out, &size, 200));
  EXPECT_EQ(size, -1);
}

}  // namespace
}  // namespace qv::testing
