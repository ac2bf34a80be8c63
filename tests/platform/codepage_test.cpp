/*
 * Checks conversion between byte code pages and UTF-16, the GBK, UTF-8 and Big5 shortcuts built on
 * it, and the questions about code pages and lead bytes. Tables of literal bytes fix the results
 * for good, malformed and unmappable input. An unknown code page gives an empty result, while bad
 * bytes inside a known one are replaced and the rest of the text goes on. The last two tests cover
 * long texts and several threads converting at once.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qv::platform {
namespace {

struct DecodeCase {
  const char* what;
  unsigned code_page;
  std::string bytes;
  std::u16string wide;
};

TEST(CodePage, BytesToWide) {
  // Literals such as "a\xFF" "b" are split because a hex escape takes every hex digit that
  // follows, so "\xFFb" would be read as one escape.
  const DecodeCase cases[] = {
      {"GBK", kCodePageGbk, "A\xC4\xE3\xBA\xC3", u"A你好"},
      {"code page 0 is GBK", kCodePageAnsi, "\xC4\xE3\xBA\xC3", u"你好"},
      {"Big5", kCodePageBig5, "\xA7\x41\xA6\x6E", u"你好"},
      {"UTF-8", kCodePageUtf8, "\xE4\xBD\xA0!", u"你!"},
      {"GB18030 four-byte", kCodePageGb18030, "\x90\x30\x81\x30", u"\U00010000"},
      {"byte GBK does not define", kCodePageGbk, "a\xFF" "b", u"a\uFFFD" "b"},
      {"lead byte with a bad trail byte keeps the trail", kCodePageGbk, "\x81\x20" "c", u"\uFFFD c"},
      {"lone lead byte at the end", kCodePageGbk, "x\xC4", u"x\uFFFD"},
      {"bad UTF-8", kCodePageUtf8, "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"empty", kCodePageGbk, "", u""},
      {"unknown code page", 12345, "abc", u""},
      {"UTF-16 is no byte code page", 1200, "ab", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(MultiByteToWide(c.code_page, c.bytes), c.wide) << c.what;
}

struct EncodeCase {
  const char* what;
  unsigned code_page;
  std::u16string wide;
  char default_char;
  std::string bytes;
  bool used_default;
};

TEST(CodePage, WideToBytes) {
  // One default character stands for one unmappable character, not for one UTF-16 unit: the
  // surrogate pair becomes a single '?'. An unpaired surrogate is replaced too, and the text after
  // it is kept.
  const EncodeCase cases[] = {
      {"GBK", kCodePageGbk, u"A你好", '?', "A\xC4\xE3\xBA\xC3", false},
      {"Big5", kCodePageBig5, u"你好", '?', "\xA7\x41\xA6\x6E", false},
      {"Hangul has no GBK code", kCodePageGbk, u"a\uAC00b", '?', "a?b", true},
      {"the caller's default character", kCodePageBig5, u"门", '*', "*", true},
      {"a surrogate pair is one character", kCodePageGbk, u"\U0001F600.", '?', "?.", true},
      {"unpaired surrogate", kCodePageGbk, std::u16string(1, u'\xD800') + u"z", '?', "?z", true},
      {"UTF-8", kCodePageUtf8, u"é\U0001F600", '?', "\xC3\xA9\xF0\x9F\x98\x80", false},
      {"empty", kCodePageGbk, u"", '?', "", false},
      {"unknown code page", 12345, u"abc", '?', "", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so the call has to write the flag in every
    // case, also for empty text and an unknown code page.
    bool used = !c.used_default;
    EXPECT_EQ(WideToMultiByte(c.code_page, c.wide, c.default_char, &used), c.bytes) << c.what;
    EXPECT_EQ(used, c.used_default) << c.what;
  }
}

TEST(CodePage, ValidityAndLeadBytes) {
  for (unsigned cp : {0u, 936u, 950u, 54936u, 65001u, 1252u, 20127u, 28591u}) EXPECT_TRUE(IsValidCodePage(cp)) << cp;
  for (unsigned cp : {1u, 1200u, 12345u, 65000u + 9u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
  EXPECT_EQ(CodePageCharset(28605), "ISO-8859-15");

  struct LeadCase {
    unsigned code_page;
    uint8_t byte;
    bool lead;
  };
  // Code page 932 has two lead byte ranges with single-byte characters between them, so 0x9F and
  // 0xE0 are lead bytes and 0xA0 is not. In UTF-8 0xC3 does begin a longer sequence, but that does
  // not make it a double-byte lead byte.
  const LeadCase cases[] = {
      {936, 0x81, true},  {936, 0xFE, true},  {936, 0x80, false}, {936, 0xFF, false}, {936, 0x41, false},
      {0, 0xB0, true},    {950, 0xA4, true},  {950, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false},
      {932, 0xE0, true},  {65001, 0xC3, false}, {1252, 0xE9, false}, {12345, 0x81, false},
  };
  // The plus turns the byte into an int, so a failure prints a number and not a raw character.
  for (const auto& c : cases) EXPECT_EQ(IsDBCSLeadByteEx(c.code_page, c.byte), c.lead) << c.code_page << " " << +c.byte;
}

TEST(CodePage, GbkUtf8AndCrossConversions) {
  EXPECT_EQ(GbkToUtf8("\xC7\xEB\xCB\xA2\xBF\xA8"), "请刷卡");
  EXPECT_EQ(Utf8ToGbk("请刷卡"), "\xC7\xEB\xCB\xA2\xBF\xA8");
  EXPECT_EQ(Utf8ToGbk("a\xFF" "b"), "a?b") << "bad UTF-8 becomes the default character";
  EXPECT_EQ(Utf8ToGbk("\xEA\xB0\x80", '#'), "#");
  // A lone surrogate has no UTF-8 form and comes out as U+FFFD, which is EF BF BD.
  EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(ConvertCodePage("\xC4\xE3\xBA\xC3", kCodePageGbk, kCodePageBig5), "\xA7\x41\xA6\x6E");
  // The bytes are 门 in GBK. Big5 has only the traditional form, so the second half of the
  // conversion falls back to the default character.
  EXPECT_EQ(ConvertCodePage("\xC3\xC5", kCodePageGbk, kCodePageBig5), "?") << "simplified only";
  EXPECT_EQ(ConvertCodePage("abc", kCodePageGbk, 12345), "");
}

// 5000 rounds make 15000 GBK bytes and 10000 UTF-16 units, so input and output lengths differ in
// both directions. Mixing one-byte and two-byte characters also moves the character boundaries
// about, which would show a character split where a buffer ends.
TEST(CodePage, LongTextsGrowTheOutput) {
  std::string gbk;
  std::u16string wide;
  for (int i = 0; i < 5000; ++i) {
    gbk += "\xB0\xA1z";
    wide += u"啊z";
  }
  EXPECT_EQ(MultiByteToWide(kCodePageGbk, gbk), wide);
  EXPECT_EQ(WideToMultiByte(kCodePageGbk, wide), gbk);
  // A one-byte UTF-16 text can triple in UTF-8.
  std::u16string cjk(4000, u'汉');
  EXPECT_EQ(WideToUtf8(cjk).size(), 12000u);
}

// Every thread keeps its own converters, so concurrent conversions do not meet.
TEST(CodePage, ConcurrentConversions) {
  std::vector<std::thread> threads;
  // One counter per thread, all allocated before the threads start, so no two threads write the
  // same element and no lock is needed. The counters are read only after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; ++i) {
        if (GbkToUtf8("\xC4\xE3\xBA\xC3") != "你好") ++failures[t];
        if (ConvertCodePage("\xA7\x41", kCodePageBig5, kCodePageGbk) != "\xC4\xE3") ++failures[t];
        if (!IsValidCodePage(t % 2 ? kCodePageBig5 : kCodePageGbk)) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace qv::platform
