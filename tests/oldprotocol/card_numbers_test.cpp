// Card numbers as the slot's device keeps them, and the decoding of stored records.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/hex.h"
#include "old_protocol.h"
#include "oldprotocol/card_codec.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/record_decode.h"

namespace qv::old {
namespace {

// A field from its hex text, byte 7 first.
CardField Field(const std::string& hex) {
  CardField f{};
  // The first pair is byte 7: a text starting with 25 puts 0x25 into f[7]. The text must hold
  // sixteen digits, as the loop reads that many whatever its length.
  for (size_t i = 0; i < 8; ++i) f[7 - i] = static_cast<uint8_t>(HexPairValue(hex[2 * i], hex[2 * i + 1]));
  return f;
}

// The same bytes mean different cards on different devices. 2500004142356789 is a K68 card when
// READER is above 0, a prefixed card with prefix 250000 when it is 0, and a plain text when it is
// below. A leading byte of EF or F0 reads as prefixed in these rows whatever READER is. Seven zero
// bytes under a K68 mark are no card, shown as 00000.
TEST(RecordCardField, SlotIdentityDecides) {
  struct Case {
    const char* name;
    // Holds READER, the reader suffix flag, the model and the version, in that order. Models 64
    // and 68 between versions 1.2 and 1.3, both ends excluded, drop the digit above the low 20
    // bits, so A12345 becomes 12345.
    CardSlotIdentity id;
    const char* field;
    // A K56 card here is the field's hex digits, not a decimal number: 0x12345 reads as 12345, and
    // 0x345 keeps two zeros as 00345.
    const char* card;
    // Taken from the three upper bytes without their F filler: 00 FF 12 leaves 12, and F0 FF FF
    // leaves nothing.
    const char* prefix;
    int format;
    uint32_t b;
  } cases[] = {
      {"no card", {1, false, 12, 1.0}, "2500000000000000", "00000", "", kCardPlain, 0},
      {"READER 0 prefixed", {0, false, 12, 1.0}, "00FF120000056789", "0000056789", "12", kCardPrefixed, 0},
      {"READER -1 prefixed", {-1, false, 12, 1.0}, "00FF120000056789", "0000056789", "12", kCardPrefixed, 0},
      {"READER 0, F only in the first digit", {0, false, 12, 1.0}, "0F00340000056789", "0000056789", "34",
       kCardPrefixed, 0},
      {"READER >0 K56, leading zeros skipped", {1, false, 12, 1.0}, "0000000000012345", "12345", "", kCardK56, 0},
      {"READER >0 K56, at most two zeros", {1, false, 12, 1.0}, "0000000000000345", "00345", "", kCardK56, 0},
      {"READER >0 K56, no zero to skip", {1, false, 12, 1.0}, "0000000000A12345", "A12345", "", kCardK56, 0},
      {"reader suffix: all digits", {3, true, 12, 1.0}, "0000000000A12345", "0000000000A12345", "", kCardK56, 0},
      {"K68 1.25", {1, false, 68, 1.25}, "0000000000A12345", "12345", "", kCardK56, 0},
      {"K64 1.29", {1, false, 64, 1.29}, "0000000000A12345", "12345", "", kCardK56, 0},
      {"K68 1.3 is past the window", {1, false, 68, 1.3}, "0000000000A12345", "A12345", "", kCardK56, 0},
      {"K68 1.2 is before it", {1, false, 68, 1.2}, "0000000000A12345", "A12345", "", kCardK56, 0},
      {"other model 1.25", {1, false, 61, 1.25}, "0000000000A12345", "A12345", "", kCardK56, 0},
      {"K68 form", {1, false, 12, 1.0}, "2500004142356789", "AB56789", "", kCardK68, 3},
      {"K68 mark, READER <0: plain", {-1, false, 12, 1.0}, "2500004142356789", "2500004142356789", "", kCardPlain, 0},
      {"READER >0, mark above K68: plain", {1, false, 12, 1.0}, "8000000000012345", "8000000000012345", "",
       kCardPlain, 0},
      {"READER 0, K68 mark: prefixed", {0, false, 12, 1.0}, "2500004142356789", "4142356789", "250000",
       kCardPrefixed, 0},
      {"0xEF", {1, false, 12, 1.0}, "EFFF120000056789", "0000056789", "12", kCardPrefixed, 0},
      {"above 0xEF", {-1, false, 12, 1.0}, "F0FFFF0000056789", "0000056789", "", kCardPrefixed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedCard d = DecodeCardNo(Field(c.field), c.id);
    EXPECT_EQ(d.card, c.card);
    EXPECT_EQ(d.prefix, c.prefix);
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.b, c.b);
  }
}

// After EF there is room for fourteen digits. Shorter cards are filled with zeros, fourteen just
// fit, and fifteen give no field. A sixteen-digit text that already starts with EF comes back
// unchanged.
TEST(CardFieldTexts, EfFieldNeverCutsACard) {
  EXPECT_EQ(FormatListCardFieldEF("56789"), "EF00000000056789");
  EXPECT_EQ(FormatListCardFieldEF("EFFFFF0000056789"), "EFFFFF0000056789");
  EXPECT_EQ(FormatListCardFieldEF("F1234567890123"), "EFF1234567890123");
  EXPECT_EQ(FormatListCardFieldEF("123456789012345"), std::nullopt);
  EXPECT_EQ(FormatListCardFieldEF("12345678901234567"), std::nullopt);
}

// --- Driver object: encoding by the current slot's device ---

class CardNumbers : public ::testing::Test {
 protected:
  // Changes only the current slot, and only the two values that choose the encoding; call it
  // before the conversion under test.
  void SetIdentity(int32_t reader, int32_t device_class) {
    TOldSessionSlot& s = driver->Slot(driver->current_slot());
    s.reader = reader;
    s.device_class = device_class;
  }
  // gtest builds a new fixture for each test, so a format or slot identity set in one test does
  // not reach the next.
  ComPtr<OldQVProtocol> driver{new GuardedOldQVProtocol()};
};

// Digit 0 lets the device choose: READER 0 gives the prefixed form if there is a prefix, and
// READER above 0 gives K68 from class 2 on. Digit 1 leaves the card, 2 is K68, 3 is K56 and 4 is
// prefixed. A default format steps in only for digit 0, and then even on a class 1 device, where 5
// becomes 0000000000600005.
TEST_F(CardNumbers, EncodeCardNoByFormatDigitAndSlot) {
  struct Case {
    const char* name;
    int32_t reader, device_class, default_format;
    const char* card;
    const char* prefix;
    int32_t digit;
    uint32_t b;
    // Leaving a card as it is and failing are different results: the first returns the text
    // unchanged, the second returns nothing, so a caller cannot mistake an unencoded card for an
    // encoded one.
    std::optional<std::string> out;
  } cases[] = {
      {"digit 1 leaves the card", 1, 3, 0, "12345", "", 1, 0, "12345"},
      {"longer than 16 is left", 1, 3, 0, "12345678901234567", "", 2, 0, "12345678901234567"},
      {"READER 0: prefixed", 0, 3, 0, "56789", "12", 0, 0, "EFFF120000056789"},
      {"READER 0 without prefix: left", 0, 3, 0, "56789", "", 0, 0, "56789"},
      {"READER >0: K68", 1, 2, 0, "AB56789", "", 0, 3, "2500004142356789"},
      {"class below 2: left", 1, 1, 0, "AB56789", "", 0, 3, "AB56789"},
      {"default format K56", 1, 1, 3, "5", "", 0, 0, "0000000000600005"},
      {"default does not override a digit", 0, 3, 3, "56789", "12", 4, 0, "EFFF120000056789"},
      {"unknown digit leaves", 1, 3, 0, "56789", "", 7, 0, "56789"},
      {"K56 of a text that is no number fails", 1, 3, 0, "12A", "", 3, 0, std::nullopt},
      {"prefixed card of 11 characters fails", 0, 3, 0, "12345678901", "12", 4, 0, std::nullopt},
      {"K68 prefix too long fails", 1, 3, 0, "ABCDEFGHIJ123", "", 2, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetIdentity(c.reader, c.device_class);
    // Set for each row, 0 included, because the rows share one driver and the format of an earlier
    // row would otherwise still apply.
    driver->SetCardNoFormat(c.default_format);
    EXPECT_EQ(driver->EncodeCardNo(c.card, c.prefix, c.digit, c.b), c.out);
  }
}

TEST_F(CardNumbers, FormatCardNoReplacesOrEmpties) {
  SetIdentity(1, 2);
  // The field text is written over the card, so the buffer needs seventeen characters even though
  // this card has seven.
  char card[20] = "AB56789";
  EXPECT_TRUE(driver->FormatCardNo(card, 3));
  EXPECT_STREQ(card, "2500004142356789");
  // A card the device cannot hold is handed back empty, never as the unencoded text.
  std::strcpy(card, "ABCDEFGHIJ123");
  EXPECT_FALSE(driver->FormatCardNo(card, 0));
  EXPECT_STREQ(card, "");
  SetIdentity(1, 1);
  std::strcpy(card, "AB56789");
  // A device that takes cards unencoded is no failure: the result is true and the text stays.
  EXPECT_TRUE(driver->FormatCardNo(card, 3));
  EXPECT_STREQ(card, "AB56789");
}

TEST_F(CardNumbers, DecodeCardTextUsesTheCurrentSlot) {
  SetIdentity(1, 2);
  EXPECT_EQ(driver->DecodeCardText("2500004142356789", 0), "AB56789");
  EXPECT_EQ(driver->DecodeCardText("2500004142356789", 1), "2500004142356789");
  // Only sixteen hex digits count as a field. Fifteen digits, or a text with other letters, come
  // back as they are.
  EXPECT_EQ(driver->DecodeCardText("500004142356789", 0), "500004142356789");
  EXPECT_EQ(driver->DecodeCardText("25000041423567XY", 0), "25000041423567XY");
  SetIdentity(0, 2);
  // Digit 2 does not force K68 here: READER 0 still makes this a prefixed card. Among the digits
  // tried, only 1 turns decoding off.
  EXPECT_EQ(driver->DecodeCardText("00FF120000056789", 2), "0000056789");
  // The default format is for cards the host sends: a field is decoded whatever it says.
  SetIdentity(1, 2);
  ASSERT_TRUE(driver->SetCardNoFormat(1));
  EXPECT_EQ(driver->DecodeCardText("2500004142356789", 0), "AB56789");
  EXPECT_EQ(driver->DecodeCardText("2500004142356789", 1), "2500004142356789");
}

TEST_F(CardNumbers, InterfaceFormsWriteBoundedTexts) {
  // Caller buffers exactly of the documented sizes, so a longer write shows under ASan.
  std::vector<char> card(20), prefix(10), name(10), field_text(17);
  uint8_t field[8] = {};
  // Position -1 places no extra byte. The decoding call below asks for byte 7 instead and gets the
  // 0xEF that marks the form.
  ASSERT_TRUE(driver->EncodeListCard(field, "56789", "12", 0, 0, -1, 0, kCardPrefixed));
  int32_t a = -1, b = -1, format = -1, byte_value = -1;
  ASSERT_TRUE(driver->DecodeListCard(field, card.data(), prefix.data(), &a, &b, 7, &byte_value, &format));
  EXPECT_STREQ(card.data(), "0000056789");
  EXPECT_STREQ(prefix.data(), "12");
  EXPECT_EQ(format, kCardPrefixed);
  EXPECT_EQ(byte_value, 0xEF);
  // Prefix may be null when encoding, so what fails here is 1048576, one above the 20 bits. The
  // next call fails for lack of a card buffer.
  EXPECT_FALSE(driver->EncodeListCard(field, "1048576", nullptr, 0, 0, -1, 0, kCardK09));
  EXPECT_FALSE(driver->DecodeListCard(field, nullptr, nullptr, nullptr, nullptr, -1, nullptr, nullptr));

  uint8_t entry[16] = {};
  ASSERT_TRUE(driver->EncodeListCardName(entry, "5", "AB", 0, 7, -1, 0, kCardK56));
  ASSERT_TRUE(driver->DecodeListCardName(entry, card.data(), name.data(), &a, &b, 9, &byte_value, &format));
  EXPECT_STREQ(card.data(), "00005");
  EXPECT_STREQ(name.data(), "AB");
  EXPECT_EQ(b, 7);
  // The position counts through the whole sixteen-byte entry, so 9 is the second name byte,
  // returned as stored with 0x60 still added.
  EXPECT_EQ(byte_value, 'B' + 0x60);

  // DecodeCardNo goes by the slot it is given, not the current one, so READER is set on slot 4
  // itself. Slot 11 is refused.
  driver->Slot(4).reader = 1;
  EXPECT_FALSE(driver->DecodeCardNo(11, field, card.data(), nullptr, nullptr, nullptr, nullptr));
  const uint8_t k56[8] = {0x45, 0x23, 0x01, 0, 0, 0, 0, 0};
  EXPECT_TRUE(driver->DecodeCardNo(4, k56, card.data(), prefix.data(), &a, &b, &format));
  // Bytes 45 23 01 are 0x012345, read as hex digits; as a decimal number the card would be 74565.
  EXPECT_STREQ(card.data(), "12345");
  EXPECT_EQ(format, kCardK56);

  driver->FormatListCardField("56789", "12", field_text.data());
  EXPECT_STREQ(field_text.data(), "EFFF120000056789");
  // Eleven characters do not fit the ten of the prefixed form. The buffer must end up empty, not
  // keep the field of the call before.
  driver->FormatListCardField("12345678901", nullptr, field_text.data());
  EXPECT_STREQ(field_text.data(), "");
  driver->FormatListCardFieldEF("56789", field_text.data());
  EXPECT_STREQ(field_text.data(), "EF00000000056789");
  driver->FormatListCardFieldEF("12345678901234567", field_text.data());
  EXPECT_STREQ(field_text.data(), "");

  // One record read in two ways. As a short record, bytes 0 and 1 and the low digit of byte 2 are
  // 0x13039, which is 77881, and the word joins A, 5 and 07. As a BCD card, bytes 4 down to 0 are
  // the ten digits 3407513039, and bytes 6 and 7 are 0x2710, which is 10000.
  const uint8_t record[16] = {0x39, 0x30, 0x51, 0x07, 0x34, 0x12, 0x10, 0x27, 0, 0, 0, 0, 0xA0};
  int32_t v1 = 0, v2 = 0, v3 = -1, word = 0;
  EXPECT_TRUE(driver->DecodeShortRecord(record, card.data(), &v1, &v2, &word));
  EXPECT_STREQ(card.data(), "77881");
  EXPECT_EQ(word, 0xA507);
  EXPECT_TRUE(driver->DecodeBcdCard(record, card.data(), &v1, &v2, &v3));
  EXPECT_STREQ(card.data(), "3407513039");
  EXPECT_EQ(v1, 10000);
  // It started at -1, so 0 proves that the call wrote it.
  EXPECT_EQ(v3, 0);
}

TEST_F(CardNumbers, Settings) {
  EXPECT_EQ(driver->GetCardNoFormat(), 0);
  EXPECT_TRUE(driver->SetCardNoFormat(2));
  EXPECT_EQ(driver->GetCardNoFormat(), 2);
  EXPECT_FALSE(driver->GetAutoTranslateCardNo());
  EXPECT_TRUE(driver->SetAutoTranslateCardNo(true));
  EXPECT_TRUE(driver->GetAutoTranslateCardNo());
  // The result equals the value passed in both calls, true for true and false for false.
  EXPECT_FALSE(driver->SetAutoTranslateCardNo(false));
}

}  // namespace
}  // namespace qv::old
