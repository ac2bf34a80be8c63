/*
 * Checks the two tables of GBK texts against the same texts written in readable UTF-8, index by
 * index, and the lookups against the tables. A second test compares chosen entries with literal
 * bytes, which does not depend on Utf8ToGbk and settles punctuation that looks alike on screen.
 * The readable arrays must keep the tables' order, since an entry's index is its code.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/result_texts.h"
#include "platform/codepage.h"

namespace qv {
namespace {

// The texts as a reader sees them; each table entry must be exactly their GBK encoding.
constexpr const char* kResultTextsUtf8[] = {
    "OK", "校验错误", "读错误", "写错误", "串口接收未结束而中断", "不能打开端口", "无句柄错误", "通讯超时",
    "未知错误", "函数执行失败", "执行正常,无返回数据", "函数不支持该设备", "输入参数错误", "未完成", "序号不对",
    "升级文件错误", "设备连接失败", "设备进入升级模式失败", "设备升级失败", "设备升级过程失败",
    "下载字库失败,代码为1", "下载字库失败,代码为2", "升级文件版本与设备版本不一致", "文件不存在", "卡号错误",
    "擦除Flash失败", "写Flash失败", "读写Flash不一致",
};
// Entries 8 to 12 repeat one text so that later texts stay at the index equal to their status.
constexpr const char* kStatusTextsUtf8[] = {
    "操作正确", "通信祯头错", "接收正确，但执行出错", "通讯版本出错", "命令不存在", "数据长度出错",
    "固定长度XOR和出错", "数据段出错", "未知错误!", "未知错误!", "未知错误!", "未知错误!", "未知错误!",
    "读写卡块号错", "卡片不在感应区， 请调整后重试!", "读写卡密码错", "密码类型错", "读卡错", "写卡错",
    "写卡检验错", "加钱错误!", "传送错误!", "减钱错误!", "卡上余额为0，不能退款!",
};
// The loops below run to the tables' sizes, so a shorter readable array would be read past its end
// and a longer one would hold unchecked texts.
static_assert(std::size(kResultTextsUtf8) == ResultCodeTexts.size());
static_assert(std::size(kStatusTextsUtf8) == DeviceStatusTexts.size());

TEST(ResultTexts, EveryTextIsTheGbkOfItsReadableForm) {
  for (size_t i = 0; i < ResultCodeTexts.size(); ++i)
    EXPECT_EQ(ResultCodeTexts[i], platform::Utf8ToGbk(kResultTextsUtf8[i])) << "result " << i;
  for (size_t i = 0; i < DeviceStatusTexts.size(); ++i)
    EXPECT_EQ(DeviceStatusTexts[i], platform::Utf8ToGbk(kStatusTextsUtf8[i])) << "status " << i;
}

TEST(ResultTexts, PunctuationBytes) {
  struct Case {
    std::string_view text;
    std::string_view expected_gbk;
  };
  // A literal is split where a digit follows an escape: \xAA1 would be read as one hex escape
  // taking in the 1.
  const Case cases[] = {
      // ASCII comma between the Chinese parts.
      {ResultCodeTexts[10], "\xD6\xB4\xD0\xD0\xD5\xFD\xB3\xA3,\xCE\xDE\xB7\xB5\xBB\xD8\xCA\xFD\xBE\xDD"},
      {ResultCodeTexts[20], "\xCF\xC2\xD4\xD8\xD7\xD6\xBF\xE2\xCA\xA7\xB0\xDC,\xB4\xFA\xC2\xEB\xCE\xAA"
                            "1"},
      {ResultCodeTexts[21], "\xCF\xC2\xD4\xD8\xD7\xD6\xBF\xE2\xCA\xA7\xB0\xDC,\xB4\xFA\xC2\xEB\xCE\xAA"
                            "2"},
      // Result 8 has no exclamation mark; status 8 has the ASCII one.
      {ResultCodeTexts[8], "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3"},
      {DeviceStatusTexts[8], "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3!"},
      // Full-width comma A3 AC; status 14 has a blank after it.
      {DeviceStatusTexts[2], "\xBD\xD3\xCA\xD5\xD5\xFD\xC8\xB7\xA3\xAC\xB5\xAB\xD6\xB4\xD0\xD0\xB3\xF6\xB4\xED"},
      {DeviceStatusTexts[14], "\xBF\xA8\xC6\xAC\xB2\xBB\xD4\xDA\xB8\xD0\xD3\xA6\xC7\xF8\xA3\xAC \xC7\xEB\xB5\xF7"
                              "\xD5\xFB\xBA\xF3\xD6\xD8\xCA\xD4!"},
      {DeviceStatusTexts[23], "\xBF\xA8\xC9\xCF\xD3\xE0\xB6\xEE\xCE\xAA"
                              "0\xA3\xAC\xB2\xBB\xC4\xDC\xCD\xCB\xBF\xEE!"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected_gbk);
}

TEST(ResultTexts, LookupsAnswerOnlyInsideTheTables) {
  for (int s = 8; s <= 12; ++s) EXPECT_EQ(DeviceStatusText(s), DeviceStatusTexts[8]) << s;
  EXPECT_EQ(ResultCodeText(0), "OK");
  EXPECT_EQ(ResultCodeText(27), ResultCodeTexts[27]);
  EXPECT_EQ(DeviceStatusText(23), DeviceStatusTexts[23]);
  // 28 is one past the last index, 27; a negative code must be refused as well as a large one.
  for (int64_t code : {-1LL, 28LL, 255LL, 2001LL, 10060LL}) EXPECT_FALSE(ResultCodeText(code)) << code;
  for (int64_t status : {-1LL, 24LL, 255LL}) EXPECT_FALSE(DeviceStatusText(status)) << status;
}

}  // namespace
}  // namespace qv
