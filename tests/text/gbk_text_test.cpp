// GBK texts, their byte limits and the device texts in simplified or traditional characters.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "text/gbk_text.h"

namespace qv::text {
namespace {

TEST(GbkText, ConvertsBothWays) {
  EXPECT_EQ(ToGbk("请刷卡 OK"), "\xC7\xEB\xCB\xA2\xBF\xA8 OK");
  EXPECT_EQ(FromGbk("\xC7\xEB\xCB\xA2\xBF\xA8 OK"), "请刷卡 OK");
  EXPECT_EQ(ToGbk("a😀b"), "a?b") << "a character GBK lacks is written as '?'";
  EXPECT_EQ(ToGbk(""), "");
}

// An edit limited to 50 GBK bytes: a character is either whole in the text or not at all.
TEST(GbkText, LimitNeverCutsACharacter) {
  const std::string a48(48, 'a');
  const std::string a49(49, 'a');
  std::string han25;
  for (int i = 0; i < 25; ++i) han25 += "中";
  // Built by appending: g++ 12 reports a false -Wrestrict for "a" + std::string&&.
  std::string a_han25 = "a";
  a_han25 += han25;
  const std::string a_han24 = a_han25.substr(0, 1 + 24 * 3);
  struct Row {
    std::string text;
    std::string prefix;  // the longest start that fits 50 bytes
  };
  const Row rows[] = {
      {a48 + "中", a48 + "中"},                  // 50 bytes: the character ends on the limit
      {a49 + "中", a49},                          // 51: the two-byte character straddles byte 50
      {a49 + "中b", a49},                         // nothing after a left-out character
      {a49 + "b", a49 + "b"},                     // 50 single bytes
      {han25, han25},                             // 25 characters of two bytes
      {han25 + "中", han25},
      {a_han25, a_han24},  // 49 bytes: the 25th character would make 51
      {a49 + "😀", a49 + "😀"},                  // counted as the one '?' it is written as
      {"", ""},
  };
  for (const Row& r : rows) {
    const std::string prefix = GbkPrefix(r.text, 50);
    EXPECT_EQ(prefix, r.prefix) << r.text;
    EXPECT_LE(ToGbk(prefix).size(), 50u) << r.text;
    EXPECT_EQ(GbkFits(r.text, 50), r.prefix == r.text) << r.text;
  }
  EXPECT_EQ(GbkSize(a49 + "中"), 51u);
  EXPECT_EQ(GbkPrefix("中文", 0), "");
  EXPECT_EQ(GbkPrefix("中文", 1), "");
  EXPECT_EQ(GbkPrefix("\xFF\xFE" "ab", 3), "\xFF\xFE" "a") << "malformed bytes count as the '?' each becomes";
}

TEST(GbkText, DeviceTextInSimplifiedOrTraditionalCharacters) {
  const std::string simplified_gbk = ToGbk("简体中文 K20");
  const std::string traditional_gbk = ToGbk("簡體中文 K20");
  struct Row {
    bool traditional;
    std::string device;  // GBK as the device holds it
    std::string shown;   // UTF-8 as the control shows it
  };
  const Row from_device[] = {
      {false, simplified_gbk, "简体中文 K20"},
      {false, traditional_gbk, "簡體中文 K20"},
      {true, simplified_gbk, "簡體中文 K20"},
      {true, traditional_gbk, "簡體中文 K20"},
  };
  for (const Row& r : from_device) EXPECT_EQ(FromDeviceText(r.device, r.traditional), r.shown) << r.traditional;
  const Row to_device[] = {
      {false, simplified_gbk, "简体中文 K20"},
      {true, traditional_gbk, "簡體中文 K20"},  // Big5 to GBK, kept in traditional characters
      {true, ToGbk("門東設備"), "門東設備"},
  };
  for (const Row& r : to_device) EXPECT_EQ(ToDeviceText(r.shown, r.traditional), r.device) << r.traditional;

  // The settings decide for the one-argument forms.
  ::unsetenv("QV_CONTROLS_TRADITIONALTEXT");
  EXPECT_FALSE(TraditionalDeviceText());
  EXPECT_EQ(FromDeviceText(simplified_gbk), "简体中文 K20");
  ::setenv("QV_CONTROLS_TRADITIONALTEXT", "1", 1);
  EXPECT_TRUE(TraditionalDeviceText());
  EXPECT_EQ(FromDeviceText(simplified_gbk), "簡體中文 K20");
  EXPECT_EQ(ToDeviceText("簡體中文 K20"), traditional_gbk);
  ::unsetenv("QV_CONTROLS_TRADITIONALTEXT");
}

}  // namespace
}  // namespace qv::text
