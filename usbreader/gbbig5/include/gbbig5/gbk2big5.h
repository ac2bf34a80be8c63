// Chinese text in its three forms: GBK with simplified characters, GBK with traditional
// characters, and Big5: the conversion of the device API and the controls. Code pages 936 and
// 950 go through the platform's iconv layer; the simplified/traditional mapping is character for
// character, with the character tables of GB2Big5 (gb2big5.h), so a mapped GBK text keeps its
// length and its words, and traditional forms are those Big5 holds wherever Big5 holds one.
// All functions are thread-safe and take any bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// Code kinds as the exports number them.
enum CodeKind : int32_t {
  kGbkSimplified = 0,
  kGbkTraditional = 1,
  kBig5Text = 2,
};

// Each takes a text and gives a new one. A character the target code page lacks becomes '?'.
namespace GBK2Big5 {
// GBK text with its characters mapped to simplified ones.
std::string GBToSimplified(std::string_view gbk);
// GBK text with its characters mapped to traditional ones.
std::string GBToTraditional(std::string_view gbk);
// GBK text mapped to traditional characters, then in Big5.
std::string SimplifiedToBig5(std::string_view gbk);
// GBToSimplified, then SimplifiedToBig5.
std::string GBToBig5(std::string_view gbk);
// Big5 text in GBK, mapped to simplified characters.
std::string Big5ToGB(std::string_view big5);
}  // namespace GBK2Big5

// One UTF-16 unit mapped to its simplified (traditional) form; itself when it has none.
char16_t ToSimplifiedChar(char16_t c);
char16_t ToTraditionalChar(char16_t c);

// Size of an output buffer of TransformCodePageText; a text keeps at most 1,023 bytes and a NUL.
inline constexpr size_t kCodePageTextSize = 1024;

// Converts `source` from one kind to another into `out`, which is zeroed first. Equal kinds
// (any value) copy the text; a pair with a kind outside 0-2 leaves `out` empty. A result longer
// than 1,023 bytes is cut before the character that would not fit, never inside a two-byte
// character. `source` may lie inside `out`.
void TransformCodePageText(int32_t from, int32_t to, std::string_view source, std::span<char, kCodePageTextSize> out);

}  // namespace qv
