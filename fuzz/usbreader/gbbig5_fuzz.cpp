// Every GB/Big5 and code-page conversion over arbitrary bytes: none may crash, read past its
// input, or break the length promises the callers rely on.
#include <cstddef>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gbbig5/gb2big5.h"
#include "gbbig5/gbk2big5.h"
#include "platform/codepage.h"

namespace {

constexpr unsigned kCodePages[] = {0, 936, 950, 54936, 65001, 1252, 932, 20127};

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned code_page = kCodePages[data[0] % std::size(kCodePages)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  Require(qv::GB2Big5::GBToBig5ByTable(text).size() == text.size());
  Require(qv::GB2Big5::Big5ToGBByTable(text).size() == text.size());
  qv::GB2Big5::GBToBig5(text);
  qv::GB2Big5::Big5ToGB(text);
  qv::GBK2Big5::GBToBig5(text);
  qv::GBK2Big5::Big5ToGB(text);
  // Every pair of code kinds, the out-of-range ones too, into a buffer the text may overflow.
  std::array<char, qv::kCodePageTextSize> out;
  qv::TransformCodePageText(data[0] % 4, (data[0] >> 2) % 4, text, out);
  Require(out.back() == '\0');

  const std::u16string wide = qv::GB2Big5::AnsiToWideCP(text, code_page);
  Require(wide.size() <= text.size());
  qv::GB2Big5::WideToAnsiCP(wide, code_page, '?');

  // The same bytes read as UTF-16 units, unpaired surrogates included.
  std::u16string units(text.size() / 2, u'\0');
  std::memcpy(units.data(), text.data(), units.size() * 2);
  Require(qv::GB2Big5::WideSimpToTrad(units).size() == units.size());
  Require(qv::GB2Big5::WideTradToSimp(units).size() == units.size());
  qv::GB2Big5::WideToAnsiCP(units, code_page, '?');
  qv::platform::WideToUtf8(units);
  qv::platform::Utf8ToGbk(text);
  return 0;
}
