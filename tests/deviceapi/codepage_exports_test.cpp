// The code-page exports through the shared library and its public header, as a host calls them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "deviceapi/quorvanex.h"

namespace {

// 门体 in GBK, 門體 in GBK and in Big5.
const std::string kSimplified = "\xC3\xC5\xCC\xE5";
const std::string kTraditional = "\xE9\x54\xF3\x77";
const std::string kBig5 = "\xAA\xF9\xC5\xE9";

TEST(QuorvanexCodePage, ExportsPickTheirKinds) {
  std::array<char, QV_CODE_PAGE_TEXT_SIZE> out;
  out.fill('#');
  TransformCodePage(QV_CODE_GBK_SIMPLIFIED, QV_CODE_GBK_TRADITIONAL, kSimplified.c_str(), out.data());
  EXPECT_EQ(std::string(out.data()), kTraditional);
  TarnsformBig5(QV_CODE_GBK_TRADITIONAL, kTraditional.c_str(), out.data());
  EXPECT_EQ(std::string(out.data()), kBig5);
  TransformGB(QV_CODE_GBK_SIMPLIFIED, kBig5.c_str(), out.data());
  EXPECT_EQ(std::string(out.data()), kSimplified);
  for (size_t i = kSimplified.size(); i < out.size(); ++i) ASSERT_EQ(out[i], '\0');
}

TEST(QuorvanexCodePage, SameBufferAndAbsentArguments) {
  std::array<char, QV_CODE_PAGE_TEXT_SIZE> buffer{};
  std::memcpy(buffer.data(), kBig5.c_str(), kBig5.size() + 1);
  TransformGB(QV_CODE_GBK_TRADITIONAL, buffer.data(), buffer.data());
  EXPECT_EQ(std::string(buffer.data()), kTraditional);

  buffer.fill('#');
  TransformCodePage(0, 0, nullptr, buffer.data());
  EXPECT_EQ(buffer[0], '\0');
  TransformCodePage(0, 0, "abc", nullptr);  // nothing to write to: nothing happens
}

TEST(QuorvanexCodePage, LongSourceIsCutInsideTheBuffer) {
  std::string source;
  for (int i = 0; i < 600; ++i) source += kSimplified.substr(0, 2);  // 1,200 bytes
  // The output lives at the front of a larger block so a write past 1,024 bytes would show.
  std::array<char, 2 * QV_CODE_PAGE_TEXT_SIZE> block;
  block.fill('#');
  TarnsformBig5(QV_CODE_GBK_SIMPLIFIED, source.c_str(), block.data());
  EXPECT_EQ(std::strlen(block.data()), 1022u);
  for (size_t i = QV_CODE_PAGE_TEXT_SIZE; i < block.size(); ++i) ASSERT_EQ(block[i], '#');
}

}  // namespace
