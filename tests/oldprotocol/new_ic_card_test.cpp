// Cards in the two-sector layout: every result of the writer and the reader, and round trips
// through the simulated card reader.
#include <gtest/gtest.h>

#include <functional>

#include "card_link.h"
#include "oldprotocol/new_ic_card.h"

namespace qv::testing {
namespace {

// The defaults form a valid card, so a test changes just the argument it is about. Most numbers
// differ from one another, which makes two swapped fields visible in the blocks and in the values
// read back.
struct Args {
  int32_t n = 1, a = 2;
  std::string card = "1000", name = "Li Lei", number = "123456";
  int32_t value_a = 0x123456, byte_b = 7;
  std::string start = "240101", end = "251231", key = "A0A1A2A3A4A5";
  int32_t c = 0xBEEF, d = 9, e = 0x1234, f = 0x4321;
  std::string g = "2406301259";
  int32_t h = 0xC, i = 0xABCDE, j = 4, k = 5, l = -2;
  std::string m = "24063023";
  int32_t nibble_n = 3;
};

// Many neighbouring arguments share a type, so the compiler would not notice two that change
// places; the order here must follow the driver's.
int32_t Write(OldQVProtocol& d, OldHandle handle, const Args& x) {
  return d.WriteNewICCard(handle, x.n, x.a, x.card.c_str(), x.name.c_str(), x.number.c_str(), x.value_a, x.byte_b,
                          x.start.c_str(), x.end.c_str(), x.key.c_str(), x.c, x.d, x.e, x.f, x.g.c_str(), x.h, x.i,
                          x.j, x.k, x.l, x.m.c_str(), x.nibble_n);
}

// The -1 and "x" values show whether the reader wrote an output at all. The text arrays include
// the closing zero: 33 for the key is 32 hex digits, the 16 bytes of a block, and one more.
struct Read {
  int32_t result = -1;
  int32_t a = -1, value_a = -1, byte_b = -1, c = -1, d = -1, e = -1, f = -1, h = -1, i = -1, j = -1, k = -1, l = -1,
          n = -1;
  char card[8] = "x", name[9] = "x", number[7] = "x", start[7] = "x", end[7] = "x", key[33] = "x", g[11] = "x",
       m[9] = "x";
};

Read ReadCard(OldQVProtocol& dr, OldHandle handle, int32_t sector) {
  Read r;
  r.result = dr.ReadNewICCard(handle, sector, &r.a, r.card, r.name, r.number, &r.value_a, &r.byte_b, r.start, r.end,
                              r.key, &r.c, &r.d, &r.e, &r.f, r.g, &r.h, &r.i, &r.j, &r.k, &r.l, r.m, &r.n);
  return r;
}

TEST(NewIcCard, RoundTrip) {
  for (int32_t device_class : {1, 2}) {
    SCOPED_TRACE(device_class);
    CardLink card(device_class);
    ASSERT_TRUE(card.link.ready());
    ASSERT_EQ(Write(card.d(), card.h(), Args{}), 0);
    // A sector starts at block sector * 4, so sector 1 gives blocks 4 to 6 and sector 2 gives 8 to
    // 10. The writer alternates between the two sectors instead of finishing one first.
    EXPECT_EQ(card.reader.written_blocks(), (std::vector<int>{4, 8, 5, 9, 6, 10}));
    EXPECT_EQ(Hex(card.block(4)), "A0A1A2A3A4A500000000000000000000");
    // The last byte is the XOR of the 15 before it, here 6A. The byte 39 joins two nibbles,
    // nibble_n = 3 above d = 9.
    EXPECT_EQ(Hex(card.block(5)), "02010207240101251231BEEF391234" "6A");
    // Card 1000 is 0x0003E8, stored lowest byte first with the mark 0x80 set in the third byte: E8
    // 03 80. A card from 8388608 (0x800000) up would need that bit itself, which is why the writer
    // refuses it. The name is filled with blanks to eight characters and leaves no room for an XOR
    // byte.
    EXPECT_EQ(Hex(card.block(6)), "E8038000123456004C69204C65692020");
    EXPECT_EQ(Hex(card.block(8)), "1234564321240630125" "9CABCDE4500" "A6");
    EXPECT_EQ(card.block(9), card.block(8));
    EXPECT_EQ(Hex(card.block(10)), "24063023FFFFFFFEFFFFFFFFFFFFFF" "CF");

    const Read r = ReadCard(card.d(), card.h(), 1);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.a, 2);
    EXPECT_STREQ(r.card, "001000");
    EXPECT_STREQ(r.name, "LiLei");  // every blank dropped
    EXPECT_STREQ(r.number, "123456");
    EXPECT_STREQ(r.start, "240101");
    EXPECT_STREQ(r.end, "251231");
    EXPECT_STREQ(r.key, "A0A1A2A3A4A5");
    EXPECT_STREQ(r.g, "2406301259");
    EXPECT_STREQ(r.m, "24063023");
    EXPECT_EQ((std::vector<int32_t>{r.value_a, r.byte_b, r.c, r.d, r.e, r.f, r.h, r.i, r.j, r.k, r.l, r.n}),
              (std::vector<int32_t>{0x123456, 7, 0xBEEF, 9, 0x1234, 0x4321, 0xC, 0xABCDE, 4, 5, -2, 3}));
  }
}

TEST(NewIcCard, SectorZeroKeepsBlockZero) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  Args x;
  // Sector 0 takes no key, since its first block must not be written; with a key the writer would
  // return 108. The written blocks therefore begin with 8 and leave out 0.
  x.n = 0;
  x.key = "";
  ASSERT_EQ(Write(card.d(), card.h(), x), 0);
  EXPECT_EQ(card.reader.written_blocks(), (std::vector<int>{8, 1, 9, 2, 10}));
  EXPECT_EQ(Hex(card.block(0)).substr(0, 8), "1A2B3C4D");
  // Block S0 of sector 0 is the maker's: its non-zero bytes read as the key text.
  const Read r = ReadCard(card.d(), card.h(), 0);
  ASSERT_EQ(r.result, 0);
  EXPECT_STREQ(r.key, "1A2B3C4D0804");
}

TEST(NewIcCard, WriterResults) {
  struct Case {
    const char* name;
    std::function<void(Args&)> change;
    int32_t result;
  };
  // Each change is applied to valid arguments, so the result belongs to that one error. The last
  // row breaks two and expects 102, which fixes the order of the checks. A key of 34 digits is 17
  // bytes, one more than a block holds.
  const Case cases[] = {
      {"same sectors", [](Args& x) { x.a = x.n; }, 101},
      {"directory sector 16", [](Args& x) { x.n = 16; }, 101},
      {"data sector 0", [](Args& x) { x.a = 0; }, 101},
      {"start year 00", [](Args& x) { x.start = "000101"; }, 102},
      {"start month 13", [](Args& x) { x.start = "241301"; }, 102},
      {"end day 32", [](Args& x) { x.end = "241232"; }, 103},
      {"card not a number", [](Args& x) { x.card = "12a"; }, 104},
      {"card empty", [](Args& x) { x.card = ""; }, 104},
      {"card above 24 bits", [](Args& x) { x.card = "16777216"; }, 3},
      {"card that loses its mark", [](Args& x) { x.card = "8388608"; }, 3},
      {"name of 9", [](Args& x) { x.name = "ABCDEFGHI"; }, 105},
      {"number text of 5", [](Args& x) { x.number = "12345"; }, 106},
      {"key of odd length", [](Args& x) { x.key = "A0A"; }, 107},
      {"key beyond the block", [](Args& x) { x.key = std::string(34, 'A'); }, 107},
      {"key on sector 0", [](Args& x) { x.n = 0; }, 108},
      {"value A", [](Args& x) { x.value_a = 0x1000000; }, 109},
      {"value F", [](Args& x) { x.f = 0x10000; }, 110},
      {"value C", [](Args& x) { x.c = -1; }, 111},
      {"nibble D", [](Args& x) { x.d = 16; }, 112},
      {"value E", [](Args& x) { x.e = 0x10000; }, 113},
      {"byte B", [](Args& x) { x.byte_b = 256; }, 114},
      {"time G minute 60", [](Args& x) { x.g = "2406301260"; }, 115},
      {"nibble H", [](Args& x) { x.h = 16; }, 116},
      {"value I", [](Args& x) { x.i = 0x100000; }, 117},
      {"value J", [](Args& x) { x.j = 5; }, 118},
      {"nibble K", [](Args& x) { x.k = 16; }, 119},
      {"time M hour 24", [](Args& x) { x.m = "24063024"; }, 121},
      {"number text not digits", [](Args& x) { x.number = "12345x"; }, 5},
      {"key not hex", [](Args& x) { x.key = "A0G1"; }, 5},
      {"nibble N", [](Args& x) { x.nibble_n = 16; }, 5},
      {"the earlier check first", [](Args& x) { x.start = "000101", x.k = 16; }, 102},
  };
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Args x;
    c.change(x);
    EXPECT_EQ(Write(card.d(), card.h(), x), c.result);
  }
  // Every argument error is found before anything is sent.
  EXPECT_TRUE(card.commands().empty());
  EXPECT_EQ(Write(card.d(), -1, Args{}), 3);
  // A failed block write ends the writing with the blocks before it on the card.
  card.link.Answer("CT", "ERROR");
  EXPECT_EQ(Write(card.d(), card.h(), Args{}), 2);
  EXPECT_EQ(card.commands().size(), 1u);
}

TEST(NewIcCard, ReaderResults) {
  struct Case {
    const char* name;
    std::function<void(CardLink&)> spoil;
    int32_t sector;
    int32_t result;
  };
  auto set_byte = [](size_t block, size_t at, uint8_t value) {
    return [=](CardLink& c) {
      auto b = c.block(block);
      b[at] = value;
      c.set_block(block, b);
    };
  };
  // Spoils a byte and mends the block's XOR byte after it.
  auto set_byte_checked = [](size_t block, size_t at, uint8_t value) {
    return [=](CardLink& c) {
      auto b = c.block(block);
      b[at] = value;
      uint8_t x = 0;
      for (size_t i = 0; i < 15; ++i) x ^= b[i];
      b[15] = x;
      c.set_block(block, b);
    };
  };
  // Block 6 has no XOR byte, so its rows spoil it with plain set_byte. The bad time is put into
  // blocks 8 and 9 alike, because they are copies of each other. "CS0A" reads block 10.
  const Case cases[] = {
      {"read", [](CardLink&) {}, 1, 0},
      {"no card", [](CardLink& c) { c.reader.Remove(); }, 1, 1},
      {"a data block unreadable", [](CardLink& c) { c.link.Answer("CS0A", "ERROR"); }, 1, 1},
      {"directory sector 16", [](CardLink&) {}, 16, 6},
      {"directory XOR", set_byte(5, 3, 8), 1, 4},
      {"D2 XOR", set_byte(10, 4, 0), 1, 4},
      {"D1 XOR", set_byte(9, 0, 0), 1, 4},
      {"blank directory", [](CardLink& c) { c.set_block(5, {}); }, 1, 7},
      {"sector copies differ", set_byte_checked(5, 2, 3), 1, 8},
      {"card without its mark", set_byte(6, 2, 0x00), 1, 5},
      {"number text not BCD", set_byte(6, 4, 0x1A), 1, 5},
      {"time G not BCD", [&](CardLink& c) { set_byte_checked(8, 5, 0xA0)(c); set_byte_checked(9, 5, 0xA0)(c); }, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardLink card(2);
    ASSERT_TRUE(card.link.ready());
    ASSERT_EQ(Write(card.d(), card.h(), Args{}), 0);
    c.spoil(card);
    const Read r = ReadCard(card.d(), card.h(), c.sector);
    EXPECT_EQ(r.result, c.result);
    // Result 5 is left out because it comes from decoding the fields, when some outputs may
    // already be filled. For the other failures the outputs must be cleared, not left at "x" and
    // -1.
    if (c.result != 0 && c.result != 5) {
      EXPECT_STREQ(r.card, "");
      EXPECT_EQ(r.value_a, 0);
    }
  }
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  EXPECT_EQ(ReadCard(card.d(), -1, 1).result, 3);
}

}  // namespace
}  // namespace qv::testing
