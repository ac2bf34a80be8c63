/*
 * Checks text conversion between GBK and Big5, which also changes between simplified and
 * traditional characters. One path looks up byte pairs in tables and keeps the length of the text;
 * the other goes through the code pages and writes '?' for what the target lacks. Fixed samples
 * pin both paths and the lookup indexes, and sweeps over the code ranges compare the paths with
 * each other and with the device API's converter.
 */
#include "gbbig5/gb2big5.h"

#include <gtest/gtest.h>

#include <string>

#include "gbbig5/gbk2big5.h"
#include "platform/codepage.h"

namespace qv {
namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up do not turn negative and index before
  // the digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct TextCase {
  const char* what;
  std::string in;
  std::string out;
};

TEST(GB2Big5Table, GbkToBig5) {
  // Each output is as long as its input: a character without a Big5 form gives two blanks, and
  // bytes that make no pair of the table are copied. After a bad trail byte only the lead is
  // passed over, so in B0 41 B0 A1 the second B0 still starts a pair. The literal is split before
  // b because b would otherwise count as a digit of the hex escape.
  const TextCase cases[] = {
      {"ideographic space", "\xA1\xA1", "\xA1\x40"},
      {"same character in both scripts", "\xB0\xA1", "\xB0\xDA"},
      {"simplified becomes traditional", "\xC3\xC5\xBA\xBA", "\xAA\xF9\xBA\x7E"},
      {"row 0xF7 converts as pairs", "\xF7\xA1\xB0\xA1", "\xF7\xB4\xB0\xDA"},
      {"no Big5 form: two blanks", "a\xC7\xA5" "b", "a  b"},
      {"ASCII unchanged", "Card 0123\r\n~", "Card 0123\r\n~"},
      {"lone lead byte at the end is kept", "\xB0\xA1\xB0", "\xB0\xDA\xB0"},
      {"codes outside the table are copied", "\x81\x40\xF8\xA1z\xA1\xA0", "\x81\x40\xF8\xA1z\xA1\xA0"},
      {"bad trail byte: lead copied, next byte starts over", "\xB0\x41\xB0\xA1", "\xB0\x41\xB0\xDA"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(GB2Big5::GBToBig5ByTable(c.in)), Hex(c.out)) << c.what;
}

TEST(GB2Big5Table, Big5ToGbk) {
  const TextCase cases[] = {
      {"first character", "\xA4\x40", "\xD2\xBB"},
      {"traditional becomes simplified", "\xAA\xF9\xBA\x7E", "\xC3\xC5\xBA\xBA"},
      // iconv's CP950 defines A1 40 (U+3000), so it maps back to GBK's ideographic space.
      {"ideographic space", "\xA1\x40", "\xA1\xA1"},
      {"user-defined area: two blanks", "\xFA\x40", "  "},
      {"ASCII unchanged", "No.7 ok", "No.7 ok"},
      {"lone lead byte at the end is kept", "\xA4\x40\xA4", "\xD2\xBB\xA4"},
      {"trail 0x7F..0xA0 is no pair", "\xA4\x7F\xA4\xA0", "\xA4\x7F\xA4\xA0"},
      {"lead below 0xA1 has no slot", "\x81\x40", "\x81\x40"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(GB2Big5::Big5ToGBByTable(c.in)), Hex(c.out)) << c.what;
}

TEST(GB2Big5CodePages, WholeTexts) {
  ASSERT_TRUE(platform::IsValidCodePage(936) && platform::IsValidCodePage(950));
  EXPECT_EQ(Hex(GB2Big5::GBToBig5("\xC3\xC5\xBA\xBA")), Hex("\xAA\xF9\xBA\x7E"));
  // Here the text gets shorter: the two-byte character becomes one '?', where the table path
  // writes two blanks.
  EXPECT_EQ(GB2Big5::GBToBig5("a\xC7\xA5" "b"), "a?b") << "simplified character without a Big5 form";
  EXPECT_EQ(Hex(GB2Big5::GBToBig5("\xC6\xF4")), Hex("\xB1\xD2")) << "the form Big5 holds among several";
  EXPECT_EQ(GB2Big5::GBToBig5("ID:42\r\n"), "ID:42\r\n");
  EXPECT_EQ(Hex(GB2Big5::Big5ToGB("\xAA\xF9\xA4\x40")), Hex("\xC3\xC5\xD2\xBB"));
  // The table path keeps a lone lead byte as it is; this path replaces it.
  EXPECT_EQ(GB2Big5::Big5ToGB("x\xA4"), "x?") << "incomplete character at the end";
  EXPECT_EQ(GB2Big5::GBToBig5(""), "");
  EXPECT_EQ(GB2Big5::Big5ToGB(""), "");
  EXPECT_EQ(GB2Big5::AnsiToWideCP("\xC3\xC5", 0), u"门") << "code page 0 is GBK";
  // No script change happens at this level, so the simplified character has no code in 950 and the
  // given substitute is written.
  EXPECT_EQ(GB2Big5::WideToAnsiCP(u"门", 950, '#'), "#");
  EXPECT_EQ(GB2Big5::AnsiToWideCP("abc", 4711), u"");
}

TEST(GB2Big5Characters, RangeAndLength) {
  // The samples sit on both sides of U+4E00 and U+9FA5, and the outer neighbours 4DFF and 9FA6
  // must pass unchanged. One UTF-16 unit gives one unit, so unpaired surrogates pass as well.
  const std::u16string in = u"\u4DFF\u4E00\u95E8\u9F99\u9FA5\u9FA6A\u3000";
  const std::u16string trad = GB2Big5::WideSimpToTrad(in);
  EXPECT_EQ(trad, u"\u4DFF\u4E00\u9580\u9F8D\u9FA5\u9FA6A\u3000");
  EXPECT_EQ(GB2Big5::WideTradToSimp(trad), u"\u4DFF\u4E00\u95E8\u9F99\u9FA5\u9FA6A\u3000");
  std::u16string lone_surrogates{u'\xD800', u'x', u'\xDC00'};
  EXPECT_EQ(GB2Big5::WideSimpToTrad(lone_surrogates), lone_surrogates);
  EXPECT_EQ(GB2Big5::WideTradToSimp(u""), u"");
}

// The character forms the tables choose: the first traditional form Big5 holds, else one GBK
// holds; the first simplified form.
TEST(GB2Big5Characters, ChosenForms) {
  const TextCase to_big5[] = {
      {"干: the first of its forms", "\xB8\xC9", "\xB7\x46"},
      {"余: the first of its forms", "\xD3\xE0", "\xBE\x6C"},
      {"峯: a traditional form Big5 lacks goes to the one it holds", "\x8D\x6F", "\xAE\x70"},
      {"坂: no traditional form Big5 holds", "\xDB\xE0", "?"},
  };
  for (const auto& c : to_big5) EXPECT_EQ(Hex(GB2Big5::GBToBig5(c.in)), Hex(c.out)) << c.what;
  const TextCase to_gbk[] = {
      {"俱 is simplified already", "\xAD\xD1", "\xBE\xE3"},
      {"冑 becomes 胄", "\xAB\x60", "\xEB\xD0"},
      {"諮 becomes 咨", "\xBF\xD4", "\xD7\xC9"},
  };
  for (const auto& c : to_gbk) EXPECT_EQ(Hex(GB2Big5::Big5ToGB(c.in)), Hex(c.out)) << c.what;
  // A form outside GBK is never taken: 鲃 keeps itself.
  EXPECT_EQ(GB2Big5::WideSimpToTrad(u"\u9C83"), u"\u9C83");
}

// The device API's unit maps through the same character tables, so both units give every
// character the same form.
TEST(GB2Big5Characters, BothUnitsAgree) {
  // A pair that decodes to the replacement character is passed over, so check does not see codes
  // the code page leaves undefined in that way.
  auto each_code = [](unsigned code_page, auto check) {
    for (int hi = 0x81; hi <= 0xFE; ++hi) {
      for (int lo = 0x40; lo <= 0xFE; ++lo) {
        const std::string in{static_cast<char>(hi), static_cast<char>(lo)};
        if (lo != 0x7F && platform::MultiByteToWide(code_page, in) != u"\uFFFD") check(in);
      }
    }
  };
  each_code(platform::kCodePageGbk, [](const std::string& gbk) {
    // ASSERT leaves only this lambda, so the sweep goes on and each differing code is reported.
    ASSERT_EQ(Hex(GBK2Big5::SimplifiedToBig5(gbk)), Hex(GB2Big5::GBToBig5(gbk))) << Hex(gbk);
  });
  each_code(platform::kCodePageBig5, [](const std::string& big5) {
    ASSERT_EQ(Hex(GBK2Big5::Big5ToGB(big5)), Hex(GB2Big5::Big5ToGB(big5))) << Hex(big5);
  });
}

TEST(GB2Big5Codes, DoubleByteTestsAndIndexes) {
  struct CodeCase {
    uint16_t code;
    bool gbk;
    int gb_index;
    bool big5;
    int big5_index;
  };
  // A GB row has 94 places: B0A1 gives (0xB0 - 0xA1) * 94 + 0 = 1410. A Big5 row has 157, 63 for
  // trails 40 to 7E and 94 for A1 to FE: B0A1 gives 15 * 157 + 63 = 2418. The Big5 test is wider
  // than the index: 8140 and A0A1 pass it yet have index -1, so a true result alone does not allow
  // a table access.
  const CodeCase cases[] = {
      {0xA1A1, true, 0, true, 63},
      {0xA140, false, -1, true, 0},
      {0xA17E, false, -1, true, 62},
      {0xA17F, false, -1, false, -1},
      {0xA1FE, true, 93, true, 156},
      {0xA240, false, -1, true, 157},
      {0xB0A1, true, 1410, true, 2418},
      {0xF7A1, true, 8084, true, 13565},
      {0xF7FE, true, 8177, true, 13658},
      {0xF8A1, false, -1, true, 13722},
      {0xFEFE, false, -1, true, 14757},
      {0xA0A1, false, -1, true, -1},
      {0x8140, false, -1, true, -1},
      {0x8040, false, -1, false, -1},
      {0xB0A0, false, -1, false, -1},
      {0xB0FF, false, -1, false, -1},
      {0xFF40, false, -1, false, -1},
      {0x4141, false, -1, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GB2Big5::IsGBKChar(c.code), c.gbk);
    EXPECT_EQ(GB2Big5::GBOrderIndex(c.code), c.gb_index);
    EXPECT_EQ(GB2Big5::IsBig5Char(c.code), c.big5);
    EXPECT_EQ(GB2Big5::Big5OrderIndex(c.code), c.big5_index);
  }
}

// The tables are built from the same code pages and character tables the code-page path uses,
// so the two paths agree on every code a table holds; where a slot holds two blanks, the
// code-page path has no double-byte code either.
TEST(GB2Big5Tables, AgreeWithTheCodePages) {
  auto check = [](uint16_t code, std::string (*by_table)(std::string_view),
                  std::string (*by_code_page)(std::string_view)) {
    const std::string in{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::string table = by_table(in);
    const std::string code_page = by_code_page(in);
    ASSERT_EQ(table.size(), 2u);
    if (table == "  ") {
      EXPECT_TRUE(code_page.size() != 2 || code_page.find('?') != std::string::npos) << Hex(in) << " " << Hex(code_page);
    } else {
      EXPECT_EQ(Hex(table), Hex(code_page)) << Hex(in);
    }
  };
  // 87 rows of 94 places make 8178 codes, the indexes 0 to 8177 of the test above.
  for (int hi = 0xA1; hi <= 0xF7; ++hi) {
    for (int lo = 0xA1; lo <= 0xFE; ++lo) check(static_cast<uint16_t>(hi << 8 | lo), GB2Big5::GBToBig5ByTable, GB2Big5::GBToBig5);
  }
  for (int hi = 0xA1; hi <= 0xFE; ++hi) {
    for (int lo = 0x40; lo <= 0xFE; ++lo) {
      // Trails 7F to A0 belong to no slot; the table path copies such bytes, so there is no entry
      // to compare.
      if (lo > 0x7E && lo < 0xA1) continue;
      check(static_cast<uint16_t>(hi << 8 | lo), GB2Big5::Big5ToGBByTable, GB2Big5::Big5ToGB);
    }
  }
}

}  // namespace
}  // namespace qv
