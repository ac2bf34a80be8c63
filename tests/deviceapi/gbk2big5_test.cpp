#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gbbig5/gbk2big5.h"
#include "platform/codepage.h"

namespace qv::deviceapi {
namespace {

using platform::Utf8ToGbk;

std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

TEST(GBK2Big5, Operations) {
  struct Case {
    const char* what;
    std::string (*op)(std::string_view);
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"to traditional", GBK2Big5::GBToTraditional, Gbk("简体汉字门东设备 K20"), Gbk("簡體漢字門東設備 K20")},
      {"traditional stays", GBK2Big5::GBToTraditional, Gbk("簡體"), Gbk("簡體")},
      {"to simplified", GBK2Big5::GBToSimplified, Gbk("簡體漢字門東設備"), Gbk("简体汉字门东设备")},
      {"simplified stays", GBK2Big5::GBToSimplified, Gbk("简体abc"), Gbk("简体abc")},
      // Big5 of 中文 A4A4 A4E5, 門 AAF9, 體 C5E9.
      {"simplified to Big5", GBK2Big5::SimplifiedToBig5, Gbk("中文门体"), "\xA4\xA4\xA4\xE5\xAA\xF9\xC5\xE9"},
      {"traditional to Big5", GBK2Big5::GBToBig5, Gbk("中文門體"), "\xA4\xA4\xA4\xE5\xAA\xF9\xC5\xE9"},
      {"mixed to Big5", GBK2Big5::GBToBig5, Gbk("门體"), "\xAA\xF9\xC5\xE9"},
      {"Big5 to simplified GBK", GBK2Big5::Big5ToGB, "\xA4\xA4\xA4\xE5\xAA\xF9\xC5\xE9", Gbk("中文门体")},
      {"a character Big5 lacks", GBK2Big5::SimplifiedToBig5, Gbk("丂a"), "?a"},
      // Where a character has several traditional forms, the one Big5 holds: 為 and 眾, not
      // 爲 and 衆, which Big5 lacks; a traditional form Big5 lacks goes to the one it holds.
      {"the form Big5 holds", GBK2Big5::SimplifiedToBig5, Gbk("为众峯"), "\xAC\xB0\xB2\xB3\xAE\x70"},
      {"the form Big5 holds, in GBK", GBK2Big5::GBToTraditional, Gbk("为众峯"), Gbk("為眾峰")},
      {"empty", GBK2Big5::GBToBig5, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(c.in), c.out) << c.what;
}

TEST(GBK2Big5, MappingIsCharacterForCharacter) {
  // No phrase rules: a word keeps every character's own form and the text keeps its length.
  // (A phrase converter would write 头发 as 頭髮 and 干燥 as 乾燥.)
  EXPECT_EQ(GBK2Big5::GBToTraditional(Gbk("头发")), Gbk("頭發"));
  EXPECT_EQ(GBK2Big5::GBToTraditional(Gbk("干燥")), Gbk("幹燥"));
  // Every two-byte GBK code maps to a two-byte code of the same text length.
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (platform::MultiByteToWide(platform::kCodePageGbk, std::string_view(pair, 2)) == u"\uFFFD") continue;
      all.append(pair, 2);
    }
  }
  ASSERT_GT(all.size(), 40000u);
  EXPECT_EQ(GBK2Big5::GBToTraditional(all).size(), all.size());
  EXPECT_EQ(GBK2Big5::GBToSimplified(all).size(), all.size());
}

TEST(GBK2Big5, TableCharactersAreTwoByteGbkCodes) {
  // Every mapped character of the Han block has a GBK code, so mapping never writes '?'.
  for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
    for (char16_t mapped : {ToTraditionalChar(c), ToSimplifiedChar(c)}) {
      if (mapped == c) continue;
      const std::u16string one(1, mapped);
      ASSERT_EQ(platform::WideToMultiByte(platform::kCodePageGbk, one, '?').size(), 2u) << static_cast<int>(c);
    }
  }
  EXPECT_EQ(ToTraditionalChar(u'a'), u'a');
}

TEST(GBK2Big5, Big5ToTraditionalEqualsSimplifiedThenTraditional) {
  const std::string big5 = GBK2Big5::GBToBig5(Gbk("简体汉字门东设备中文丟時間"));
  std::array<char, kCodePageTextSize> direct{};
  TransformCodePageText(kBig5Text, kGbkTraditional, big5, direct);
  EXPECT_EQ(std::string(direct.data()), GBK2Big5::GBToTraditional(GBK2Big5::Big5ToGB(big5)));
  EXPECT_EQ(std::string(direct.data()), Gbk("簡體漢字門東設備中文丟時間"));
}

TEST(TransformCodePageText, KindPairs) {
  const std::string simplified = Gbk("门体");
  const std::string traditional = Gbk("門體");
  const std::string big5 = "\xAA\xF9\xC5\xE9";
  struct Case {
    int32_t from;
    int32_t to;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {0, 0, simplified, simplified}, {1, 1, simplified, simplified}, {2, 2, big5, big5},
      {3, 3, "\x01xyz", "\x01xyz"},   {-5, -5, "abc", "abc"},
      {1, 0, traditional, simplified}, {0, 1, simplified, traditional},
      {1, 2, traditional, big5},       {0, 2, simplified, big5},
      {2, 1, big5, traditional},       {2, 0, big5, simplified},
      {3, 0, "abc", ""},               {0, 3, "abc", ""},  {2, 7, "abc", ""},
      {0, 1, "", ""},
  };
  for (const auto& c : cases) {
    std::array<char, kCodePageTextSize> out;
    out.fill('#');
    TransformCodePageText(c.from, c.to, c.in, out);
    EXPECT_EQ(std::string(out.data()), c.out) << c.from << "->" << c.to;
    for (size_t i = c.out.size(); i < out.size(); ++i) ASSERT_EQ(out[i], '\0') << c.from << "->" << c.to;
  }
}

TEST(TransformCodePageText, LongTextIsCutAtACharacterBoundary) {
  std::string source;
  for (int i = 0; i < 550; ++i) source += Gbk("门");  // 1,100 bytes
  struct Case {
    int32_t from;
    int32_t to;
    std::string prefix;
    size_t kept;
  };
  const Case cases[] = {
      {0, 0, "", 1022},   // 511 characters: the 512th would need bytes 1,022 and 1,023
      {0, 0, "a", 1023},  // one byte first: 511 characters end exactly at the limit
      {0, 1, "", 1022},
      {0, 2, "a", 1023},
      {0, 2, "", 1022},
  };
  for (const auto& c : cases) {
    std::array<char, kCodePageTextSize> out;
    TransformCodePageText(c.from, c.to, c.prefix + source, out);
    const std::string text(out.data());
    EXPECT_EQ(text.size(), c.kept) << c.from << "->" << c.to << " " << c.prefix;
    EXPECT_EQ(out.back(), '\0');
    // Whole characters only: the kept text converts back without a stray byte.
    const unsigned cp = c.to == 2 ? platform::kCodePageBig5 : platform::kCodePageGbk;
    EXPECT_EQ(platform::MultiByteToWide(cp, text).find(u'\uFFFD'), std::u16string::npos);
  }
}

TEST(TransformCodePageText, SourceMayBeTheOutput) {
  std::array<char, kCodePageTextSize> buffer{};
  const std::string simplified = Gbk("简体门");
  std::copy(simplified.begin(), simplified.end(), buffer.begin());
  TransformCodePageText(0, 2, std::string_view(buffer.data()), buffer);
  TransformCodePageText(2, 1, std::string_view(buffer.data()), buffer);
  EXPECT_EQ(std::string(buffer.data()), Gbk("簡體門"));
}

}  // namespace
}  // namespace qv::deviceapi
