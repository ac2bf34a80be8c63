// The "EO" reply forms decoded into the real-time record, by reply length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/hex.h"
#include "oldprotocol/real_record.h"

namespace qv::old {
namespace {

// Handing in a fixed time lets the tests compare RecordTime exactly where the decoder falls back
// to it.
constexpr double kNow = 46000.5;  // the host's time handed to the decoder

// A date that does not convert fails the test here and yields 0.
double At(int year, int month, int day, int hour, int minute, int second) {
  double v = 0;
  EXPECT_TRUE(CalendarToDateTime({year, month, day, hour, minute, second}, v));
  return v;
}

template <size_t N>
std::string Field(const char (&f)[N]) {
  // A field may be filled to its last character with no terminating zero, so the search for the
  // end is bounded by the array size.
  return std::string(f, strnlen(f, N));
}

// A hex text of `count` bytes: zero except the runs given (1-based byte positions).
std::string HexBytes(size_t count, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> runs) {
  // Positions count from 1, so a run at 17 starts at index 16. Each run has to lie within `count`,
  // since the copy does not check, and a later run overwrites an earlier one.
  std::vector<uint8_t> bytes(count, 0);
  for (const auto& [at, run] : runs)
    for (size_t i = 0; i < run.size(); ++i) bytes[at - 1 + i] = run[i];
  std::string hex;
  for (uint8_t b : bytes) AppendHex2(hex, b);
  return hex;
}

TOldRealRecord Decode(const std::string& reply, RealReplyDecode* out = nullptr, CardSlotIdentity slot = {}) {
  TOldRealRecord r{};
  r.Size = sizeof r;
  // Set to 1 beforehand so that the 0 checked below must come from the decoder.
  r.NoRecord = 1;
  const RealReplyDecode d = DecodeRealReply(reply, slot, kNow, r);
  EXPECT_TRUE(d.ok) << reply;
  EXPECT_EQ(Field(r.RawReply), reply);
  // The unary plus passes a promoted copy, so a byte field is printed as a number when a check
  // fails.
  EXPECT_EQ(+r.NoRecord, 0);
  if (out != nullptr) *out = d;
  return r;
}

TEST(RealRecord, SixtyTwoCharacterForms) {
  // The time is packed decimal with seconds first: 00 30 12 04 01 26 is 2026-01-04 12:30:00. Card
  // and number are low byte first, so 87D61200 is 0x12D687 = 1234567 and C8010000 is 0x1C8 = 456,
  // whereas the words and values are high byte first.
  const std::string k20 = "01" "0A0B" "0C0D" "003012040126" "1234" "00FFEE" "000100" "0000" "87D61200" "C8010000" "31" "00";
  ASSERT_EQ(k20.size(), 62u);
  RealReplyDecode d;
  TOldRealRecord r = Decode(k20, &d);
  ASSERT_TRUE(d.device);
  EXPECT_EQ(d.device->model, 20);
  EXPECT_EQ(d.device->reader, 1);
  EXPECT_EQ(+r.RecordType, 1);
  EXPECT_EQ(+r.Word1, 0x0A0B);
  EXPECT_EQ(+r.Word2, 0x0C0D);
  EXPECT_EQ(+r.Word3, 0x1234);
  EXPECT_EQ(Field(r.TimeText), "20260104123000");
  EXPECT_EQ(+r.RecordTime, At(2026, 1, 4, 12, 30, 0));
  EXPECT_EQ(+r.ValueA, 0xFFEE);
  EXPECT_EQ(+r.ValueB, 0x100);
  EXPECT_EQ(Field(r.CardNo), "1234567");
  EXPECT_EQ(Field(r.NumberText), "456");
  EXPECT_EQ(+r.StatusCode, 0x31);
  EXPECT_EQ(+r.ReaderNo, 0);

  // Same length, different layout: the time has the year first, ValueB stands before ValueA, and
  // card and number are three bytes each, high byte first, so 01E240 is 123456.
  const std::string k09 = "02" "0001" "0002" "0003" "0004" "260104123000" "000064" "0003E8" "01E240" "0001C8" "00" "10" "0000";
  ASSERT_EQ(k09.size(), 62u);
  r = Decode(k09, &d);
  EXPECT_EQ(d.device->model, 9);
  EXPECT_EQ(+r.Word3, 3);
  EXPECT_EQ(+r.SubValue, 4);
  EXPECT_EQ(Field(r.TimeText), "20260104123000");
  EXPECT_EQ(+r.ValueB, 100);
  EXPECT_EQ(+r.ValueA, 1000);
  EXPECT_EQ(Field(r.CardNo), "123456");
  EXPECT_EQ(Field(r.NumberText), "456");
  EXPECT_EQ(+r.StatusCode, 16);

  // The six characters at offset 48, read as the number before, become ExtraText under leading
  // byte 03. With status 13 at offset 56, eight characters from the same place go to DigitsText
  // instead and ExtraText stays empty.
  std::string extra = k09;
  extra.replace(0, 2, "03");
  extra.replace(48, 6, "ABCDEF");
  EXPECT_EQ(Field(Decode(extra).ExtraText), "ABCDEF");
  extra.replace(56, 2, "13");
  extra.replace(48, 8, "12345678");
  const TOldRealRecord digits = Decode(extra);
  EXPECT_EQ(Field(digits.DigitsText), "12345678");
  EXPECT_EQ(Field(digits.ExtraText), "");

  std::string bad_time = k09;
  // Month 13 and day 99 make no date. This form then gives a RecordTime of 0, not the host's time,
  // and the reply still decodes.
  bad_time.replace(18, 12, "261399123000");
  EXPECT_EQ(+Decode(bad_time).RecordTime, 0);
}

TEST(RealRecord, FortyAndThirtyCharacterForms) {
  // The third card byte is shared: 0x513039 gives card 0x13039 = 77881 from its low 20 bits, and
  // the top digit 5 becomes the high part of SubValue. The values are split too: 3412 is 0x1234,
  // and the later byte AB goes on top to make 0xAB1234.
  const std::string k09 = "393051" "22" "3412" "7856" "003012040126" "45" "AB" "0C" "7F" "3412";
  ASSERT_EQ(k09.size(), 40u);
  TOldRealRecord r = Decode(k09);
  EXPECT_EQ(Field(r.CardNo), "77881");  // 0x513039, its low 20 bits
  EXPECT_EQ(+r.SubValue, 5 * 256 + 0x22);
  EXPECT_EQ(+r.ValueA, 0xAB1234);
  EXPECT_EQ(+r.ValueB, 0xC5678);
  EXPECT_EQ(+r.StatusCode, 0x45);
  EXPECT_EQ(+r.Word4, 0x7F);
  EXPECT_EQ(+r.Word2, 0x1234);
  EXPECT_EQ(Field(r.TimeText), "20260104123000");
  EXPECT_EQ(+r.RecordTime, At(2026, 1, 4, 12, 30, 0));

  RealReplyDecode d;
  // The eighth byte, 23, says two letters and three digits. Read backwards, the bytes before it
  // hold 41 42 for "AB" and then 81 23, whose last three digits are "123".
  const std::string letters = "2381424100000023" "003012040126" "25";
  r = Decode(letters, &d);
  EXPECT_EQ(Field(r.CardNo), "AB123");
  EXPECT_EQ(+r.CardRaw, 0);
  EXPECT_EQ(d.device->reader, 1);
  EXPECT_EQ(+r.StatusCode, 0x25);
  EXPECT_EQ(+r.ReaderNo, 3);
  EXPECT_EQ(+r.ResultByte, 0x23);
  EXPECT_EQ(Field(r.TimeText), "20260104123000");

  // With EF as the eighth byte the card is the first five bytes in reverse order, kept as hex
  // text, and CardRaw is 1.
  const std::string own = "8967452301" "0000" "EF" "003012040126" "05";
  r = Decode(own, &d);
  EXPECT_EQ(Field(r.CardNo), "0123456789");
  EXPECT_EQ(+r.CardRaw, 1);
  EXPECT_EQ(d.device->reader, 0);
  EXPECT_EQ(+r.ReaderNo, 1);
  EXPECT_EQ(+r.ResultByte, 0xEF);
}

TEST(RealRecord, ShortForms) {
  RealReplyDecode d;
  TOldRealRecord r = Decode("8967050000FFFFEF" "10", &d);  // a card field and the status
  EXPECT_EQ(d.device->model, 58);
  EXPECT_EQ(d.device->reader, 2);
  EXPECT_EQ(Field(r.CardNo), "0000056789");
  EXPECT_EQ(+r.CardRaw, 1);
  EXPECT_EQ(+r.StatusCode, 0x10);
  EXPECT_EQ(+r.ReaderNo, 2);
  EXPECT_EQ(+r.RecordTime, kNow);

  r = Decode("393051" "22" "E803" "6400" "A");
  // Size now holds the reply length in bytes, no longer the size of the record: 17 characters
  // round up to 9, and the 29 of the form with a time round up to 15.
  EXPECT_EQ(+r.Size, 9);
  EXPECT_EQ(Field(r.CardNo), "77881");
  EXPECT_EQ(+r.SubValue, 5 * 256 + 0x22);
  EXPECT_EQ(+r.ValueA, 1000);
  EXPECT_EQ(+r.ValueB, 100);
  EXPECT_EQ(+r.StatusCode, 10);
  EXPECT_EQ(+r.RecordTime, kNow);

  r = Decode("393051" "22" "E803" "6400" "003012040126" "7");
  EXPECT_EQ(+r.Size, 15);
  EXPECT_EQ(+r.RecordTime, At(2026, 1, 4, 12, 30, 0));
  EXPECT_EQ(Field(r.TimeText), "20260104123000");
  EXPECT_EQ(+r.StatusCode, 7);
  // Minute 99 is invalid. Unlike the 62-character form, this one falls back to the host's time.
  EXPECT_EQ(+Decode("393051" "22" "E803" "6400" "009912040126" "7").RecordTime, kNow) << "no valid time: now";

  r = Decode("0009876543");
  EXPECT_EQ(Field(r.CardNo), "0009876543");
  EXPECT_EQ(+r.CardRaw, 1);
  EXPECT_EQ(+r.RecordTime, kNow);
  // The part after the first comma is a value with its low byte first, so 3412 is 0x1234; a third
  // part is taken as text with the blanks around it removed.
  r = Decode("0009876543,3412");
  EXPECT_EQ(+r.ValueB, 0x1234);
  EXPECT_EQ(+r.CardRaw, 1);
  r = Decode("0009876543,3412, AB12 ");
  EXPECT_EQ(Field(r.ExtraText), "AB12");
}

TEST(RealRecord, ConsumptionForms) {
  // Amounts are low byte first here, while the time, the word at bytes 62-63 and the packed
  // decimal fields are high byte first.
  const std::string k64 = HexBytes(64, {{17, {0x05, 0x06, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
                                        {25, {0xE8, 0x03, 0, 0, 0x12, 0x34, 0xAB, 0xCD, 1, 2, 3, 4}},
                                        {37, {0x10, 0x27, 0, 0, 0xE8, 0x03, 0, 0}},
                                        {45, {0x20, 0x26, 0x01, 0x04, 0x12, 0x30, 0x00, 7, 0, 0, 0}},
                                        {56, {0xAA, 0xBB, 0xCC, 0xDD, 0x13, 0x09, 0x01, 0x02}}});
  TOldRealRecord r = Decode(k64);
  EXPECT_EQ(+r.Consume1, 5);
  EXPECT_EQ(+r.Consume9, 6);
  EXPECT_EQ(Field(r.ConsumeText7), "112233445566");  // fills its field
  EXPECT_EQ(+r.Word2, 1000);
  EXPECT_EQ(+r.Consume10, 1234);
  // Read by an explicit count of four, so no terminating zero is needed.
  EXPECT_EQ(std::string(r.ConsumeText8, 4), "ABCD");
  EXPECT_EQ(Field(r.ConsumeText5), "01020304");
  EXPECT_EQ(+r.ValueB, 1000);
  // The difference of the two amounts at byte 37: 10000 - 1000 = 9000. The second amount itself
  // goes to ValueB.
  EXPECT_EQ(+r.ValueA, 9000);
  EXPECT_EQ(Field(r.TimeText), "20260104123000");
  EXPECT_EQ(+r.Word3, 7);
  EXPECT_EQ(Field(r.ConsumeText6), "AABBCCDD");
  EXPECT_EQ(+r.Consume3, 0) << "nothing written past a full field";
  EXPECT_EQ(+r.StatusCode, 13);
  EXPECT_EQ(+r.Consume7, 9);
  EXPECT_EQ(+r.Consume8, 0x0102);
  EXPECT_EQ(+r.Consume6, 3);
  // The reply's own time reaches TimeText, but RecordTime is the host's time in this form.
  EXPECT_EQ(+r.RecordTime, kNow);

  std::vector<uint8_t> text20(20);
  for (size_t i = 0; i < text20.size(); ++i) text20[i] = static_cast<uint8_t>(0x10 + i);
  // The longer form keeps its numbers high byte first: 00 00 03 E8 is 1000. F digits are padding
  // that ends a text, so 12 3F FF FF reads "123".
  const std::string k128 = HexBytes(
      128, {{1, {0x12, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0, 0, 0x03, 0xE8, 0x98, 0x76, 0x54, 0xFF, 0xFF, 0xFF}},
            {18, text20},
            {38, {0x12, 0x3F, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 7, 0x99, 0x0A}},
            {56, {0, 0, 0x27, 0x10, 0, 0, 0x03, 0xE8, 0x20, 0x26, 0x01, 0x04, 0x12, 0x30, 0x00}},
            {71, {0xAA, 0xBB, 0xCC, 0xDD, 1, 2, 3, 0x12, 0x34, 4, 0xFF, 0xFF, 0xFF}},
            {91, {0xFF}}});
  r = Decode(k128);
  EXPECT_EQ(+r.StatusCode, 12);
  EXPECT_EQ(Field(r.ConsumeText1), "123456");
  EXPECT_EQ(+r.Word2, 1000);
  EXPECT_EQ(Field(r.ConsumeText2), "987654");
  // Byte 18 starts at character (18 - 1) * 2 = 34, and 20 bytes take 40 characters.
  EXPECT_EQ(Field(r.ConsumeText3), std::string(k128.substr(34, 40)));
  EXPECT_EQ(Field(r.ConsumeText4), "123");
  EXPECT_EQ(Field(r.ConsumeText5), "1122334455667788");
  EXPECT_EQ(+r.Word3, 7);
  // Packed decimal, so 0x99 reads 99, while the byte after it is plain binary and 0x0A reads 10.
  EXPECT_EQ(+r.Consume1, 99);
  EXPECT_EQ(+r.Consume2, 10);
  EXPECT_EQ(+r.ValueA, 9000);
  EXPECT_EQ(+r.ValueB, 1000);
  EXPECT_EQ(Field(r.TimeText), "20260104123000");
  EXPECT_EQ(Field(r.ConsumeText6), "AABBCCDD");
  EXPECT_EQ(+r.Consume3, 1);
  EXPECT_EQ(+r.Consume10, 2);
  EXPECT_EQ(+r.Consume4, 3);
  EXPECT_EQ(+r.Consume5, 1234);
  EXPECT_EQ(+r.Consume7, 4);
  EXPECT_EQ(+r.Consume8, 0) << "0xFFFF reads 0";
  EXPECT_EQ(+r.Consume9, 0) << "255 reads 0";
  EXPECT_EQ(+r.Consume6, 2) << "255 reads 2";
}

TEST(RealRecord, UnreadableReplies) {
  const char* unreadable[] = {
      "12345",                                        // no form of that length
      "0009876543,34G2",                              // a value that is no hex
      "39305122E8036400Z",                            // status no hex digit
  };
  for (const char* reply : unreadable) {
    TOldRealRecord r{};
    EXPECT_FALSE(DecodeRealReply(reply, {}, kNow, r).ok) << reply;
    // The raw text is stored even when decoding fails, so the caller can still see what arrived.
    EXPECT_EQ(Field(r.RawReply), reply);
  }
  std::string bcd = HexBytes(64, {});
  // Byte 29 begins at character 56. The A breaks the packed decimal number there, and the whole
  // reply is refused.
  bcd.replace(56, 4, "1A34");  // bytes 29-30 are decimal digits
  TOldRealRecord r{};
  EXPECT_FALSE(DecodeRealReply(bcd, {}, kNow, r).ok);
  // A reply longer than the raw field keeps its first 512 characters.
  const std::string long_reply(600, '7');
  EXPECT_FALSE(DecodeRealReply(long_reply, {}, kNow, r).ok);
  EXPECT_EQ(Field(r.RawReply), long_reply.substr(0, 512));
}

TEST(RealRecord, LetterCards) {
  EXPECT_EQ(DecodeLetterCardField("2381424100000023"), "AB123");
  EXPECT_EQ(DecodeLetterCardField("21436500000000" "EF"), "0000654321");
  // A count byte of 04 means no letters and four digits, giving "2143" from 43 21 read backwards.
  EXPECT_EQ(DecodeLetterCardField("4321000000000004"), "2143");
  EXPECT_EQ(DecodeLetterCardField("41FFFFFFFFFFFFFF"), "FFFFFFFF41");
  EXPECT_EQ(DecodeLetterCardField("short"), "");
  // Here the count byte comes first and the card is packed at the end in reading order: 41 42 is
  // "AB", and 01 23 gives its last three digits.
  EXPECT_EQ(DecodeLastCardLetters("23" "000000" "41420123"), "AB123");
  EXPECT_EQ(DecodeLastCardLetters("04" "000000000000" "1234"), "1234");
  EXPECT_EQ(DecodeLastCardLetters("FF"), "");
}

}  // namespace
}  // namespace qv::old
