/*
 * Checks how card numbers are packed into eight-byte fields and sixteen-byte name entries, and how
 * they are read back from those and from stored records. The round trips encode a card, compare
 * the bytes and decode the same field, so a change to one side alone shows up. Fields lie low byte
 * first, while the hex texts start with byte 7, the one that holds the K68 lengths and the EF
 * mark. Input that does not fit must give no field at all, not a shortened card.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "oldprotocol/card_codec.h"

namespace qv::old {
namespace {

// In the K68 row AB56789 with B 3, byte 7 is 25 for two letters and five digits. The letters
// follow as 41 42, and as five digits leave half a byte free, B fills it: 35 67 89. Four digits
// leave none, so for 1234 B takes a whole byte, 07 before 12 34. K09 puts an 8 above its 20-bit
// number: 1048575 becomes 8FFFFF.
TEST(CardCodec, RoundTrips) {
  struct Case {
    std::string card;
    std::optional<std::string> prefix;
    CardExtras extras;
    int format;
    std::string hex;  // byte 7 first
    // Can differ from the card given: the prefixed form pads to ten digits, and K09 to at least
    // five.
    std::string decoded;
    std::string decoded_prefix;
    uint32_t decoded_b;
  } cases[] = {
      {"56789", std::nullopt, {}, kCardPrefixed, "EFFFFF0000056789", "0000056789", "", 0},
      {"56789", "12", {}, kCardPrefixed, "EFFF120000056789", "0000056789", "12", 0},
      {"56789", "1234", {}, kCardPrefixed, "EF12340000056789", "0000056789", "1234", 0},
      {"5", std::nullopt, {}, kCardK09, "0000000000800005", "00005", "", 0},
      {"1048575", std::nullopt, {}, kCardK09, "00000000008FFFFF", "1048575", "", 0},
      {"AB56789", std::nullopt, {0, 3}, kCardK68, "2500004142356789", "AB56789", "", 3},
      {"1234", std::nullopt, {0, 7}, kCardK68, "0400000000071234", "1234", "", 7},
      {"12345678901234", std::nullopt, {}, kCardK68, "0E12345678901234", "12345678901234", "", 0},
      {"F123456789ABCDEF", std::nullopt, {}, kCardPlain, "F123456789ABCDEF", "F123456789ABCDEF", "", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.card + " format " + std::to_string(c.format));
    const auto field = EncodeListCard(c.card, c.prefix, c.extras, c.format);
    ASSERT_TRUE(field);
    EXPECT_EQ(CardFieldHex(*field), c.hex);
    const auto d = DecodeListCard(*field);
    EXPECT_EQ(d.card, c.decoded);
    EXPECT_EQ(d.prefix, c.decoded_prefix);
    EXPECT_EQ(d.b, c.decoded_b);
    EXPECT_EQ(d.format, c.format);
  }
}

TEST(CardCodec, K56KeepsExtraValues) {
  const auto f = EncodeListCard(" 123 ", std::nullopt, {0x1234, 0xBEEF}, kCardK56);
  ASSERT_TRUE(f);
  // 123 is 0x7B, and the 6 above its 20 bits marks K56. B lies in bytes 3 and 4 and A in bytes 5
  // and 6, low byte first; the blanks around the card are dropped.
  EXPECT_EQ(*f, (CardField{0x7B, 0x00, 0x60, 0xEF, 0xBE, 0x34, 0x12, 0x00}));
  const auto d = DecodeListCard(*f);
  EXPECT_EQ(d.card, "00123");
  EXPECT_EQ(d.format, kCardK56);
  EXPECT_EQ(d.a, 0x1234u);
  EXPECT_EQ(d.b, 0xBEEFu);
}

TEST(CardCodec, FailedEncodingsAreNotFields) {
  struct Case {
    std::string card;
    CardExtras extras;
    int format;
  } cases[] = {
      {"1048576", {}, kCardK09},               // above 20 bits
      {"12a", {}, kCardK09},                   // not decimal
      {"5", {0x10000, 0}, kCardK56},           // extra value too wide
      {"12345678901", {}, kCardPrefixed},      // would be cut to 10 characters
      {"0123456789ABCDEF0", {}, kCardPlain},   // longer than the field
      {"XYZ", {}, kCardPlain},                 // not hex
      {"ABCDEFG12", {}, kCardK68},             // prefix and digits need 8 bytes
      {"12", {0, 16}, kCardK68},               // padding nibble too wide
      {"ABCDEF12", {0, 1}, kCardK68},          // no byte left for B
      {"5", {}, 42},                           // unknown format
  };
  for (const auto& c : cases)
    EXPECT_FALSE(EncodeListCard(c.card, std::nullopt, c.extras, c.format)) << c.card << " " << c.format;
  // The length byte, six letters and one byte of digits fill the field exactly, which works only
  // because B is 0.
  EXPECT_TRUE(EncodeListCard("ABCDEF12", std::nullopt, {}, kCardK68));
}

TEST(CardCodec, EmptyAndPlacedBytes) {
  EXPECT_EQ(DecodeListCard(CardField{}).card, "");
  EXPECT_EQ(DecodeListCard(CardField{0, 0, 0, 0, 0, 0, 0, 0x55}).card, "");
  // The last two extras place 0xAA in byte 4, above the three bytes K09 uses, so the card still
  // reads back.
  const auto f = EncodeListCard("7", std::nullopt, {0, 0, 4, 0xAA}, kCardK09);
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)[4], 0xAA);
  EXPECT_EQ(DecodeListCard(*f, 4).byte_value, 0xAA);
  EXPECT_EQ(DecodeListCard(*f).card, "00007");
  EXPECT_EQ(*EncodeListCard("", std::nullopt, {}, kCardK68), CardField{});
  EXPECT_EQ(DecodeListCard(CardField{1, 2, 3, 4, 5, 6, 7, 0x80}).card, "8007060504030201");
}

}  // namespace
}  // namespace qv::old

namespace qv::old {
namespace {

TEST(CardCodec, RecordCardDecoders) {
  const Bytes rec = {0x21, 0x43, 0xA5, 0x77, 0x10, 0x00, 0x34, 0x12, 0, 0, 0, 0, 0xB0, 0};
  const auto s = DecodeShortRecord(rec);
  // The low digit of byte 2 (0xA5) is bits 16 to 19 of the card. Its high digit A goes into the
  // word, between the B of byte 12 and the 77 of byte 3.
  EXPECT_EQ(s.card, std::to_string(5 * 65536 + 0x4321));
  EXPECT_EQ(s.value1, 0x1234u);
  EXPECT_EQ(s.value2, 0x10u);
  EXPECT_EQ(s.word, 0xBA77);
  const Bytes bcd = {0x21, 0x43, 0x65, 0x87, 0x09, 0, 0x02, 0x01};
  EXPECT_EQ(DecodeBcdCard(bcd).card, "0987654321");
  EXPECT_EQ(DecodeBcdCard(bcd).value1, 0x0102u);
  // A short record reads as zeros past its end.
  EXPECT_EQ(DecodeShortRecord(Bytes{0x05}).card, "00005");
  EXPECT_EQ(DecodeBcdCard(Bytes{}).card, "0000000000");
}

}  // namespace
}  // namespace qv::old

namespace qv::old {
namespace {

TEST(CardCodec, NameFields) {
  // One ASCII character before a GBK character: a blank keeps the GBK pair aligned.
  const std::string name = "A\xD5\xC5";
  const auto e = EncodeListCardName("123", name, {}, kCardK56);
  ASSERT_TRUE(e);
  // Name bytes start at byte 8 and are stored with 0x60 added, modulo 256; the padding blank 0x20
  // therefore shows as 0x80 in byte 12.
  EXPECT_EQ((*e)[8], uint8_t('A' + 0x60));
  EXPECT_EQ((*e)[9], uint8_t(' ' + 0x60));
  EXPECT_EQ((*e)[10], uint8_t(0xD5 + 0x60));
  EXPECT_EQ((*e)[12], 0x80);
  const auto d = DecodeListCardName(*e, 10);
  EXPECT_EQ(d.card.card, "00123");
  EXPECT_EQ(d.name, "A \xD5\xC5");
  EXPECT_EQ(d.card.byte_value, uint8_t(0xD5 + 0x60));

  const auto plain = EncodeListCardName("56789", "Jo", {}, kCardK09);
  ASSERT_TRUE(plain);
  // K09 entries keep the name unshifted, so the padding is a plain blank.
  EXPECT_EQ((*plain)[15], ' ');
  EXPECT_EQ(DecodeListCardName(*plain).name, "Jo");
  EXPECT_FALSE(EncodeListCardName("1048576", "Jo", {}, kCardK09));

  CardNameEntry empty_pairs{};
  // Marks the entry as K56; without it the name bytes would not be shifted back.
  empty_pairs[2] = 0x60;
  empty_pairs[0] = 1;
  empty_pairs[8] = '7';
  empty_pairs[9] = 'Z';
  empty_pairs[10] = 'A' + 0x60;
  empty_pairs[11] = 'B' + 0x60;
  // The stored pair 7Z reads as two blanks, and blanks in front of a name are kept.
  EXPECT_EQ(DecodeListCardName(empty_pairs).name, "  AB");
}

}  // namespace
}  // namespace qv::old
