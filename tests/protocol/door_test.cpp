// Door and access commands against the simulated device's door settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_driver.h"
#include "sim/aeproto/door.h"

namespace qv::testing {
namespace {

class Doors : public DriverOnSimDevice {};

// Text is read as character pairs: a pair is two decimal digits or FF in either case, and the
// first three pairs become the three password bytes. So "1234FF99" sends 12 34 FF and drops the
// 99, while "12a456" and "12FE56" fail although they are valid hex. Text with fewer than three
// pairs or a null pointer gives 9 as well.
TEST_P(Doors, PasswordPairsAreDecimalOrFF) {
  struct Case {
    const char* text;
    int32_t result;
    Bytes sent;  // door, value, then the password pairs
  };
  const Case cases[] = {
      {"123456", 0, {2, 1, 0x12, 0x34, 0x56}},
      {"ffFF09", 0, {2, 1, 0xFF, 0xFF, 0x09}},
      {"1234FF99", 0, {2, 1, 0x12, 0x34, 0xFF}},
      {"12a456", 9, {}},
      {"12FE56", 9, {}},
      {"1234", 9, {}},
      {"12 456", 9, {}},
  };
  for (const auto& c : cases) {
    // Without this, requests from earlier accepted cases would still count when a rejected case
    // expects zero.
    device_.ClearRequests();
    char text[16] = {};
    std::strncpy(text, c.text, sizeof text - 1);
    EXPECT_EQ(driver_->SetDoorPassword(2, 1, text), c.result) << c.text;
    EXPECT_EQ(std::string(text), c.text);  // the caller's text is only read
    if (c.result == 0) {
      EXPECT_EQ(LastSent(), c.sent) << c.text;
    } else {
      EXPECT_EQ(RequestCount(), 0u) << c.text;
    }
  }
  EXPECT_EQ(driver_->SetDoorPassword(2, 1, nullptr), 9);

  ASSERT_EQ(driver_->SetDoorPassword(3, 1, "9876FF"), 0);
  // The 'x' fill shows what the read writes: zeros at both index 6 and index 1023 mean it reaches
  // the end of the caller's 1024 bytes.
  std::vector<char> text(1024, 'x');
  int32_t value = -1;
  ASSERT_EQ(driver_->ReadDoorPassword(3, &value, text.data()), 0);
  EXPECT_EQ(LastSent(), (Bytes{3}));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(std::string(text.data()), "9876FF");
  EXPECT_EQ(text[6], 0);
  EXPECT_EQ(text[1023], 0);
  // Reading does not apply the decimal-or-FF rule: bytes AB CD EF come back as upper-case hex
  // text.
  ReplyOnce(0x020F, {3, 0, 0xAB, 0xCD, 0xEF});
  ASSERT_EQ(driver_->ReadDoorPassword(3, &value, text.data()), 0);
  EXPECT_EQ(std::string(text.data()), "ABCDEF");
}

TEST_P(Doors, SettingsRoundTripPerDoorAndDeviceWide) {
  ASSERT_EQ(driver_->SetDoorTimeParam(1, 7), 0);
  ASSERT_EQ(driver_->SetDoorTimeParam(2, 0x109), 0);  // cut to its low byte
  EXPECT_EQ(LastSent(), (Bytes{2, 0x09}));
  ASSERT_EQ(driver_->SetDoorControlParam(2, 1, 2, 3, 4), 0);
  ASSERT_EQ(driver_->SetDoorReaderEnterType(2, 6), 0);
  ASSERT_EQ(driver_->SetDoorOpenKind(3), 0);
  ASSERT_EQ(driver_->SetCardCountOfOpenDoor(4), 0);
  ASSERT_EQ(driver_->SetCardFormatDirectory(5), 0);

  int32_t v = -1, a = -1, b = -1, c = -1, d = -1;
  // Door 2 was written after door 1, so getting 7 here shows that the doors keep separate values.
  ASSERT_EQ(driver_->ReadDoorTimeParam(1, &v), 0);
  EXPECT_EQ(v, 7);
  ASSERT_EQ(driver_->ReadDoorTimeParam(2, &v), 0);
  EXPECT_EQ(v, 9);
  ASSERT_EQ(driver_->ReadDoorControlParam(2, &a, &b, &c, &d), 0);
  EXPECT_EQ((std::vector<int32_t>{a, b, c, d}), (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_EQ(driver_->ReadDoorReaderEnterType(2, &v), 0);
  EXPECT_EQ(v, 6);
  ASSERT_EQ(driver_->ReadDoorOpenKind(&v), 0);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(driver_->ReadCardCountOfOpenDoor(&v), 0);
  EXPECT_EQ(v, 4);
  ASSERT_EQ(driver_->ReadCardFormatDirectory(&v), 0);
  EXPECT_EQ(v, 5);

  // Every read and write needs data in the reply.
  struct Case {
    uint16_t command;
    int32_t (*call)(IQVProtocol&);
  };
  // The result alone is checked, so the out variables may start uninitialised. The lambdas capture
  // nothing, which lets them convert to the plain function pointer in Case.
  const Case empty_cases[] = {
      {0x0211, [](IQVProtocol& p) { int32_t x; return p.ReadDoorTimeParam(1, &x); }},
      {0x0291, [](IQVProtocol& p) { return p.SetDoorTimeParam(1, 1); }},
      {0x0210, [](IQVProtocol& p) { int32_t x; return p.ReadDoorOpenKind(&x); }},
      {0x029D, [](IQVProtocol& p) { return p.SetCardFormatDirectory(1); }},
      {0x02C2, [](IQVProtocol& p) { return p.RealControlDoor(1); }},
      {0x02C3, [](IQVProtocol& p) { int32_t x; return p.RealReadDoorState(&x); }},
  };
  for (const auto& e : empty_cases) {
    ReplyOnce(e.command, {});
    EXPECT_EQ(e.call(*driver_.get()), 9) << std::hex << e.command;
  }
}

TEST_P(Doors, LinkageEntriesCarryTheFlagsInPlace) {
  const DoorLinkageEntry entries[2] = {{5, 1, 1}, {2, 0, 1}};
  ASSERT_EQ(driver_->SetDoorLinkageParam(1, 9, 2, entries), 0);
  // Each entry packs into one byte: {5, 1, 1} gives 0x80 + 0x40 + 5 = 0xC5, and {2, 0, 1} gives
  // 0x80 + 2 = 0x82.
  EXPECT_EQ(LastSent(), (Bytes{1, 9, 2, 0xC5, 0x82}));
  std::vector<DoorLinkageEntry> table(8, DoorLinkageEntry{-1, -1, -1});
  int32_t value = -1, count = -1;
  ASSERT_EQ(driver_->ReadDoorLinkageParam(1, &value, &count, table.data()), 0);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(+table[0].output, 5);
  // Flags come back as their bit masks, 64 and 128, not as the 1 that was passed in.
  EXPECT_EQ(+table[0].flag6, 64);
  EXPECT_EQ(+table[0].flag7, 128);
  EXPECT_EQ(+table[1].flag6, 0);
  EXPECT_EQ(+table[2].output, 0);  // cleared

  // The table holds 8 entries, so a count of 9 or a negative one gives 12.
  std::vector<DoorLinkageEntry> nine(9);
  EXPECT_EQ(driver_->SetDoorLinkageParam(1, 9, 9, nine.data()), 12);
  EXPECT_EQ(driver_->SetDoorLinkageParam(1, 9, -1, nine.data()), 12);

  // A reply announcing 200 entries fills the 8-entry table and no more.
  Bytes many{1, 9, 200};
  many.resize(3 + 200, 0xC7);
  ReplyOnce(0x0215, many);
  ASSERT_EQ(driver_->ReadDoorLinkageParam(1, &value, &count, table.data()), 0);
  // The count is the number of entries stored, not the 200 announced. Each 0xC7 is 128 + 64 + 7,
  // hence output 7 in the last slot.
  EXPECT_EQ(count, 8);
  EXPECT_EQ(+table[7].output, 7);
}

TEST_P(Doors, MultiCardTableTravelsAsNumbers) {
  // Ten slots of 16 characters, one decimal card number in each.
  char cards[10 * 16] = {};
  std::strcpy(cards, "4294967295");
  std::strcpy(cards + 16, "123");
  // Text that is not wholly digits is sent as 0 and reads back as "0".
  std::strcpy(cards + 32, "12x");
  std::memcpy(cards + 48, "1234567890123456", 16);  // a full slot without its NUL
  std::strcpy(cards + 64, "4294967297");           // the low 32 bits are sent
  ASSERT_EQ(driver_->SetCardArrayOfOpenDoor(1, 2, cards), 0);
  const Bytes sent = LastSent();
  // Two leading bytes plus 160: the ten numbers take 4 bytes each, most significant first, up to
  // offset 42, and the remaining 120 bytes are zero.
  ASSERT_EQ(sent.size(), 162u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 22),
            (Bytes{1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 123, 0, 0, 0, 0, 0x3C, 0x8A, 0xBA, 0xC0, 0, 0, 0, 1}));
  EXPECT_EQ(Bytes(sent.begin() + 42, sent.end()), Bytes(120, 0));

  std::vector<char> back(160, 'x');
  int32_t value = -1;
  ASSERT_EQ(driver_->ReadCardArrayOfOpenDoor(1, &value, back.data()), 0);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(std::string(back.data()), "4294967295");
  EXPECT_EQ(std::string(back.data() + 16), "123");
  EXPECT_EQ(std::string(back.data() + 32), "0");
  // 1234567890123456 keeps only its low 32 bits, 0x3C8ABAC0, which is 1015724736. Likewise
  // 4294967297 is 2^32 + 1 and returns as 1.
  EXPECT_EQ(std::string(back.data() + 48), "1015724736");
  EXPECT_EQ(std::string(back.data() + 64), "1");
}

TEST_P(Doors, DoorControlAndState) {
  ASSERT_EQ(driver_->RealControlDoor(1), 0);
  EXPECT_EQ(LastSent(), (Bytes{1}));
  int32_t state = -1;
  ASSERT_EQ(driver_->RealReadDoorState(&state), 0);
  EXPECT_EQ(state, 2);
  ASSERT_EQ(driver_->RealControlDoor(2), 0);
  ASSERT_EQ(driver_->RealReadDoorState(&state), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(With<sim::ae::DoorState>([](sim::ae::DoorState& s) { return s.actions; }),
            (std::vector<uint8_t>{1, 2}));
  // The state is four bytes, most significant first. With the top bit set the int32_t is negative,
  // so the comparison is made unsigned.
  ReplyOnce(0x02C3, {0x80, 0, 0, 1});
  ASSERT_EQ(driver_->RealReadDoorState(&state), 0);
  EXPECT_EQ(static_cast<uint32_t>(state), 0x80000001u);
}

// Only the UDP link is instantiated, so each test here runs once.
INSTANTIATE_TEST_SUITE_P(Links, Doors, ::testing::Values(Link::kUdp), LinkName);

}  // namespace
}  // namespace qv::testing
