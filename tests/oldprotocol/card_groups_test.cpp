// Group lists, the clock's station and accepted groups, card groups and the card processing
// style against the simulated card reader.
#include <gtest/gtest.h>

#include "card_link.h"
#include "oldprotocol/ic_card_codec.h"

namespace qv::testing {
namespace {

using Groups = std::vector<uint8_t>;

// Both comma and semicolon separate, both minus and underscore make a range, and the order of the
// text is kept. A backward range is valid but adds nothing, while one number above 255 refuses the
// whole text. The ranges ending at 255 matter because a byte-sized loop counter would wrap there
// and never stop.
TEST(CardGroups, ListParser) {
  struct Case {
    const char* text;
    std::optional<Groups> groups;
  };
  const Case cases[] = {
      {"1,3-5", Groups{1, 3, 4, 5}},
      {"7_9;2", Groups{7, 8, 9, 2}},
      {"5-3", Groups{}},
      {"1 2", Groups{2}},  // a blank drops the digits before it
      {"1,\t2", Groups{1, 2}},
      {"255", Groups{255}},
      {"250-255", Groups{250, 251, 252, 253, 254, 255}},
      {"256", std::nullopt},
      {"1,3-300", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"1,,2", Groups{1, 0, 2}},  // an empty number is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(old::ParseGroupList(c.text), c.groups);
  }
}

// Accepted groups are a set of 256 bits, so their text joins neighbours into ranges. A card's
// groups are a list of sixteen bytes whose unused places repeat the last group, which is why byte
// 15 is 9 and the text still reads 7,9.
TEST(CardGroups, ListText) {
  struct Case {
    Groups groups;
    const char* text;
  };
  const Case cases[] = {{{1, 3, 4, 5}, "1,3-5"}, {{255}, "255"}, {{250, 251, 252, 253, 254, 255}, "250-255"},
                        {{}, ""}, {{0, 1, 2, 200}, "0-2,200"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(old::FormatGroupSet(old::GroupSetOf(c.groups)), c.text);
  }
  EXPECT_EQ(old::FormatCardGroups(old::CardGroupBlock({7, 9})), "7,9");
  const auto block = old::CardGroupBlock({7, 9});
  EXPECT_EQ(block[0], 7);
  EXPECT_EQ(block[15], 9);
}

TEST(CardGroups, AcceptedGroupsOnTheClock) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  ASSERT_TRUE(card.d().WriteGroupByteChecks(card.h(), "1,3-5,255"));
  const auto set = card.reader.group_set();
  // Group n is bit n % 8 of byte n / 8: groups 1, 3, 4 and 5 give 2 + 8 + 16 + 32 = 0x3A in byte
  // 0, and 255 is the top bit of byte 31.
  EXPECT_EQ(set[0], 0x3A);
  EXPECT_EQ(set[31], 0x80);
  // Each half goes last byte first.
  EXPECT_EQ(card.commands(), (std::vector<std::string>{"CIB0" + std::string(30, '0') + "3A",
                                                       "CIB180" + std::string(30, '0')}));
  char text[old::kGroupListTextSize];
  ASSERT_TRUE(card.d().ReadGroupByteChecks(card.h(), text));
  EXPECT_STREQ(text, "1,3-5,255");

  // A number above 255 sends nothing.
  const size_t sent = card.commands().size();
  EXPECT_FALSE(card.d().WriteGroupByteChecks(card.h(), "300"));
  EXPECT_EQ(card.commands().size(), sent);
  // No text clears every group.
  ASSERT_TRUE(card.d().WriteGroupByteChecks(card.h(), ""));
  ASSERT_TRUE(card.d().ReadGroupByteChecks(card.h(), text));
  EXPECT_STREQ(text, "");

  // 16 is the highest station taken, and it goes out as two hex digits, 10.
  EXPECT_FALSE(card.d().WriteGroupByteStation(card.h(), 17));
  ASSERT_TRUE(card.d().WriteGroupByteStation(card.h(), 16));
  EXPECT_EQ(card.commands().back(), "CIA10");
  int32_t station = 0;
  ASSERT_TRUE(card.d().ReadGroupByteStation(card.h(), &station));
  EXPECT_EQ(station, 16);
}

TEST(CardGroups, ClockWithoutGroups) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  int32_t station = 5;
  // "NSPT": the feature is known unsupported, and the group reads ask nothing more.
  EXPECT_FALSE(card.d().ReadGroupByteStation(card.h(), &station));
  // The failed read still overwrites the caller's 5 with 0, unlike the text read below, which
  // leaves its buffer alone.
  EXPECT_EQ(station, 0);
  EXPECT_EQ(card.d().IsCommandSupported(card.h(), 27), 0);
  char text[old::kGroupListTextSize] = "kept";
  EXPECT_FALSE(card.d().ReadGroupByteChecks(card.h(), text));
  EXPECT_FALSE(card.d().ReadGroupByteStation(card.h(), &station));
  EXPECT_STREQ(text, "kept");
  // Three reads but one command: the later two are answered from what the first one learned about
  // the clock.
  EXPECT_EQ(card.commands(), (std::vector<std::string>{"CIA"}));
}

TEST(CardGroups, CardGroupsAndStyle) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  ASSERT_TRUE(card.d().WriteCardManyGroupChecks(card.h(), "7,9", 5));
  EXPECT_EQ(card.block(5), (sim::ascii::IcCard::Block{7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
  char text[old::kCardGroupTextSize];
  ASSERT_TRUE(card.d().ReadCardManyGroupChecks(card.h(), text, 0, 5));
  EXPECT_STREQ(text, "7,9");
  // Twenty-one groups for sixteen places: the write succeeds and 16 to 20 are dropped, so success
  // does not mean that the whole list was stored.
  ASSERT_TRUE(card.d().WriteCardManyGroupChecks(card.h(), "0-20", 6));
  ASSERT_TRUE(card.d().ReadCardManyGroupChecks(card.h(), text, 0, 6));
  EXPECT_STREQ(text, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  EXPECT_FALSE(card.d().WriteCardManyGroupChecks(card.h(), "7,300", 6));
  EXPECT_FALSE(card.d().WriteCardManyGroupChecks(card.h(), "7", -1));

  ASSERT_TRUE(card.d().SetProcessCardStyle(card.h(), "0102"));
  // Each two-digit half must fit one hex digit, and the second half is sent first: 01 and 02 go
  // out as 21. That is why 0110 is refused below, its half 10 needing two digits.
  EXPECT_EQ(card.commands().back(), "CNCP21");
  char style[5];
  ASSERT_TRUE(card.d().ReadProcessCardStyle(card.h(), style));
  EXPECT_STREQ(style, "0102");
  const size_t sent = card.commands().size();
  for (const char* bad : {"010", "0110", "01G2", ""}) EXPECT_FALSE(card.d().SetProcessCardStyle(card.h(), bad)) << bad;
  EXPECT_EQ(card.commands().size(), sent);
  // A scripted answer of three characters in place of the two digits must fail the read.
  card.link.Answer("CNCP", "1FF");
  EXPECT_FALSE(card.d().ReadProcessCardStyle(card.h(), style));
}

}  // namespace
}  // namespace qv::testing
