/*
 * Converts text among the three kinds by chaining a few steps: GBK is decoded to UTF-16, mapped
 * unit by unit through a character table and encoded as GBK again, with a code page change before
 * or after when Big5 is involved. TransformCodePageText picks the chain through Convert, then cuts
 * the result to the caller's fixed buffer. No state is kept between calls.
 */
#include "gbbig5/gbk2big5.h"

#include <algorithm>

#include "gbbig5_tables.h"
#include "platform/codepage.h"

namespace qv {
namespace {

using platform::kCodePageBig5;
using platform::kCodePageGbk;

char16_t Lookup(const char16_t* table, char16_t c) {
  return c >= gbbig5_tables::kFirstHan && c <= gbbig5_tables::kLastHan ? table[c - gbbig5_tables::kFirstHan] : c;
}

std::string MapGbk(std::string_view gbk, char16_t (*map)(char16_t)) {
  std::u16string wide = platform::MultiByteToWide(kCodePageGbk, gbk);
  for (char16_t& c : wide) c = map(c);
  return platform::WideToMultiByte(kCodePageGbk, wide);
}

// An unknown kind counts as GBK, which decides where the text is cut when two equal kinds outside
// 0-2 copy it.
unsigned CodePageOfKind(int32_t kind) { return kind == kBig5Text ? kCodePageBig5 : kCodePageGbk; }

// The longest start of `text` of at most `limit` bytes that ends on a character boundary.
size_t CharacterPrefix(std::string_view text, unsigned code_page, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    const bool pair = platform::IsDBCSLeadByteEx(code_page, static_cast<uint8_t>(text[at])) && at + 1 < text.size();
    const size_t next = at + (pair ? 2 : 1);
    // With limit 1023, a pair starting at 1022 would end at 1024, so the prefix stops at 1022.
    if (next > limit) break;
    at = next;
  }
  return at;
}

std::string Convert(int32_t from, int32_t to, const std::string& source) {
  using namespace GBK2Big5;
  if (from == to) return source;
  if (from == kGbkTraditional && to == kGbkSimplified) return GBToSimplified(source);
  if (from == kGbkSimplified && to == kGbkTraditional) return GBToTraditional(source);
  if (from == kGbkTraditional && to == kBig5Text) return GBToBig5(source);
  if (from == kGbkSimplified && to == kBig5Text) return SimplifiedToBig5(source);
  // Big5ToGB yields simplified text, so a second mapping is needed to get traditional forms, as
  // the table gives them.
  if (from == kBig5Text && to == kGbkTraditional) return GBToTraditional(Big5ToGB(source));
  if (from == kBig5Text && to == kGbkSimplified) return Big5ToGB(source);
  return {};
}

}  // namespace

char16_t ToSimplifiedChar(char16_t c) { return Lookup(gbbig5_tables::kSimplified, c); }
char16_t ToTraditionalChar(char16_t c) { return Lookup(gbbig5_tables::kTraditional, c); }

namespace GBK2Big5 {

std::string GBToSimplified(std::string_view gbk) { return MapGbk(gbk, ToSimplifiedChar); }

std::string GBToTraditional(std::string_view gbk) { return MapGbk(gbk, ToTraditionalChar); }

std::string SimplifiedToBig5(std::string_view gbk) {
  // Mapping comes first because Big5 lacks many simplified characters, which would turn into '?'.
  return platform::ConvertCodePage(GBToTraditional(gbk), kCodePageGbk, kCodePageBig5);
}

std::string GBToBig5(std::string_view gbk) { return SimplifiedToBig5(GBToSimplified(gbk)); }

std::string Big5ToGB(std::string_view big5) {
  return GBToSimplified(platform::ConvertCodePage(big5, kCodePageBig5, kCodePageGbk));
}

}  // namespace GBK2Big5

void TransformCodePageText(int32_t from, int32_t to, std::string_view source,
                           std::span<char, kCodePageTextSize> out) {
  const std::string text(source);  // taken whole first: it may lie inside `out`
  std::fill(out.begin(), out.end(), '\0');
  const std::string converted = Convert(from, to, text);
  // The limit is one byte less than the buffer, so a zero from the fill above ends the text.
  const size_t n = CharacterPrefix(converted, CodePageOfKind(to), out.size() - 1);
  std::copy_n(converted.begin(), n, out.begin());
}

}  // namespace qv
