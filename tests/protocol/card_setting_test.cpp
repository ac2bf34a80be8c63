// Card setting commands (group 0x06) and the one-byte settings of every family, through the
// driver's export against the simulated device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "sim/aeproto/card_settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::Fault;
using sim::ae::CardSettingStore;

// Each test drives the real interface against its own simulated device. Store reaches the device's
// memory directly, to plant values that no call here can set or entries the driver would refuse to
// write.
class CardSettings : public ::testing::Test {
 protected:
  IQVProtocol& driver() { return sim_.driver(); }
  template <class F>
  void Store(F&& f) {
    sim_.device().With<CardSettingStore>(std::forward<F>(f));
  }
  SimDriver sim_;
};

// One row per one-byte setting: the read and write operations, the read code, and how each
// departs from the rule (read code, write code = read code + 0x80, reply repeats the value).
struct ByteSettingRow {
  const char* name;
  std::function<int32_t(IQVProtocol&, int32_t*)> read;
  std::function<int32_t(IQVProtocol&, int32_t)> write;
  uint16_t read_code;
  int32_t empty_read;       // result of a read answered without data
  int32_t empty_write;      // result of a write answered without data
  int32_t other_value;      // result of a write answered with another value
  int32_t out_of_range;     // result of writing 300; 0: its low byte 0x2C goes out
  uint16_t write_code = 0;  // 0: the read code + 0x80
};

TEST_F(CardSettings, OneByteSettingsFollowTheirTable) {
  // Reading a row, with the MF card password select as example: read code 0x0603, 9 for an empty
  // read reply, 0 for an empty write reply, 9 when another value comes back, and 9 for writing
  // 300. Two rows share code 0x060A, so both pairs of calls work on the same command. Display
  // contrast names its write code, because it writes with the read code itself.
  const ByteSettingRow rows[] = {
      {"display contrast", [](IQVProtocol& d, int32_t* v) { return d.NewReadDisplayContrast(v); },
       [](IQVProtocol& d, int32_t v) { return d.NewSetDisplayContrast(v); }, 0x0308, 0, 0, 9, 12, 0x0308},
      {"back-light display type", [](IQVProtocol& d, int32_t* v) { return d.ReadBlackLightDisplayType(v); },
       [](IQVProtocol& d, int32_t v) { return d.SetBlackLightDisplayType(v); }, 0x030C, 9, 9, 0, 0},
      {"MF card password select", [](IQVProtocol& d, int32_t* v) { return d.ReadMFCardPasswordSelect(v); },
       [](IQVProtocol& d, int32_t v) { return d.SetMFCardPassWordSelect(v); }, 0x0603, 9, 0, 9, 9},
      {"clock key authentication", [](IQVProtocol& d, int32_t* v) { return d.ReadClockKeyAuth(v); },
       [](IQVProtocol& d, int32_t v) { return d.SetClockKeyAuth(v); }, 0x0604, 9, 9, 9, 0},
      {"real-time card type", [](IQVProtocol& d, int32_t* v) { return d.ReadRealTimeCardType(v); },
       [](IQVProtocol& d, int32_t v) { return d.SetRealTimeCardType(v); }, 0x060A, 9, 9, 9, 0},
      {"consumption card-number mode", [](IQVProtocol& d, int32_t* v) { return d.ReadConsumeCardNoMode(v); },
       [](IQVProtocol& d, int32_t v) { return d.SetConsumeCardNoMode(v); }, 0x060A, 9, 9, 9, 0},
      {"CPU card authentication mode", [](IQVProtocol& d, int32_t* v) { return d.ReadAuthorMode(v); },
       [](IQVProtocol& d, int32_t v) { return d.SetAuthorMode(v); }, 0x060C, 9, 9, 9, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // For example 0x0603 | 0x80 is 0x0683.
    const uint16_t write_code = row.write_code != 0 ? row.write_code : row.read_code | 0x80;
    // The plain round trip comes first: the written 7 goes out as one byte, and the device must
    // hold it for the read that follows.
    ASSERT_EQ(row.write(driver(), 7), 0);
    auto requests = sim_.device().requests();
    EXPECT_EQ(requests.back().command, write_code);
    EXPECT_EQ(requests.back().data, Bytes{0x07});
    int32_t value = -1;
    ASSERT_EQ(row.read(driver(), &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(sim_.device().requests().back().command, row.read_code);

    // The write sends 7 and the planted reply says 8. Some settings compare the two and return 9,
    // others take any value as success.
    sim_.ReplyOnce(write_code, {0x08});
    EXPECT_EQ(row.write(driver(), 7), row.other_value);
    sim_.ReplyOnce(write_code, {});
    EXPECT_EQ(row.write(driver(), 7), row.empty_write);
    sim_.ReplyOnce(row.read_code, {});
    value = -1;
    EXPECT_EQ(row.read(driver(), &value), row.empty_read);
    // The output held -1, so 0 shows that the read clears it, whether an empty reply counts as
    // success or as 9.
    EXPECT_EQ(value, 0);

    // Taken before the call, since a refused value must not reach the device at all.
    const size_t before = sim_.RequestCount();
    const int32_t result = row.write(driver(), 300);
    if (row.out_of_range != 0) {
      EXPECT_EQ(result, row.out_of_range);
      EXPECT_EQ(sim_.RequestCount(), before);
    } else {
      EXPECT_EQ(result, 0);
      // 300 is 0x12C, and its low byte 0x2C goes out without an error.
      EXPECT_EQ(sim_.LastSent(), Bytes{0x2C});
    }
  }
}

TEST_F(CardSettings, SmallSettingsRoundTrip) {
  ASSERT_EQ(driver().SetBlockParam(1, 2, 0x103), 0);
  // 0x103 is cut to its low byte, 0x03, and the read returns 3.
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x01, 0x02, 0x03}));
  int32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(driver().ReadBlockParam(&a, &b, &c), 0);
  EXPECT_EQ((std::array<int32_t, 3>{a, b, c}), (std::array<int32_t, 3>{1, 2, 3}));
  // A failed exchange is returned and leaves the values 0.
  sim_.carrier().Arm(Fault::kBadCheck);
  EXPECT_EQ(driver().ReadBlockParam(&a, &b, &c), 1);
  EXPECT_EQ((std::array<int32_t, 3>{a, b, c}), (std::array<int32_t, 3>{0, 0, 0}));

  ASSERT_EQ(driver().SetCheckCardParam(1, 0, 3, 4), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x01, 0x00, 0x03, 0x04}));
  int32_t v[4] = {9, 9, 9, 9};
  ASSERT_EQ(driver().ReadCheckCardParam(&v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_EQ((std::array<int32_t, 4>{v[0], v[1], v[2], v[3]}), (std::array<int32_t, 4>{1, 0, 3, 4}));

  ASSERT_EQ(driver().SetCardGetValueMode(1, 0), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x01, 0x00}));
  // The set call carries two of the four values the read returns, so the other two are planted in
  // the device.
  Store([](CardSettingStore& s) {
    s.get_value_mode[2] = 5;
    s.get_value_mode[3] = 6;
  });
  ASSERT_EQ(driver().ReadCardGetValueMode(&v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_EQ((std::array<int32_t, 4>{v[0], v[1], v[2], v[3]}), (std::array<int32_t, 4>{1, 0, 5, 6}));

  ASSERT_EQ(driver().NewControlICCard(5, 77, 88), 0);
  // Only the first argument is sent; 77 and 88 do not appear in the request.
  EXPECT_EQ(sim_.LastSent(), Bytes{0x05});

  Store([](CardSettingStore& s) {
    s.setting_0641 = 5;
    // 65536 needs more than 16 bits, so a value cut to two bytes would come back as 0.
    s.value_0641 = 65536;
  });
  int32_t byte_value = 0;
  uint32_t word = 9;
  ASSERT_EQ(driver().Read0641(&byte_value, &word), 0);
  EXPECT_EQ(byte_value, 5);
  EXPECT_EQ(word, 65536u);
}

TEST_F(CardSettings, RawEntries0602) {
  Bytes entry(16);
  // Sixteen different bytes, A0 to AF, so that an entry shifted by one place cannot pass.
  for (size_t i = 0; i < 16; ++i) entry[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_EQ(driver().Set0682(3, entry.data()), 0);
  // One byte longer than the entry: the first byte stays 3, the entry index, and the copy
  // overwrites the rest.
  Bytes sent(entry.size() + 1, 0x03);
  std::copy(entry.begin(), entry.end(), sent.begin() + 1);
  EXPECT_EQ(sim_.LastSent(), sent);

  uint8_t* block = nullptr;
  // The read allocates the block and the caller must release it with free. The pointer is reused
  // below, so the first block is freed before that call.
  ASSERT_EQ(driver().Read0602(3, &block), 0);
  EXPECT_EQ(sim_.LastSent(), Bytes{0x03});
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block, block + 16), entry);
  std::free(block);

  // Exactly 16 reply bytes do not carry an entry: the block is all zero.
  sim_.ReplyOnce(0x0602, Bytes(16, 0x77));
  // The result is still 0, so a caller cannot tell such a reply from an entry of zeros.
  ASSERT_EQ(driver().Read0602(3, &block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block, block + 16), Bytes(16, 0));
  std::free(block);
}

TEST_F(CardSettings, ICCardPasswordReportsTheDeviceStatus) {
  TestSecrets secrets(10);
  const Bytes first = HexBytes(secrets.Hex(12)), second = HexBytes(secrets.Hex(12));
  ASSERT_EQ(driver().WriteDeviceICCardPassWord(1, first.data(), second.data()), 0);
  Bytes sent{0x01};
  sent.insert(sent.end(), first.begin(), first.end());
  sent.insert(sent.end(), second.begin(), second.end());
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print the password bytes when they differ.
  EXPECT_TRUE(sim_.LastSent() == sent) << "password bytes differ";
  Store([](CardSettingStore& s) { s.ic_card_status = 2; });
  // A status other than success is returned as 1000 plus the status, so 2 becomes 1002.
  EXPECT_EQ(driver().WriteDeviceICCardPassWord(1, first.data(), second.data()), 1002);
  sim_.ReplyOnce(0x06C1, {});
  // A reply without a status byte counts as success.
  EXPECT_EQ(driver().WriteDeviceICCardPassWord(1, first.data(), second.data()), 0);
}

// Builds an entry whose code is 16 rising bytes from the seed, so that entries with different
// seeds can be told apart. The text is cut at 16 characters, which leaves no room for an end mark;
// a shorter one is followed by zeros.
AIDEntry MakeAID(int32_t type, int32_t select, int32_t card_type, int32_t param, uint8_t seed, const char* text) {
  AIDEntry e{};
  e.AIDType = type;
  e.Select = select;
  e.CardType = card_type;
  e.ParamIndex = param;
  for (size_t i = 0; i < 16; ++i) e.AIDCode[i] = static_cast<uint8_t>(seed + i);
  std::memcpy(e.AIDString, text, std::min<size_t>(std::strlen(text), 16));
  return e;
}

// The write packs the AID flag byte as AIDType << 6 | Select << 5 | CardType; the read takes
// AIDType = byte >> 5, Select = byte >> 4, CardType = byte & 0x0F, so the flags come back
// changed while everything else round-trips.
TEST_F(CardSettings, AIDEntriesRoundTrip) {
  const AIDEntry full = MakeAID(3, 1, 15, 9, 0x10, "ABCDEFGHIJKLMNOP");
  ASSERT_EQ(driver().SetReaderAIDInfo(0, full, 34), 0);
  const Bytes sent = sim_.LastSent();
  // Index and length take 2 bytes. The length of 34 covers the flag byte, the parameter index, 16
  // code bytes and 16 text bytes. The flag byte is 3 << 6 | 1 << 5 | 15, which is 0xEF.
  ASSERT_EQ(sent.size(), 36u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0x00, 34, 0xEF, 0x09}));

  const AIDEntry plain = MakeAID(1, 0, 2, 4, 0x40, "XY");
  ASSERT_EQ(driver().SetReaderAIDInfo(2, plain, 20), 0);
  // Length 20 leaves 2 bytes for the text after the 18 of flag, index and code, just enough for
  // "XY".
  EXPECT_EQ(sim_.LastSent().size(), 22u);
  EXPECT_EQ(sim_.LastSent()[2], 0x42);

  // The device API writes entries with length 52: the text bytes past the entry's 16 go as 0.
  const AIDEntry long_entry = MakeAID(2, 1, 0, 1, 0x70, "LONGTEXT");
  ASSERT_EQ(driver().SetReaderAIDInfo(5, long_entry, 52), 0);
  const Bytes long_sent = sim_.LastSent();
  ASSERT_EQ(long_sent.size(), 54u);
  // Length 52 leaves 34 text bytes, of which the entry supplies 16. The other 18 start at offset 2
  // + 34 = 36.
  EXPECT_EQ(Bytes(long_sent.begin() + 36, long_sent.end()), Bytes(18, 0));

  AIDEntry table[kAIDEntries];
  // The pattern makes a field that the read leaves untouched visible.
  std::memset(table, 0x55, sizeof table);
  ASSERT_EQ(driver().ReadReaderAIDInfo(table), 0);
  const struct {
    size_t index;
    const AIDEntry* written;
    int32_t length;
  } expected[] = {{0, &full, 34}, {2, &plain, 20}, {5, &long_entry, 52}};
  for (const auto& e : expected) {
    const AIDEntry& got = table[e.index];
    EXPECT_EQ(got.length, e.length) << e.index;
    // Rebuilds the byte that was sent. For the first entry 0xEF gives AIDType 7, Select 14 and
    // CardType 15, where 3, 1 and 15 were written. An entry that was read therefore cannot simply
    // be handed back to the set call, which refuses such values.
    const int32_t flag = e.written->AIDType << 6 | e.written->Select << 5 | e.written->CardType;
    EXPECT_EQ(got.AIDType, flag >> 5) << e.index;
    EXPECT_EQ(got.Select, flag >> 4) << e.index;
    EXPECT_EQ(got.CardType, flag & 0x0F) << e.index;
    EXPECT_EQ(got.ParamIndex, e.written->ParamIndex) << e.index;
    EXPECT_EQ(std::memcmp(got.AIDCode, e.written->AIDCode, 16), 0) << e.index;
    EXPECT_EQ(std::memcmp(got.AIDString, e.written->AIDString, 16), 0) << e.index;
  }
  // Entries that were never written read as length 0 with cleared fields.
  EXPECT_EQ(table[1].length, 0);
  EXPECT_EQ(table[1].AIDType, 0);

  // Length 0 deletes the entry: only the index and the 0 go out.
  ASSERT_EQ(driver().SetReaderAIDInfo(2, plain, 0), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x02, 0x00}));
  ASSERT_EQ(driver().ReadReaderAIDInfo(table), 0);
  EXPECT_EQ(table[2].length, 0);
  // Deleting entry 2 does not move the later ones: entry 5 is still in its place.
  EXPECT_EQ(table[5].length, 52);
}

TEST_F(CardSettings, AIDArgumentsThatDoNotFitAreRefused) {
  const size_t before = sim_.RequestCount();
  const AIDEntry ok = MakeAID(1, 1, 1, 1, 0, "T");
  // 18 is the least length that is not 0: one flag byte, one parameter index and 16 code bytes.
  EXPECT_EQ(driver().SetReaderAIDInfo(0, ok, 17), 12);   // too short for flag, index and code
  EXPECT_EQ(driver().SetReaderAIDInfo(0, ok, 256), 12);  // does not fit the length byte
  EXPECT_EQ(driver().SetReaderAIDInfo(0, ok, -1), 12);
  // The flag byte has two bits for AIDType, one for Select and four for CardType. This line and
  // the next two each go one past the largest value: 4, 2 and 16.
  EXPECT_EQ(driver().SetReaderAIDInfo(0, MakeAID(4, 0, 0, 0, 0, ""), 18), 12);
  EXPECT_EQ(driver().SetReaderAIDInfo(0, MakeAID(0, 2, 0, 0, 0, ""), 18), 12);
  EXPECT_EQ(driver().SetReaderAIDInfo(0, MakeAID(0, 0, 16, 0, 0, ""), 18), 12);
  EXPECT_EQ(sim_.RequestCount(), before);
}

// The flag byte of a device's entry, decoded as the read states it.
TEST_F(CardSettings, AIDFlagByteDecodesByShiftsOfFiveAndFour) {
  const struct {
    // Select keeps the AIDType bits above its own. For 0x9C, binary 1001 1100, the shifts give 4
    // and 9 and the low four bits give 12.
    uint8_t flag;
    int32_t type, select, card_type;
  } cases[] = {
      {0x00, 0, 0, 0}, {0xEF, 7, 14, 15}, {0x42, 2, 4, 2}, {0x20, 1, 2, 0}, {0x10, 0, 1, 0}, {0x9C, 4, 9, 12},
  };
  for (const auto& c : cases) {
    // Length 18, the flag and parameter index 5; the first resize fills in the 16 code bytes, up
    // to 1 + 18 = 19. An empty entry is a single length byte of 0, so seven of them bring the
    // reply to 26 bytes.
    Bytes reply{18, c.flag, 0x05};
    reply.resize(19, 0x11);
    reply.resize(26, 0);  // seven empty entries
    sim_.ReplyOnce(0x0605, reply);
    AIDEntry table[kAIDEntries];
    ASSERT_EQ(driver().ReadReaderAIDInfo(table), 0) << int(c.flag);
    EXPECT_EQ(table[0].AIDType, c.type) << int(c.flag);
    EXPECT_EQ(table[0].Select, c.select) << int(c.flag);
    EXPECT_EQ(table[0].CardType, c.card_type) << int(c.flag);
    EXPECT_EQ(table[0].ParamIndex, 5) << int(c.flag);
  }
}

// A device entry shorter than its own head (0 < L < 18) makes the table reply malformed.
TEST_F(CardSettings, AIDReplyWithAShortEntryIs9) {
  Bytes good{20, 0x42, 0x01};
  good.resize(21, 0x33);
  // The two ends of the range that is refused. Length 0 means no entry, and 18 is the first that
  // holds a whole head.
  for (uint8_t short_length : {uint8_t{1}, uint8_t{17}}) {
    Store([&](CardSettingStore& s) {
      s.aid_entries[0] = good;
      Bytes bad{short_length};
      bad.resize(short_length + 1u, 0x44);
      s.aid_entries[1] = bad;
    });
    AIDEntry table[kAIDEntries];
    std::memset(table, 0x55, sizeof table);
    // Entry 0 is well formed, but one bad entry fails the whole reply, and not even the good one
    // is handed out.
    EXPECT_EQ(driver().ReadReaderAIDInfo(table), 9) << int(short_length);
    EXPECT_EQ(table[0].length, 0);  // left cleared
  }
}

M1FormatEntry MakeM1(int32_t format, int32_t sections) {
  M1FormatEntry e{};
  e.DataFormatType = format;
  e.SectionCount = sections;
  // The loop stops at the 16 sections the record holds, while SectionCount keeps the number asked
  // for. This lets a test claim 17 or -1 sections without writing past the array.
  for (int32_t s = 0; s < sections && s < 16; ++s) {
    e.sections[s] = {s + 1, 0x10 + s, s % 2, 3, 4, 5};
  }
  return e;
}

TEST_F(CardSettings, M1FormatEntriesRoundTrip) {
  const M1FormatEntry two = MakeM1(7, 2);
  ASSERT_EQ(driver().SetM1CardFormatParam(2, two, 1), 0);
  // Index 2, then length 12 = 2 + 2 * 5, format 7 and 2 sections of five bytes. PwdAorB travels as
  // the top bit of the PwdType byte: the second section has type 0x11 and flag 1, hence 0x91.
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x02, 0x0C, 0x07, 0x02, 0x01, 0x10, 0x03, 0x04, 0x05, 0x02, 0x91, 0x03, 0x04,
                                    0x05}));
  M1FormatEntry read;
  std::memset(&read, 0x55, sizeof read);
  ASSERT_EQ(driver().ReadM1CardFormatParam(2, &read), 0);
  EXPECT_EQ(sim_.LastSent(), Bytes{0x02});
  EXPECT_EQ(read.length, 12);
  EXPECT_EQ(read.DataFormatType, 7);
  EXPECT_EQ(read.SectionCount, 2);
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(read.sections[s].BlockIndex, two.sections[s].BlockIndex);
    EXPECT_EQ(read.sections[s].PwdType, two.sections[s].PwdType);
    EXPECT_EQ(read.sections[s].PwdAorB, two.sections[s].PwdAorB);
    EXPECT_EQ(read.sections[s].SectorParam, 5);
  }
  // The record held 0x55 before the call, so a 0 here shows that sections past the count are
  // cleared.
  EXPECT_EQ(read.sections[2].BlockIndex, 0);

  // Sixteen sections fill the record exactly.
  ASSERT_EQ(driver().SetM1CardFormatParam(1, MakeM1(1, 16), 1), 0);
  // Allocated at exactly the size of one record, so a write past the sixteenth section would leave
  // the block, where a memory checker can catch it.
  auto* exact = static_cast<M1FormatEntry*>(std::malloc(sizeof(M1FormatEntry)));
  ASSERT_EQ(driver().ReadM1CardFormatParam(1, exact), 0);
  EXPECT_EQ(exact->SectionCount, 16);
  EXPECT_EQ(exact->sections[15].BlockIndex, 16);
  std::free(exact);

  // The flag clear deletes: index and 0 only; the read then finds no entry.
  ASSERT_EQ(driver().SetM1CardFormatParam(2, two, 0), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x02, 0x00}));
  ASSERT_EQ(driver().ReadM1CardFormatParam(2, &read), 0);
  EXPECT_EQ(read.length, 0);
  EXPECT_EQ(read.SectionCount, 0);
}

TEST_F(CardSettings, M1SectionCountsAreBounded) {
  // The device claims 17 sections: malformed, and the record stays cleared.
  Bytes seventeen(3 + 17 * 5, 0x01);
  // 0x57 is 87 = 2 + 17 * 5, so the length agrees with the bytes that follow. The count of 17 is
  // the one thing wrong with this entry.
  seventeen[0] = 0x57;
  seventeen[1] = 0x09;
  seventeen[2] = 17;
  Store([&](CardSettingStore& s) { s.m1_entries[4] = seventeen; });
  M1FormatEntry read;
  std::memset(&read, 0x55, sizeof read);
  EXPECT_EQ(driver().ReadM1CardFormatParam(4, &read), 9);
  EXPECT_EQ(read.length, 0);
  EXPECT_EQ(read.SectionCount, 0);

  const size_t before = sim_.RequestCount();
  EXPECT_EQ(driver().SetM1CardFormatParam(0, MakeM1(1, 17), 1), 12);
  EXPECT_EQ(driver().SetM1CardFormatParam(0, MakeM1(1, -1), 1), 12);
  M1FormatEntry bad_key = MakeM1(1, 1);
  // The type shares its byte with the key flag, which leaves it seven bits and a largest value of
  // 127.
  bad_key.sections[0].PwdType = 128;
  EXPECT_EQ(driver().SetM1CardFormatParam(0, bad_key, 1), 12);
  // Made valid again, so that the next refusal comes from the flag value 2 alone.
  bad_key.sections[0].PwdType = 1;
  bad_key.sections[0].PwdAorB = 2;
  EXPECT_EQ(driver().SetM1CardFormatParam(0, bad_key, 1), 12);
  // All four refusals came before sending.
  EXPECT_EQ(sim_.RequestCount(), before);
}

}  // namespace
}  // namespace qv::testing
