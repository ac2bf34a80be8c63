// Name-list entries packed into and unpacked from device layouts, the half-hour bitmap and its
// period texts, and card-list entries: tables of literal bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "common/text_fields.h"
#include "name_list_codec.h"

namespace qv::deviceapi {
namespace {

// Takes ints so that codes above 127 can be written as plain numbers. Each is narrowed to char, so
// where char is signed 132 is held as a negative value and has to be read back through uint8_t.
std::string Codes(std::initializer_list<int> codes) {
  std::string text;
  for (int c : codes) text.push_back(static_cast<char>(c));
  return text;
}

// The bitmap is filled with 0xFF in each word, meaning all half-hours are open, and every other
// field is zero. Tests that want the period texts to count must clear TimeBits first, because the
// texts are read only for a zero bitmap.
TNameListEntry Entry(int32_t kind, const std::string& card) {
  TNameListEntry e{};
  e.listtype = kind;
  PutFieldText(e.cardno, card);
  for (int32_t& w : e.TimeBits) w = 0xFF;
  return e;
}

// The packed bytes of `e` as far as the format's widths reach, or the result when it fails.
struct Packed {
  int32_t result;
  Bytes bytes;
};
Packed Pack(const TNameListEntry& e, const std::string& format, int32_t model_code = 0) {
  // Left uninitialised on purpose of the checks below: the zero bytes that the tests expect behind
  // short texts or a failed card have to be written by PackNameListEntry itself.
  uint8_t out[kNameListBlockBytes];
  const int32_t rc = PackNameListEntry(e, format, model_code, MutableByteView(out, sizeof out));
  size_t width = 0;
  // The width is summed from the parsed format, since the packer returns only a result. A code
  // without a field adds 0, so {5, 16} gives the three bytes of code 16.
  for (const auto& f : ParseNameListFormat(format)) width += static_cast<size_t>(f.width);
  return {rc, Bytes(out, out + width)};
}

TEST(NameListFormat, FieldWidthsAndOffsets) {
  // Three width rules show in the table. From 144 to 239 the width is the low four bits plus one
  // (159 gives 16), from 129 to 136 it is the low four bits (133 gives 5), and from 112 to 127 it
  // is half the low four bits, rounded down, plus one (114 gives 2). The last four rows are codes
  // without a field.
  const struct {
    int code;
    int32_t width;
  } widths[] = {{16, 3},  {17, 7},  {33, 2},  {34, 1},  {82, 4},  {112, 1}, {114, 2}, {127, 8}, {130, 2},
                {133, 5}, {136, 8}, {144, 1}, {159, 16}, {160, 1}, {175, 16}, {239, 16}, {240, 9}, {241, 1},
                {242, 4}, {243, 4}, {5, 0},   {128, 0}, {137, 0}, {255, 0}};
  for (const auto& w : widths) EXPECT_EQ(NameListFieldWidth(static_cast<uint8_t>(w.code)), w.width) << w.code;

  // Code 9 has no width but still takes a place in the parsed list. Widths 3, 3, 0, 5 and 7
  // therefore put both code 9 and code 148 at offset 6, and code 17 at 11.
  const FmtTypeArray fields = ParseNameListFormat(Codes({16, 131, 9, 148, 17}));
  ASSERT_EQ(fields.size(), 5u);
  const int32_t offsets[] = {0, 3, 6, 6, 11};
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].offset, offsets[i]) << i;
}

TEST(NameListFormat, FixedOrderModelsReorder) {
  // The fixed order is type (16), card (132), then employee number (148), whatever order the
  // format came in.
  const std::string k21_order = Codes({16, 132, 148});
  EXPECT_EQ(OrderNameListFormat(kModelK21, Codes({132, 148, 16})), k21_order);
  for (int32_t m : {kModelK63, kModelK92, kModelK93})
    EXPECT_EQ(OrderNameListFormat(m, Codes({132, 148, 16})), k21_order) << m;
  // These model codes keep the order they are given. Model code 0 is among them, which is why Pack
  // can use it as its default without disturbing a format.
  for (int32_t m : {kModelK95, kModelK68, 0})
    EXPECT_EQ(OrderNameListFormat(m, Codes({132, 148, 16})), Codes({132, 148, 16})) << m;
  // first occurrence of each kind; other codes dropped; the time field last
  EXPECT_EQ(OrderNameListFormat(kModelK63, Codes({17, 33, 150, 131, 130, 145, 224, 165, 240, 16})),
            Codes({16, 131, 150, 165, 224, 17}));
}

TEST(NameListFormat, TypeBytesBothWays) {
  // Without a model, kinds 1, 2 and 3 share the byte 0x0D. K95 keeps them apart: 0x09 for 1, 0x05
  // for 2, and both sets of bits together, 0x0D, for 3. Kind 7 has no byte of its own and packs as
  // 0x00.
  const struct {
    int32_t kind;
    uint8_t byte, k95;
  } packed[] = {{0, 0x0E, 0x0E}, {14, 0x0E, 0x0E}, {1, 0x0D, 0x09}, {2, 0x0D, 0x05}, {3, 0x0D, 0x0D},
                {4, 0x09, 0x09}, {12, 0x0C, 0x0C}, {7, 0x00, 0x00}};
  for (const auto& p : packed) {
    EXPECT_EQ(TypeByteOfKind(p.kind, 0), p.byte) << p.kind;
    EXPECT_EQ(TypeByteOfKind(p.kind, kModelK95), p.k95) << p.kind;
  }
  // The way back loses what packing merged: 0x0D reads as kind 1, but as 3 on K95. The bytes 0x3E
  // and 0x3D give 16 plus the kind of the low half, so 0x3D is 17, or 19 on K95. A packed kind 7
  // comes back as 0.
  const struct {
    uint8_t byte;
    int32_t kind, k95;
  } unpacked[] = {{0x0E, 0, 0}, {0x0D, 1, 3},  {0x0F, 1, 3},  {0x05, 2, 2},   {0x09, 1, 1},
                  {0x0C, 12, 12}, {0x3E, 16, 16}, {0x3D, 17, 19}, {0x00, 0, 0}};
  for (const auto& u : unpacked) {
    EXPECT_EQ(KindOfTypeByte(u.byte, 0), u.kind) << int{u.byte};
    EXPECT_EQ(KindOfTypeByte(u.byte, kModelK95), u.k95) << int{u.byte};
  }
}

TEST(NameListEntryPacking, FieldTable) {
  // One entry serves all the cases, each of which picks its own fields by format. Card 300000 is
  // 0x0493E0, stored high byte first and padded in front with zeros when the field is wider.
  TNameListEntry e = Entry(0, "300000");
  PutFieldText(e.emp_no, "E7");
  // Texts are cut to the width of the field without a closing NUL: code 163 is four bytes wide and
  // keeps just NAME. Shorter ones such as E7 are filled up with zeros.
  PutFieldText(e.emp_name, "NAME-LONGER-THAN-FIELD");
  // Read as hex digit pairs, not as characters, so the four digits become the two bytes 0x12 0xAB.
  PutFieldText(e.password, "12ab");
  // Field 34 is one byte wide and takes the low byte, so 0x1234 is sent as 0x34.
  e.right = 0x1234;
  // Field 240 joins three members in nine bytes: the allowance high byte first, then
  // allowance_time, where -1 becomes four 0xFF bytes, then one byte of AllowanceType.
  e.allowance = 0x01020304;
  e.allowance_time = -1;
  e.AllowanceType = 7;
  e.Blacknametimes = 3;
  PutFieldText(e.AllowanceStart, "a0b0c0d0");
  PutFieldText(e.AllowanceEnd, "0102");  // shorter than 8: stays zero
  // A pair that is not hex becomes a zero byte here and the entry still packs, giving 0, 1, 2, 3.
  // The password and AllowanceStart are stricter and fail the whole entry.
  PutFieldText(e.Field82Text, "zz010203");
  e.week = 5;
  const struct {
    std::string format;
    int32_t model_code;
    Bytes bytes;
  } cases[] = {
      {Codes({16, 131}), 0, {0x0E, 0xFF, 0xFF, 0x04, 0x93, 0xE0}},
      {Codes({136}), 0, {0, 0, 0, 0, 0, 0x04, 0x93, 0xE0}},
      {Codes({146, 163}), 0, {'E', '7', 0, 'N', 'A', 'M', 'E'}},
      {Codes({33, 34, 241}), 0, {0x12, 0xAB, 0x34, 0x03}},
      {Codes({240}), 0, {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 7}},
      {Codes({242, 243, 82}), 0, {0xA0, 0xB0, 0xC0, 0xD0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03}},
      {Codes({17}), 0, {5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {Codes({5, 16}), kModelK95, {0x0E, 0xFF, 0xFF}},  // code 5 has no field
  };
  for (const auto& c : cases) {
    const Packed p = Pack(e, c.format, c.model_code);
    EXPECT_EQ(p.result, kOk);
    // The label is the first code of the format read as a char, so where char is signed code 136
    // shows up as -120 in a failure message.
    EXPECT_EQ(p.bytes, c.bytes) << static_cast<int>(c.format[0]);
  }
  EXPECT_EQ(Pack(Entry(1, "5"), Codes({16}), kModelK95).bytes, (Bytes{0x09, 0xFF, 0xFF}));
}

// Hex card fields: the text padded in front to the first hex code's width, its last digits.
TEST(NameListEntryPacking, HexCards) {
  EXPECT_EQ(Pack(Entry(0, "1a2b"), Codes({115})).bytes, (Bytes{0x1A, 0x2B}));
  EXPECT_EQ(Pack(Entry(0, "b"), Codes({117})).bytes, (Bytes{0x00, 0x00, 0x0B}));
  // Digits in front of the field's width are dropped without an error, so ffaabbcc is stored as BB
  // CC. Number cards behave differently and are refused when too large.
  EXPECT_EQ(Pack(Entry(0, "ffaabbcc"), Codes({115})).bytes, (Bytes{0xBB, 0xCC}));
  EXPECT_EQ(Pack(Entry(0, "ab"), Codes({112})).bytes, (Bytes{0x00}));  // one-byte hex codes carry nothing
}

// A number card wider than its field is refused, never stored as its low bytes (another card).
TEST(NameListEntryPacking, NumberCardsMustFitTheirField) {
  // 4294967295 is the largest value that four bytes hold. One more is refused by code 132 but fits
  // the five bytes of code 133, and 65536 needs a third byte that code 130 does not have.
  EXPECT_EQ(Pack(Entry(0, "4294967295"), Codes({132})).bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Pack(Entry(0, "4294967296"), Codes({132})).result, kCardNumberError);
  EXPECT_EQ(Pack(Entry(0, "65536"), Codes({130})).result, kCardNumberError);
  EXPECT_EQ(Pack(Entry(0, "4294967296"), Codes({133})).bytes, (Bytes{0x01, 0x00, 0x00, 0x00, 0x00}));
}

TEST(NameListEntryPacking, TextsThatDoNotReadGive12) {
  TNameListEntry bad_password = Entry(0, "1");
  PutFieldText(bad_password.password, "12g0");
  TNameListEntry bad_start = Entry(0, "1");
  PutFieldText(bad_start.AllowanceStart, "0102030g");
  // The bitmap is cleared so that the texts are consulted at all. They then fail because 08:15
  // does not lie on a half-hour.
  TNameListEntry bad_periods = Entry(2, "1");
  std::memset(bad_periods.TimeBits, 0, sizeof bad_periods.TimeBits);
  PutFieldText(bad_periods.BeginPass, "0815");
  PutFieldText(bad_periods.EndPass, "0900");
  const struct {
    TNameListEntry entry;
    std::string format;
  } cases[] = {
      {Entry(0, "12x"), Codes({16, 131})},  {Entry(0, ""), Codes({131})},     {Entry(0, "-5"), Codes({131})},
      {Entry(0, "xy"), Codes({115})},       {bad_password, Codes({33})},     {bad_start, Codes({242})},
      {bad_periods, Codes({17})},
  };
  // An empty card and a signed one such as -5 count as unreadable too, not as zero or a wrapped
  // number.
  for (const auto& c : cases) EXPECT_EQ(Pack(c.entry, c.format).result, kBadParameter) << FieldText(c.entry.cardno);
  // the fields before the card stay, the rest is zero
  EXPECT_EQ(Pack(Entry(0, "12x"), Codes({16, 131})).bytes, (Bytes{0x0E, 0xFF, 0xFF, 0, 0, 0}));
}

// A zero bitmap word with period texts: the bitmap comes from the texts.
TEST(NameListEntryPacking, BitmapFromPeriodTexts) {
  TNameListEntry e = Entry(2, "1");
  e.week = 3;
  std::memset(e.TimeBits, 0, sizeof e.TimeBits);
  PutFieldText(e.BeginPass, "08001330");
  PutFieldText(e.EndPass, "10001400");
  // Half-hours are numbered from midnight, lowest bit first. 08:00 to 10:00 covers numbers 16 to
  // 19, the low four bits of byte 2 (0x0F), and 13:30 to 14:00 is number 27, bit 3 of byte 3
  // (0x08). The leading 3 is the week.
  EXPECT_EQ(Pack(e, Codes({17})).bytes, (Bytes{3, 0, 0, 0x0F, 0x08, 0, 0}));
  // a full 20-character text has no NUL
  PutFieldText(e.BeginPass, "00000100020003000400");
  PutFieldText(e.EndPass, "00300130023003300430");
  // The five periods are half-hours 0, 2, 4, 6 and 8, giving 0x55 and 0x01. Reading has to stop at
  // the field's width, as no terminator follows the text.
  EXPECT_EQ(Pack(e, Codes({17})).bytes, (Bytes{3, 0x55, 0x01, 0, 0, 0, 0}));
}

TEST(PeriodTexts, BothWays) {
  // Each text must be in the form the way back produces: neighbouring half-hours merged into one
  // period, periods in rising order, midnight at the end written as 2400. The period 2330 to 2400
  // is half-hour 47, the top bit of the last byte.
  const struct {
    std::string start, end;
    TimeBitmap bits;
  } cases[] = {
      {"08001330", "10001400", {0, 0, 0x0F, 0x08, 0, 0}},
      {"0000", "2400", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"", "", {0, 0, 0, 0, 0, 0}},
      {"2330", "2400", {0, 0, 0, 0, 0, 0x80}},
  };
  for (const auto& c : cases) {
    TimeBitmap bits{};
    ASSERT_TRUE(PeriodTextsToTimeBits(c.start, c.end, bits)) << c.start;
    EXPECT_EQ(bits, c.bits) << c.start;
    std::string start, end;
    TimeBitsToPeriods(c.bits, start, end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST(PeriodTexts, InvalidTexts) {
  // The pairs fail, in order, for an end before its start, a start and then an end off the
  // half-hour, a time past 2400, a missing end, a letter, a sign, and two starts with a single
  // end.
  const struct {
    std::string start, end;
  } cases[] = {{"1000", "0800"}, {"0815", "0900"}, {"0800", "0845"}, {"2430", "2430"}, {"0800", ""},
               {"08a0", "0900"}, {"-800", "0900"}, {"08000900", "1000"}};
  for (const auto& c : cases) {
    TimeBitmap bits{};
    EXPECT_FALSE(PeriodTextsToTimeBits(c.start, c.end, bits)) << c.start << "-" << c.end;
    // A refused text leaves no partial result. In the last case the first period, 0800 to 1000, is
    // valid by itself, yet no bit of it is set.
    EXPECT_EQ(bits, TimeBitmap{});
  }
}

TEST(NameListEntryUnpacking, RoundTrip) {
  TNameListEntry e = Entry(0, "300000");
  PutFieldText(e.emp_no, "E7");
  PutFieldText(e.password, "12ab");
  PutFieldText(e.AllowanceEnd, "0a0b0c0d");
  e.week = 4;
  // TimeBits holds one bitmap byte per 32-bit word, so the array copied here must be of int32_t
  // too.
  const int32_t bits[6] = {0, 0, 0x0F, 0x08, 0, 0};
  std::memcpy(e.TimeBits, bits, sizeof bits);
  const std::string format = Codes({16, 131, 148, 33, 243, 17});
  const Packed p = Pack(e, format);
  ASSERT_EQ(p.result, kOk);
  // Declared without an initialiser, so the values checked below rely on the unpacker filling
  // them.
  TNameListEntry out;
  UnpackNameListEntry(p.bytes, ParseNameListFormat(format), 0, 9, out);
  EXPECT_EQ(out.listtype, 0);
  // A number card comes back as ten digits with leading zeros, not as the text that was packed, so
  // callers can't compare the two as strings.
  EXPECT_EQ(FieldText(out.cardno), "0000300000");
  EXPECT_EQ(FieldText(out.emp_no), "E7");
  EXPECT_EQ(FieldText(out.password), "12ab");
  EXPECT_EQ(FieldText(out.AllowanceEnd), "0a0b0c0d");
  EXPECT_EQ(out.week, 4);
  EXPECT_EQ(std::vector<int32_t>(out.TimeBits, out.TimeBits + 6), std::vector<int32_t>(bits, bits + 6));
  // The packed entry had no period texts. These are worked out from the bitmap during unpacking.
  EXPECT_EQ(FieldText(out.BeginPass), "08001330");
  EXPECT_EQ(FieldText(out.EndPass), "10001400");
  EXPECT_EQ(out.DevId, 9);

  // a format without a time field: no time group, no restriction
  UnpackNameListEntry(p.bytes, ParseNameListFormat(Codes({16})), 0, 9, out);
  // The same entry is reused and still held week 4 and two periods, so this shows that unpacking
  // resets what the format does not carry.
  EXPECT_EQ(out.week, kNoTimeGroup);
  EXPECT_EQ(out.TimeBits[5], 0xFF);
  EXPECT_EQ(FieldText(out.BeginPass), "0000");
  EXPECT_EQ(FieldText(out.EndPass), "2400");
}

// The device's count, entry length and data length all bound the entries unpacked.
TEST(NameListBlockUnpacking, CountIsClamped) {
  uint8_t reply[kNameListBlockBytes];
  std::memset(reply, 0x41, sizeof reply);
  // The number unpacked is the smallest of the device's count, 16, and the whole entries in the
  // data, whose length is held between 0 and the block size. So 1024 / 100 gives 10, 1024 / 60
  // gives 17 and is cut to 16, and 100 / 60 gives 1. A zero entry length is an error, as it can't
  // be divided by.
  const struct {
    int32_t entry_length, data_length, count, unpacked, result;
  } cases[] = {{100, 1024, 40, 10, kOk}, {60, 1024, 40, 16, kOk},  {60, 1024, 3, 3, kOk}, {60, 100, 16, 1, kOk},
               {60, 5000, 40, 16, kOk},  {0, 1024, 4, 0, kFunctionFailed}, {10, 1024, 0, 0, kOk}, {10, -5, 4, 0, kOk}};
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  for (const auto& c : cases) {
    // Starts at -1 so that a result of 0 has to be written by the call, even when it fails.
    int32_t unpacked = -1;
    EXPECT_EQ(UnpackNameListBlock(Codes({144 + 15}), c.entry_length, c.data_length, c.count, reply, 0, 1, block,
                                  unpacked),
              c.result);
    EXPECT_EQ(unpacked, c.unpacked) << c.entry_length << " " << c.count;
  }
}

// Entries that start with a type field are read by the model's fixed order; a format without
// card field fills the card number from the employee number.
TEST(NameListBlockUnpacking, FixedOrderAndEmployeeKeyedEntries) {
  // The bytes run type, card, employee number, although the format passed below names the card
  // first. Read in the format's own order the card would be 0x0EFFFF00 instead of 300000.
  uint8_t reply[kNameListBlockBytes] = {0x0E, 0xFF, 0xFF, 0x00, 0x04, 0x93, 0xE0, 'E', '7'};
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  int32_t unpacked = 0;
  ASSERT_EQ(UnpackNameListBlock(Codes({132, 146, 16}), 9, 9, 1, reply, kModelK21, 1, block, unpacked), kOk);
  ASSERT_EQ(unpacked, 1);
  EXPECT_EQ(block[0].listtype, 0);
  EXPECT_EQ(FieldText(block[0].cardno), "0000300000");
  EXPECT_EQ(FieldText(block[0].emp_no), "E7");

  // Here the model keeps the format's order: five bytes of employee number, then the type. The
  // employee number need not be numeric to become the card.
  const uint8_t keyed[kNameListBlockBytes] = {'A', '1', '2', 0, 0, 0x0D, 0xFF, 0xFF};
  ASSERT_EQ(UnpackNameListBlock(Codes({148, 16}), 8, 8, 1, keyed, 0, 1, block, unpacked), kOk);
  EXPECT_EQ(FieldText(block[0].cardno), "A12");
  EXPECT_EQ(block[0].listtype, 1);
}

TEST(NameListBlockPacking, EntriesMustFitOneBlock) {
  std::vector<TNameListEntry> entries(16, Entry(0, "1"));
  uint8_t block[kNameListBlockBytes];
  int32_t length = -1;
  // 16 entries of 65 bytes make 1040, over the block's 1024. The length is set to 0 on refusal,
  // while 64 bytes each fill the block exactly.
  EXPECT_EQ(PackNameListBlock(entries.data(), 16, Codes({16, 131}), 65, 0, block, length), kBadParameter);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(PackNameListBlock(entries.data(), 16, Codes({16, 131}), 64, 0, block, length), kOk);
  EXPECT_EQ(length, 1024);
  ASSERT_EQ(PackNameListBlock(entries.data(), 2, Codes({16, 131}), 8, 0, block, length), kOk);
  // The entry length may exceed the six bytes of the fields, and the two left over are zero. The
  // 0xFF at index 16 shows that the space behind the last entry is filled with 0xFF; the call
  // before had left a zero there.
  EXPECT_EQ(Bytes(block, block + 17), (Bytes{0x0E, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0x0E, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0xFF}));
}

TEST(CardListEntries, BuiltByTheCardFormat) {
  // The option bits follow the codes found: 0x01 for code 17, 0x02 for the employee number, 0x04
  // for the name and 0x08 for the custom text, which counts only when custom is true. Code 17 adds
  // no bytes to the entry. A format without a card code fails with the card number error.
  const struct {
    std::string format;
    bool custom;
    std::string card;
    int32_t result;
    Bytes entry;
    uint8_t options;
  } cases[] = {
      {Codes({131, 145, 161}), false, "300000", kOk, {0x04, 0x93, 0xE0, 'E', '7', 'N', 0}, 0x06},
      {Codes({133, 17}), false, "255", kOk, {0, 0, 0, 0, 0xFF}, 0x01},
      {Codes({130, 131}), false, "300000", kOk, {0x04, 0x93, 0xE0}, 0x00},  // the last card code counts
      {Codes({131, 177}), true, "1", kOk, {0, 0, 1, 'C', 0}, 0x08},
      {Codes({131, 177}), false, "1", kOk, {0, 0, 1}, 0x00},
      {Codes({130}), false, "70000", kCardNumberError, {}, 0x00},
      {Codes({131}), false, "3e5", kCardNumberError, {}, 0x00},
      {Codes({131}), false, "-1", kCardNumberError, {}, 0x00},
      {Codes({145}), false, "1", kCardNumberError, {}, 0x02},
  };
  for (const auto& c : cases) {
    const CardFormat f = ParseCardFormat(c.format, c.custom);
    // One text per text field in the order of their codes, so 145 takes E7, 161 takes N and 177
    // takes C. The three left out are empty views.
    const std::string_view texts[6] = {"E7", "N", "C"};
    Bytes entry;
    EXPECT_EQ(BuildCardEntry(f, c.card, texts, entry), c.result) << c.card;
    // On failure the entry stays empty, so a refused card can't leave half its bytes behind.
    EXPECT_EQ(entry, c.entry) << c.card;
    EXPECT_EQ(f.Options(), c.options) << c.card;
  }
}

TEST(CardListEntries, ListTextsSplitIntoLines) {
  // CR LF, a lone LF and a lone CR each end one line, and a break at the very end does not start
  // another. The parts are views into the text passed in, which must outlive them.
  EXPECT_EQ(SplitLines("1\r\n2\n3\r4\r\n"), (std::vector<std::string_view>{"1", "2", "3", "4"}));
  // An empty line in the middle is kept, since dropping it would shift all later lines to another
  // index.
  EXPECT_EQ(SplitLines("1\r\n\r\n2"), (std::vector<std::string_view>{"1", "", "2"}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace qv::deviceapi
