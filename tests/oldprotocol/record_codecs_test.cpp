// Record codecs of the old protocol: letter-prefixed card fields, the consumption page decoders
// and record lines, and the transfer codec and record decoders of the whole-memory download.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "oldprotocol/download_codec.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/real_record.h"
#include "oldprotocol/record_replies.h"
#include "oldprotocol/sd_page_codec.h"

namespace qv::old {
namespace {

// A sub-kind 2 page record (64 bytes, its last byte the XOR of the others).
constexpr const char* kPage2 =
    "02D2040000010200BC614EAB1200000002051806141230000A0000000012C0DE0000123410270000E803000020180614123000"
    "05000000000000070000010025";
// A sub-kind 4 page record (128 bytes).
constexpr const char* kPage4 =
    "01123456FFFFFF0000007B9876FFFFFFFFD5C5C8FD0000000000000000000000000000000012FFFFFF1234567890FFFFFF0000"
    "00103401000003E8000000C82018061412300000000009030708004209FFFFFF00000000000000FF0000000000000000000000"
    "00000000000000000000000000000000000000000000000000F4";

// The last byte of the field holds the letter count in its high nibble and the digit count in its
// low one: AB123 ends in 23, fourteen digits without letters end in 0E. Digit pairs are stored
// from the end of the card, so AB123 begins with 23, and its letters follow as ASCII codes, B (42)
// before A (41).
TEST(LetterCardField, EncodesAndDecodes) {
  struct Case {
    const char* card;
    const char* field;  // nullptr: refused
  };
  // Seven bytes are left for the card, a letter taking one and a digit half of one. Eight letters
  // or fifteen digits therefore do not fit, and A12B is refused because a letter follows digits.
  for (const Case& c : {Case{"AB123", "2381424100000023"}, Case{"AB12", "1242410800000022"},
                        Case{"12345678901234", "341290785634120E"}, Case{"ABCDEFGH1", nullptr},
                        Case{"A12B", nullptr}, Case{"123456789012345", nullptr}}) {
    SCOPED_TRACE(c.card);
    const auto field = EncodeLetterCardField(c.card);
    if (c.field == nullptr) {
      EXPECT_FALSE(field.has_value());
      continue;
    }
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(*field, c.field);
    EXPECT_EQ(DecodeLetterCardField(*field), c.card);
  }
}

// Byte order differs inside one page. Amounts are low byte first in hundredths, D2 04 00 00 = 1234
// giving 12.34, while the card number 00 BC 61 4E is high byte first and gives 12345678, padded to
// ten digits.
TEST(PageDecoders, SubKindTwoAndThree) {
  TOldSDRecord r;
  ASSERT_EQ(DecodeSDPage(kPage2, 128, 2, 1000, 7, r), kPageDecoded);
  EXPECT_EQ(+r.RecordKind, 2);
  EXPECT_DOUBLE_EQ(double{r.Amount1}, 12.34);
  EXPECT_EQ(+r.DeviceWord, 0x0102);
  EXPECT_EQ(std::string(r.CardText, 10), "0012345678");
  EXPECT_EQ(std::string(r.CardSuffix, 4), "AB12");
  // Sixteen characters without a terminator: Flag1 behind them keeps its value.
  EXPECT_EQ(std::string(r.TerminalText, 16), "0012C0DE00001234");
  EXPECT_EQ(+r.Flag1, 2);
  EXPECT_EQ(+r.Flag2, 5);
  EXPECT_EQ(std::string(r.TimeHex, 12), "180614123000");
  EXPECT_EQ(+r.Count1, 10);
  // The terminal and serial numbers are the digits of TerminalText read as decimal: 0012 is 12 and
  // 00001234 is 1234, not their hex values.
  EXPECT_EQ(+r.TermNo, 12);
  EXPECT_EQ(+r.SerialNo, 1234);
  EXPECT_DOUBLE_EQ(double{r.Amount2}, 100.0);
  EXPECT_DOUBLE_EQ(double{r.Amount3}, 10.0);
  EXPECT_EQ(+r.Count2, 5);
  EXPECT_EQ(+r.TailWord, 256);
  EXPECT_EQ(+r.TotalCount, 1000);
  EXPECT_EQ(+r.BlockIndex, 7);
  EXPECT_STREQ(r.RawHex, kPage2);

  ASSERT_EQ(DecodeSDPage(kPage2, 128, 3, 0, 0, r), kPageDecoded);
  EXPECT_EQ(+r.Count1, 0x0A000000);  // sub-kind 3 keeps counts big-endian
  EXPECT_EQ(+r.Count2, 0x05000000);

  // The check byte off by one: 241 and a cleared record; text that is no hex: 255.
  std::string bad = kPage2;
  // The page ends in 25, so this makes the check byte 24. The record still holds the earlier
  // decode, which is why the comparison with a zeroed one proves the clearing.
  bad.back() = '4';
  EXPECT_EQ(DecodeSDPage(bad, 128, 2, 9, 9, r), kPageCheckFailed);
  const TOldSDRecord zero{};
  EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
  bad = kPage2;
  bad[120] = 'G';
  EXPECT_EQ(DecodeSDPage(bad, 0, 2, 0, 0, r), kPageUnreadable);
  EXPECT_EQ(DecodeSDPage("02D2", 128, 2, 0, 0, r), kPageUnreadable);
}

// Texts are padded with F digits, which are dropped: 123456FFFFFF becomes 123456. Numbers are high
// byte first here, unlike the amounts of sub-kind 2: 00 00 03 E8 is 1000 and gives 10.00.
TEST(PageDecoders, SubKindFour) {
  TOldSDRecord4 r;
  ASSERT_EQ(DecodeSDPage4(kPage4, 256, 3, 1, r), kPageDecoded);
  EXPECT_STREQ(r.CardText, "123456");
  EXPECT_EQ(+r.CardValue, 123);
  EXPECT_STREQ(r.NumberText, "9876");
  EXPECT_EQ(std::string(r.NameHex, 8), "D5C5C8FD");
  EXPECT_STREQ(r.ShortText, "12");
  EXPECT_STREQ(r.LongText, "1234567890");
  EXPECT_EQ(+r.Counter1, 16);
  // The byte is 0x34, read as the decimal digits 34; Counter2 likewise takes 0042 as 42 and not
  // 66.
  EXPECT_EQ(+r.Mode, 34);
  EXPECT_EQ(+r.AmountKind, 1);
  EXPECT_DOUBLE_EQ(double{r.Amount1}, 10.0);
  EXPECT_DOUBLE_EQ(double{r.Amount2}, 2.0);
  EXPECT_EQ(+r.RecordKind, 1);
  EXPECT_EQ(+r.ExtraByte1, 3);
  EXPECT_EQ(+r.Counter2, 42);
  EXPECT_EQ(+r.Counter3, 0);     // 0xFFFF
  EXPECT_EQ(+r.ExtraByte5, 0);   // 0xFF
  // Bytes of all ones count as not set, and the replacement depends on the field: 0 here, 2 for
  // ExtraByte6.
  EXPECT_EQ(+r.ExtraByte6, 2);   // 0xFF
  EXPECT_EQ(+r.TotalCount, 3);
  // The record's 256 digits fill RawHex to the record's end.
  EXPECT_EQ(std::string(r.RawHex, sizeof r.RawHex), kPage4);
}

// Kinds 1, 2, 3 and 5 take the time from bytes 13 down to 8, while kind 4 has it in reading order.
// An unknown kind or a text too short for its kind gives no line.
TEST(RecordLines, ByKind) {
  struct Case {
    int32_t kind;
    std::string hex;
    const char* line;  // nullptr: no line
  };
  // In kind 5 the third value is the character code of the status divided by 64: 0x80 gives '2',
  // printed as 50, and 0x40 gives '1', printed as 49. Kind 2 packs the card into 20 bits: 34 12
  // and the nibble 5 form 0x51234 = 332340, and the other three nibbles are 0x678 = 1656. The page
  // kinds add a computed balance: kind 6 prints 100.00 - 10.00 = 90.00, kind 8 prints 10.00 + 2.00
  // = 12.00.
  const Case cases[] = {
      {3, "99887766550000010030121406180000", "5566778899,256,20180614123000"},
      {1, "2381424100000023003012140618" "4500", "AB123,69,0,20180614123000"},
      {5, "9988776655" "0000" "EF" "003012140618" "8000", "5566778899,128,50,EF,20180614123000"},
      {5, "2381424100000023003012140618" "4000", "AB123,64,49,00,20180614123000"},
      {2, "3412" "5" "678" "0A00" "0100" "003012140618" "2200", "332340,10,1,1656,34,20180614123000"},
      {4, "0098765430" "0001" "00000010" "05" "180614123000" "AB" "07", "0098765430,16,1,5,AB,7,20180614123000"},
      {6, kPage2,
       "20180614123000,10.00,90.00,5,1,256,10,5,000000,00001234,0012,C0DE,180614123000,00000007,5,2,0,100.00"},
      {8, kPage4,
       "20180614123000,2.00,12.00,16,7,0,123,16,000000,1234567890,0007,0,0,00000009,3,34,0,10.00,9876,"
       "D5C5C8FD00000000000000000000000000000000,12,1,8"},
      {9, "99887766550000010030121406180000", nullptr},
      {3, "998877", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto line = FormatRecordLine(c.kind, c.hex);
    if (c.line == nullptr) {
      EXPECT_FALSE(line.has_value());
    } else {
      ASSERT_TRUE(line.has_value());
      EXPECT_EQ(*line, c.line);
    }
  }
}

// A comma separates the time part from the card. The first fourteen characters are the time and
// the next one is the flag, so 2005061408301210 yields flag '1'.
TEST(RecordReplies, Shapes) {
  const RecordReply comma = ParseRecordReply("2005061408301210,0098765430");
  EXPECT_EQ(comma.card, "0098765430");
  EXPECT_EQ(comma.flag, '1');
  EXPECT_EQ(comma.time, "20050614083012");
  const RecordReply data = ParseClockDataReply("2005061408301210,0098765430");
  EXPECT_EQ(data.card, "0098765430");
  ASSERT_TRUE(data.date_time.has_value());
  // The seconds are dropped: 08:30:12 in the reply becomes 08:30:00.
  EXPECT_DOUBLE_EQ(*data.date_time, RecordTimeToDateTime("20050614083000"));
  // Without a comma the first ten characters are the time, completed with the century 20, and the
  // rest is the card; there is no flag.
  const RecordReply fixed = ParseRecordReply("0506140830" "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(fixed.time, "200506140830");
  EXPECT_EQ(fixed.flag, 0);
  EXPECT_EQ(fixed.card, "ABCDEFGHIJKLMNOPQR");
  EXPECT_FALSE(fixed.card_is_field);
  EXPECT_EQ(ParseRecordReply("OVER").card, "OVER");
  EXPECT_FALSE(ParseRecordReply("OVER").time.has_value());
  EXPECT_FALSE(ParseClockDataReply("12345").card.has_value());
  const RecordReply standard = ParseStandardRecordReply("20050614083012" "3A" "," "0098765430");
  EXPECT_EQ(standard.kind, 10);
  EXPECT_EQ(standard.flag, '3');
  EXPECT_EQ(standard.card, "0098765430");
  EXPECT_EQ(ParseStandardRecordReply("2005").kind, 0);
}

// Tabs separate the fields and commas the records. The second record's card ends in the count byte
// 23, so it is decoded as a letter card, while the first one gives its five bytes in reverse. Raw
// lines keep the stored order.
TEST(RecordReplies, BlockTexts) {
  const Bytes block = {0x55, 0x66, 0x77, 0x88, 0x99, 0, 0, 0xEF, 0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x45, 0x07,
                       0x23, 0x81, 0x42, 0x41, 0, 0, 0, 0x23, 0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x40, 0x01};
  EXPECT_EQ(BlockRecordLines(block, "20"),
            "9988776655\t20180614123000\t45\t07,AB123\t20180614123000\t40\t01");
  EXPECT_EQ(BlockRawLines(block), "55667788990000EF0030121406184507,23814241000000230030121406184001");
}

// ---- the download's transfer codec ----

TEST(DownloadCodec, HandshakeBytes) {
  // A one-byte address is sent twice, but in the two-byte form each byte is followed by its
  // complement, 01 FE 2C D3. A refusal is the acknowledgement with every bit inverted, so 'S'
  // (0x53) becomes 0xAC.
  EXPECT_EQ(DownloadAcknowledge(5, 1), (Bytes{0x05, 0x05, 'S', 'S'}));
  EXPECT_EQ(DownloadRefuse(5, 1), (Bytes{0xFA, 0xFA, 0xAC, 0xAC}));
  EXPECT_EQ(DownloadAcknowledge(0x012C, 2), (Bytes{0x01, 0xFE, 0x2C, 0xD3, 'S', 'S'}));
  EXPECT_EQ(DownloadRefuse(0x012C, 2), (Bytes{0xFE, 0x01, 0xD3, 0x2C, 0xAC, 0xAC}));
}

// The XOR covers the bytes between the marker and itself, so 0xAA is not part of it. Address and
// count are high byte first, 03 E8 being 1000, and are filled in even when the XOR or marker is
// wrong. The text NSPT! is shorter than a header, yet must not be reported as short.
TEST(DownloadCodec, Headers) {
  struct Case {
    const char* name;
    Bytes header;
    int width;
    HeaderVerdict verdict;
    uint32_t address, count;
  };
  const Case cases[] = {
      {"accepted", {0xAA, 0x05, 0x03, 0xE8, 0, 0, 0x05 ^ 0x03 ^ 0xE8}, 1, HeaderVerdict::kAccepted, 5, 1000},
      {"two-byte address", {0xAA, 0x01, 0x2C, 0x00, 0x0A, 0, 0, 0x01 ^ 0x2C ^ 0x0A}, 2, HeaderVerdict::kAccepted,
       0x012C, 10},
      {"xor", {0xAA, 0x05, 0x03, 0xE8, 0, 0, 0x00}, 1, HeaderVerdict::kBadXor, 5, 1000},
      {"marker", {0x55, 0x05, 0x03, 0xE8, 0, 0, 0x05 ^ 0x03 ^ 0xE8}, 1, HeaderVerdict::kBadMarker, 5, 1000},
      {"not supported", {'N', 'S', 'P', 'T', '!'}, 1, HeaderVerdict::kNotSupported, 0, 0},
      {"short", {0xAA, 0x05, 0x03}, 1, HeaderVerdict::kShort, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DownloadHeader h = CheckDownloadHeader(c.header, c.width);
    EXPECT_EQ(h.verdict, c.verdict);
    if (c.verdict != HeaderVerdict::kNotSupported && c.verdict != HeaderVerdict::kShort) {
      EXPECT_EQ(h.address, c.address);
      EXPECT_EQ(h.count, c.count);
    }
  }
}

// Two code words make one byte, high nibble first: 71 B2 is 0x12. The words differ from each other
// in at least four bits, so one flipped bit still points to a single word, while two flipped bits
// can only be detected.
TEST(DownloadCodec, HammingPairsAndTrailer) {
  // Code words of the nibbles 0..F: 00 71 B2 C3 D4 A5 66 17 E8 99 5A 2B 3C 4D 8E FF.
  const Bytes wire = {0x71, 0xB2, 0xFF, 0x00, 0x70 /* one bit off: corrected */, 0xB2};
  uint8_t out[3];
  ASSERT_TRUE(DecodeHammingBytes(wire, out));
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x12, 0xF0, 0x12}));
  const Bytes two_bits = {0x72 /* two bits off */, 0xB2};
  EXPECT_FALSE(DecodeHammingBytes(two_bits, MutableByteView(out, 1)));
  EXPECT_FALSE(DecodeHammingBytes(wire, MutableByteView(out, 2)));  // too small for the bytes
  EXPECT_EQ(DecodeBlockTrailer(Bytes{0x71, 0xB2, 0xC3, 0xD4}), 0x1234);
  EXPECT_FALSE(DecodeBlockTrailer(Bytes{0x71, 0xB2, 0xC3}).has_value());
  EXPECT_EQ(BlockSum(Bytes{0xFF, 0xFF, 0x02}), 0x0200);
  // The sum wraps at 16 bits, and the second argument is the start value, so a sum can be carried
  // on over several pieces.
  EXPECT_EQ(BlockSum(Bytes{0x01}, 0xFFFF), 0x0000);
}

// 8000 ms over 400 records gives 20, and more than 400 remaining does not raise it. With 200
// remaining the result halves to 10, and it never falls below 1 in these cases, even for no time
// or no records.
TEST(DownloadCodec, Pacing) {
  struct Case {
    int64_t block_ms, remaining;
    int32_t pacing;
  };
  for (const Case& c : {Case{8000, 600, 20}, Case{8000, 400, 20}, Case{8000, 200, 10}, Case{8000, 0, 1},
                        Case{100, 1000, 1}, Case{0, 5, 1}}) {
    SCOPED_TRACE(c.remaining);
    EXPECT_EQ(DownloadPacing(c.block_ms, c.remaining), c.pacing);
  }
}

TEST(DownloadDecoders, ClockRecords) {
  DownloadLayout plain{32, {}, false};
  // A 16-byte record: card field, time bytes 8-13 (written from 13 down), status 14, XOR 15.
  Bytes r16 = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0xEF, 0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x41, 0x00};
  uint8_t x = 0;
  for (size_t i = 0; i < 15; ++i) x ^= r16[i];
  r16[15] = x;
  TOldDownloadRecord d;
  DecodeClockDownload(r16, plain, d);
  EXPECT_EQ(+d.CheckFailed, 0);
  EXPECT_STREQ(d.TimeText, "20180614123000");
  EXPECT_EQ(+d.StatusByte, 0x41);
  EXPECT_EQ(+d.ResultCode, 0xEF);
  // Only 30 digits are compared, because the last two are the XOR computed above.
  EXPECT_EQ(std::string(d.RawHex).substr(0, 30), "78563412000000EF00301214061841");
  EXPECT_EQ(std::strlen(d.RawHex), 32u);
  r16[15] ^= 1;
  DecodeClockDownload(r16, plain, d);
  EXPECT_EQ(+d.CheckFailed, 1);

  // Consumption models with a reader: short-record card and the month from byte 12's low nibble.
  DownloadLayout compact{32, {1, false, 9, 1.0}, true};
  // The month byte is 0x26, and only its low nibble 6 is used. The card takes bytes 0 and 1 plus
  // the low nibble of byte 2, and each value is two bytes, low byte first.
  const Bytes short_record = {0x39, 0x30, 0x01, 0x05, 0x10, 0x00, 0x20, 0x00,
                              0x00, 0x30, 0x12, 0x14, 0x26, 0x18, 0x00, 0x00};
  DecodeClockDownload(short_record, compact, d);
  EXPECT_STREQ(d.CardNo, "77881");  // 0x1_3039
  EXPECT_EQ(+d.ValueA, 0x20);
  EXPECT_EQ(+d.ValueB, 0x10);
  EXPECT_STREQ(d.TimeText, "20180614123000");

  // Format 42 (21 bytes).
  const Bytes r21 = {0x39, 0x30, 0x21, 0x05, 0x10, 0x00, 0x20, 0x00, 0x00, 0x30, 0x12,
                     0x14, 0x06, 0x18, 0x07, 0x01, 0x02, 0x09, 0x34, 0x12, 0x00};
  // Byte 2 (0x21) is split: 1 tops the card, 2 tops byte 3 in ValueC. Bytes 15 and 16 extend
  // ValueB and ValueA to three bytes.
  DecodeClockDownload(r21, DownloadLayout{42, {}, false}, d);
  EXPECT_STREQ(d.CardNo, "77881");
  EXPECT_EQ(+d.ValueC, 2 * 256 + 5);
  EXPECT_EQ(+d.ValueB, 0x010010);
  EXPECT_EQ(+d.ValueA, 0x020020);
  EXPECT_EQ(+d.ByteValue, 9);
  EXPECT_EQ(+d.Word2, 0x1234);
  EXPECT_EQ(+d.StatusByte, 7);

  // Format 64, type 1 and type 3 with status 13.
  Bytes r32(32, 0);
  r32[0] = 1;
  r32[1] = 0x01, r32[2] = 0x02;
  const uint8_t time1[] = {0x00, 0x30, 0x12, 0x14, 0x06, 0x18};  // bytes 5..10, written from 10 down
  std::memcpy(&r32[5], time1, sizeof time1);
  r32[21] = 0x39, r32[22] = 0x30;
  r32[25] = 0x00, r32[28] = 0x07;
  r32[29] = 0x33;
  DecodeClockDownload(r32, DownloadLayout{64, {}, false}, d);
  EXPECT_EQ(+d.RecordType, 1);
  EXPECT_EQ(+d.Word1, 0x0102);
  EXPECT_STREQ(d.TimeText, "20180614123000");
  EXPECT_STREQ(d.CardNo, "12345");
  EXPECT_STREQ(d.NumberText, "7");
  EXPECT_EQ(+d.StatusByte, 0x33);
  Bytes r32b(32, 0);
  r32b[0] = 3;
  r32b[28] = 13;
  // Each byte is written as two decimal digits, so 45 (0x2D) appears as 45.
  r32b[24] = 1, r32b[25] = 2, r32b[26] = 3, r32b[27] = 45;
  DecodeClockDownload(r32b, DownloadLayout{64, {}, false}, d);
  EXPECT_STREQ(d.DigitsText, "01020345");
}

TEST(DownloadDecoders, DiningRecords) {
  // K78, format 32: month 6, day 14 (bits 3-4 = 01, bits 9-11 = 110), hour 12 in the word of
  // bytes 10-11: 0b00_01_0110_110_01100 = 0x16CC.
  Bytes r = {0x39, 0x30, 0x21, 0x05, 0x10, 0x00, 0x20, 0x00, 0x00, 0x30, 0xCC, 0x16, 0x18, 0x12, 0x07, 0x00};
  uint8_t x = 0;
  for (size_t i = 0; i < 15; ++i) x ^= r[i];
  r[15] = x;
  TOldDownloadRecord d;
  DecodeDiningDownload(r, DownloadLayout{32, {0, false, 78, 1.0}, false}, d);
  EXPECT_EQ(+d.CheckFailed, 0);
  EXPECT_STREQ(d.CardNo, "77881");
  EXPECT_STREQ(d.TimeText, "20180614123000");
  // Byte 13 (0x12) holds both top parts: its high nibble 1 goes to ValueB, its low nibble 2 to
  // ValueA.
  EXPECT_EQ(+d.ValueB, 0x010010);
  EXPECT_EQ(+d.ValueA, 0x020020);

  // Format 64: bytes 15 and 16 and the hex of bytes 17-24 behind the record's digits.
  Bytes r64(32, 0);
  r64[15] = 0x0F, r64[16] = 0x10, r64[17] = 0xAB, r64[24] = 0xCD;
  uint8_t y = 0;
  for (size_t i = 0; i < 31; ++i) y ^= r64[i];
  r64[31] = y;
  DecodeDiningDownload(r64, DownloadLayout{64, {}, false}, d);
  EXPECT_EQ(+d.CheckFailed, 0);
  // The two values are read by byte offset into the record, not through named fields; memcpy works
  // at any alignment.
  int32_t b15 = 0, b16 = 0;
  const auto* base = reinterpret_cast<const uint8_t*>(&d);
  std::memcpy(&b15, base + kDiningByte15Offset, 4);
  std::memcpy(&b16, base + kDiningByte16Offset, 4);
  EXPECT_EQ(b15, 0x0F);
  EXPECT_EQ(b16, 0x10);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + kDiningTailHexOffset), "AB000000000000CD");
}

}  // namespace
}  // namespace qv::old
