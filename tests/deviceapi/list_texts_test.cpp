/*
 * Exercises the text and record helpers on plain values, with no device or link involved. One
 * group looks up a bracketed value by key and splits a text into lines; the other packs a card
 * number and text fields into fixed-width bytes, first for one record and then for whole columns
 * of lines joined end to end. Number and text rules are settled on single records, so the list
 * tests concentrate on column lengths and on stopping early. Output buffers are often filled or
 * reused beforehand, because a failed call must clear them too.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "deviceapi/list_texts.h"

namespace qv::deviceapi {
namespace {

// The filler means Text finds an end only where ParseLineValue wrote a terminator, so a lookup
// that fails must write one as well.
struct ValueBuffer {
  std::array<char, kLineValueSize> bytes;
  ValueBuffer() { bytes.fill('#'); }
  std::string Text() const { return std::string(bytes.data()); }
};

TEST(ParseLineValue, KeyCases) {
  const std::string list = "[DevId]=[7],[Name]=[Li Lei],[CardNo]=[],[name]=[Han],[Dept]=[Sales]";
  struct Case {
    std::string_view key;
    bool found;
    std::string_view value;
  };
  const Case cases[] = {
      {"DevId", true, "7"},       // first pair loses its opening bracket
      {"devid", true, "7"},       // letter case does not matter
      {"NAME", true, "Han"},      // the last matching pair wins
      {"CardNo", true, ""},       // brackets holding nothing
      {"Dept", true, "Sales"},    // last pair loses its closing bracket
      {"Dep", false, ""},         // a key must be followed by its bracket
      {"Missing", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // A fresh buffer for each key keeps the previous value from passing as this one's.
    ValueBuffer out;
    EXPECT_EQ(ParseLineValue(list, c.key, out.bytes), c.found) << c.key;
    EXPECT_EQ(out.Text(), c.value) << c.key;
  }
}

TEST(ParseLineValue, GbkKeysCompareBothBytesExactly) {
  // 0xB0 0x41 and 0xB0 0x61 are two different characters whose trail bytes are the letters A, a.
  const std::string list = "[\xB0\x41]=[one],[x]=[two]";
  ValueBuffer out;
  // Folding letter case byte by byte would turn 0x41 into 0x61 and match the wrong character, so
  // trail bytes must be left out of it.
  EXPECT_FALSE(ParseLineValue(list, "\xB0\x61", out.bytes));
  EXPECT_TRUE(ParseLineValue(list, "\xB0\x41", out.bytes));
  EXPECT_EQ(out.Text(), "one");
}

TEST(ParseLineValue, LongValueIsCutAndTerminated) {
  const std::string value(2000, 'v');
  const std::string list = "[a]=[1],[long]=[" + value + "]";
  ValueBuffer out;
  ASSERT_TRUE(ParseLineValue(list, "long", out.bytes));
  EXPECT_EQ(out.Text(), value.substr(0, kLineValueSize - 1));
  EXPECT_EQ(out.bytes.back(), '\0');
}

TEST(ParseLineValue, EmptyListAndOverlongKey) {
  ValueBuffer out;
  EXPECT_FALSE(ParseLineValue("", "a", out.bytes));
  // A failed lookup clears the whole buffer, not just its first byte.
  EXPECT_EQ(out.bytes, (std::array<char, kLineValueSize>{}));
  const std::string key(300, 'k');
  // Only the first 255 characters of the key take part.
  EXPECT_TRUE(ParseLineValue("[" + key.substr(0, 255) + "]=[v]", key, out.bytes));
  EXPECT_EQ(out.Text(), "v");
}

TEST(TextToLines, LineBreaks) {
  using L = std::vector<std::string>;
  // A break ends a line and does not start one, so an empty text has no lines, a lone break gives
  // one empty line, and a final break adds nothing.
  EXPECT_EQ(TextToLines(""), L{});
  EXPECT_EQ(TextToLines("a"), L{"a"});
  EXPECT_EQ(TextToLines("a\r\nb\nc\rd"), (L{"a", "b", "c", "d"}));
  EXPECT_EQ(TextToLines("a\r\n"), L{"a"});
  EXPECT_EQ(TextToLines("a\r\n\r\nb"), (L{"a", "", "b"}));
  EXPECT_EQ(TextToLines("\n"), L{""});
  EXPECT_EQ(TextToLines("a\n\r"), (L{"a", ""}));  // LF then CR: two breaks
}

TEST(BuildFixedRecord3, Numbers) {
  struct Case {
    Widths3 widths;
    std::string_view number;
    Result result;
    Bytes record;
  };
  // 70000 is 0x011170, which needs three bytes and so fails at width 2. The limit is not the width
  // alone: 2^40 is refused even with eight bytes. A card field of width 0 is refused as well.
  const Case cases[] = {
      {{4, 0, 0}, "1", kOk, {0x00, 0x00, 0x00, 0x01}},
      {{2, 0, 0}, "70000", kCardNumberError, {}},
      {{3, 0, 0}, "70000", kOk, {0x01, 0x11, 0x70}},
      {{5, 0, 0}, "4294967296", kOk, {0x01, 0x00, 0x00, 0x00, 0x00}},
      {{8, 0, 0}, "1099511627776", kCardNumberError, {}},  // 2^40
      {{4, 0, 0}, "-1", kCardNumberError, {}},             // would be card FF
      {{4, 0, 0}, "-0", kOk, {0x00, 0x00, 0x00, 0x00}},
      {{4, 0, 0}, "12x", kCardNumberError, {}},
      {{4, 0, 0}, "", kCardNumberError, {}},
      {{0, 2, 0}, "1", kCardNumberError, {}},
  };
  for (const auto& c : cases) {
    // The stray byte proves that success replaces the record and failure empties it.
    Bytes record{0xEE};
    EXPECT_EQ(BuildFixedRecord3(c.widths, {c.number, "", ""}, record), c.result) << c.number;
    EXPECT_EQ(record, c.record) << c.number;
  }
}

TEST(BuildFixedRecord3, TextFieldsAreCutAndZeroFilled) {
  Bytes record;
  // 258 is 0x0102, ABCDE is cut to its three-byte field, and xy is filled up to four with zeros.
  ASSERT_EQ(BuildFixedRecord3({2, 3, 4}, {"258", "ABCDE", "xy"}, record), kOk);
  EXPECT_EQ(record, (Bytes{0x01, 0x02, 'A', 'B', 'C', 'x', 'y', 0, 0}));
}

TEST(BuildFixedRecord7, FieldsOfWidthZeroAreLeftOut) {
  Bytes record;
  // The two fields of width 0 are passed as "no" and must leave no trace: 1 + 2 + 1 + 3 + 1 gives
  // eight bytes.
  ASSERT_EQ(BuildFixedRecord7({1, 2, 0, 1, 0, 3, 1}, {"9", "ab", "no", "c", "no", "defg", "h"}, record), kOk);
  EXPECT_EQ(record, (Bytes{0x09, 'a', 'b', 'c', 'd', 'e', 'f', 'h'}));
  // 256 is one more than a single byte holds, and the record left by the call above must be gone
  // afterwards.
  EXPECT_EQ(BuildFixedRecord7({1, 1, 1, 1, 1, 1, 1}, {"256", "", "", "", "", "", ""}, record), kCardNumberError);
  EXPECT_TRUE(record.empty());
}

TEST(BuildFixedRecords3, ListsOfLines) {
  const std::vector<std::string> numbers = {"1", "2", "3"};
  const std::vector<std::string> names = {"aa", "bbb", "c"};
  const std::vector<std::string> none;
  const std::vector<std::string> short_list = {"x", "y"};
  const std::vector<std::string> bad_numbers = {"1", "-1", "3"};

  struct Case {
    const char* what;
    Widths3 widths;
    std::array<LineList, 3> lists;
    Result result;
    Bytes records;
  };
  // In the first case the second record is 2, then bbb cut to two bytes, then cut to one. In the
  // third, c is followed by a zero to fill its two-byte field.
  const Case cases[] = {
      {"all fields", {1, 2, 1}, {numbers, names, names}, kOk,
       {1, 'a', 'a', 'a', 2, 'b', 'b', 'b', 3, 'c', 0, 'c'}},
      {"an empty text list leaves its field zero", {1, 2, 0}, {numbers, none, none}, kOk,
       {1, 0, 0, 2, 0, 0, 3, 0, 0}},
      {"a short list is not read past", {1, 1, 1}, {numbers, names, short_list}, kBadParameter, {}},
      {"a short list of width 0 is not read", {1, 1, 0}, {numbers, names, short_list}, kOk,
       {1, 'a', 2, 'b', 3, 'c'}},
      {"the first bad number ends the build", {1, 1, 1}, {bad_numbers, names, names}, kCardNumberError, {}},
      {"no numbers: no records", {1, 1, 1}, {none, names, names}, kOk, {}},
  };
  for (const auto& c : cases) {
    Bytes records{0xEE};
    EXPECT_EQ(BuildFixedRecords3(c.widths, c.lists, records), c.result) << c.what;
    // The bad number is second in its list, so a record for the first may already exist; nothing
    // of it may be left.
    EXPECT_EQ(records, c.records) << c.what;
  }
}

TEST(BuildFixedRecords3, TotalOf24BytesIsNotAFailure) {
  // 24 bytes of records: the size is the buffer's, apart from the result.
  const std::vector<std::string> numbers(6, "1");
  Bytes records;
  ASSERT_EQ(BuildFixedRecords3({4, 0, 0}, {numbers, {}, {}}, records), kOk);
  EXPECT_EQ(records.size(), 24u);
}

TEST(BuildFixedRecords7, ShortListFails) {
  const std::vector<std::string> numbers = {"1", "2"};
  const std::vector<std::string> one = {"a"};
  const std::vector<std::string> two = {"a", "b"};
  Bytes records;
  // Only the last column is short, so the check has to reach all seven lists, not just the first
  // few.
  EXPECT_EQ(BuildFixedRecords7({1, 1, 1, 1, 1, 1, 1}, {numbers, two, two, two, two, two, one}, records),
            kBadParameter);
  EXPECT_TRUE(records.empty());
  ASSERT_EQ(BuildFixedRecords7({1, 1, 1, 1, 1, 1, 1}, {numbers, two, two, two, two, two, two}, records), kOk);
  EXPECT_EQ(records, (Bytes{1, 'a', 'a', 'a', 'a', 'a', 'a', 2, 'b', 'b', 'b', 'b', 'b', 'b'}));
}

}  // namespace
}  // namespace qv::deviceapi
