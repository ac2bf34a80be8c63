// Card records of one sector (types 0 to 5): the codec by literal block texts, and round trips
// through the simulated card reader.
#include <gtest/gtest.h>

#include <cstring>

#include "card_link.h"
#include "oldprotocol/card_info.h"

namespace qv::testing {
namespace {

struct RoundTrip {
  int32_t type;
  const char* text;
};
const RoundTrip kRecords[] = {
    {0, "12345,ZhangSanAB,70000,5,6,7,0102030405,4000,123456"},
    {1, "00042,Li Si,300000,A1B2C3,5000,200000,7,12,31"},
    {1, ",Li Si,300000,A1B2C3,5000,200000,7,12,31"},
    {2, "00100,AB,513,1027"},
    {3, "AB123,Wang"},
    {3, ",Wang"},
    {4, "00042,Li Si,3000,A1B2C3,5000,20000,7,12,31"},
    {5, "77,Zhao,100000,12AB,300,400000,3,200,4,100,5000,9,0003"},
};

TEST(CardInfo, BlocksOfRecords) {
  struct Case {
    int32_t type;
    const char* text;
    const char* a;  // "" for types that leave block A alone
    const char* b;
  };
  const Case cases[] = {
      {2, "100,AB,1,2", "", "640060" "0200" "0100" "00" "A1A2808080808080"},
      {3, "AB123,Wang", "", "2381424100000023" "57616E6720202020"},
      {4, "1,N,1,12,2,3,4,5,6", "0100" "FEFF" "0200" "12FFFF" "0300" "04" "05" "06" "00" "FB",
       "010080" "0000000000" "4E20202020202020"},
      // An empty text field fills its six digits with F: block A keeps its 32 digits.
      {1, ",,7,,9,4,6,2,2", "070000" "0900" "FFFFFF" "040000" "06" "02" "02" "00" "F3",
       "000000" "0000000000" "2020202020202020"},
      {5, "1,N,1,,2,3,4,5,6,7,8,9,0003", "010000" "030000" "0200" "0800" "46" "05" "07" "0000" "4C",
       "010090" "09" "FFFF" "9000" "4E20202020202020"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto blocks = old::EncodeCardInfo(c.type, c.text);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->a, c.a);
    EXPECT_EQ(blocks->b, c.b);
    EXPECT_TRUE(old::DecodeCardInfo(c.type, blocks->a, blocks->b));
  }
}

TEST(CardInfo, CodecRoundTrips) {
  for (const RoundTrip& r : kRecords) {
    SCOPED_TRACE(r.text);
    const auto blocks = old::EncodeCardInfo(r.type, r.text);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(old::DecodeCardInfo(r.type, blocks->a, blocks->b), r.text);
  }
}

TEST(CardInfo, ReadingQuirks) {
  const std::string zeros(32, '0');
  // Without its marker digit the number is empty (type 1) or 0 (type 5).
  EXPECT_EQ(old::DecodeCardInfo(1, zeros, "010070" + zeros.substr(6)), ",,0,000000,0,0,0,0,0");
  EXPECT_EQ(old::DecodeCardInfo(5, zeros, "010080" + zeros.substr(6)), "0,,0,0000,0,0,0,0,0,0,0,0,");
  // Zero pairs of a name are left out.
  EXPECT_EQ(old::DecodeCardInfo(3, "", "0000000000000000" "4100420000000000"), ",AB");
  EXPECT_EQ(old::DecodeCardInfo(6, zeros, zeros), "");
  // What cannot be read fails: a block that is not hex, or decimal fields holding hex letters.
  std::string not_hex = zeros;
  not_hex[0] = 'G';
  EXPECT_FALSE(old::DecodeCardInfo(0, zeros, not_hex));
  EXPECT_FALSE(old::DecodeCardInfo(4, zeros.substr(0, 24) + "0A00" + zeros.substr(28), zeros));
}

TEST(CardInfo, RefusedTexts) {
  const std::pair<int32_t, const char*> cases[] = {
      {6, "1,2"},
      {-1, "1,2"},
      {2, "100,AB,1"},                                    // a field missing
      {2, "1048576,AB,1,2"},                              // above the marked number's 20 bits
      {3, "AB12345678901,N"},                             // does not fit the card field
      {3, "A1B,N"},                                       // a letter after a digit
      {4, "1,N,65536,12,2,3,4,5,6"},                      // value A in 16 bits
      {4, "1,N,1,1234567,2,3,4,5,6"},                     // the text holds three bytes
      {1, "1,N,1,12,2,3,4,100,6"},                        // two decimal digits
      {0, "1,ABCDEFGHIJK,1,2,3,4,0102030405,5,6"},        // eleven name characters
      {0, "1,N,1,2,3,4,01020304,5,6"},                    // a ten-digit text
      {5, "1,N,1,,2,3,16,5,6,7,8,9,0003"},                // one hex digit
      {5, "1,N,1,,2,3,4,5,6,7,8,9,16"},                   // a day beyond the mask
      {5, "x,N,1,,2,3,4,5,6,7,8,9,"},                     // not a number
  };
  for (const auto& [type, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(old::EncodeCardInfo(type, text));
  }
}

// The record reads its blocks as block texts, which come back as written from the readers that
// report blocks reversed (classes 2 and 3); a class-1 reader's block text is the block backwards.
TEST(CardInfo, RoundTripsThroughTheReader) {
  for (int32_t device_class : {2, 3}) {
    SCOPED_TRACE(device_class);
    for (const RoundTrip& r : kRecords) {
      SCOPED_TRACE(r.text);
      CardLink card(device_class);
      ASSERT_TRUE(card.link.ready());
      ASSERT_TRUE(card.d().WriteICCardInfo(card.h(), r.type, r.text, 2));
      const std::vector<int> expected = r.type == 5   ? std::vector<int>{8, 9, 10}
                                        : r.type == 2 || r.type == 3 ? std::vector<int>{10}
                                                                     : std::vector<int>{9, 10};
      EXPECT_EQ(card.reader.written_blocks(), expected);
      char out[old::kCardInfoTextSize];
      ASSERT_TRUE(card.d().ReadICCardInfo(card.h(), r.type, out, 2));
      EXPECT_STREQ(out, r.text);
    }
  }
}

TEST(CardInfo, SectorZeroAndFailures) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  // Type 5 keeps its copy of block A in the sector's first block, but never in block 0.
  ASSERT_TRUE(card.d().WriteICCardInfo(card.h(), 5, kRecords[7].text, 0));
  EXPECT_EQ(card.reader.written_blocks(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Hex(card.block(0)).substr(0, 8), "1A2B3C4D");
  EXPECT_FALSE(card.d().WriteICCardInfo(card.h(), 6, "1,2", 1));
  EXPECT_EQ(card.reader.written_blocks().size(), 2u);

  char out[old::kCardInfoTextSize] = "unchanged";
  ASSERT_TRUE(card.d().ReadICCardInfo(card.h(), 6, out, 1));
  EXPECT_STREQ(out, "");
  std::strcpy(out, "unchanged");
  card.reader.Remove();
  EXPECT_FALSE(card.d().ReadICCardInfo(card.h(), 0, out, 1));
  EXPECT_STREQ(out, "unchanged");
}

}  // namespace
}  // namespace qv::testing
