#include "text/gbk_text.h"

#include <cstdint>

#include "gbbig5/gb2big5.h"
#include "platform/codepage.h"
#include "platform/settings.h"

namespace qv::text {
namespace {

using platform::kCodePageBig5;
using platform::kCodePageGbk;

bool Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 sequence at the start of `s`: a well-formed sequence whole, anything else
// one byte (which converts to one replacement character).
size_t SequenceLength(std::string_view s) {
  const uint8_t lead = static_cast<uint8_t>(s[0]);
  size_t n = 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4;
  if (n == 1 || s.size() < n) return 1;
  const uint8_t second = static_cast<uint8_t>(s[1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 1;
  for (size_t i = 1; i < n; ++i)
    if (!Continuation(static_cast<uint8_t>(s[i]))) return 1;
  return n;
}

// GBK text in traditional characters.
std::string GbkToTraditional(std::string_view gbk) {
  const std::u16string wide = GB2Big5::AnsiToWideCP(gbk, kCodePageGbk);
  return GB2Big5::WideToAnsiCP(GB2Big5::WideSimpToTrad(wide), kCodePageGbk, '?');
}

}  // namespace

std::string ToGbk(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }
std::string FromGbk(std::string_view gbk) { return platform::GbkToUtf8(gbk); }
bool HoldsUndefinedGbk(std::string_view utf8_from_gbk) {
  return utf8_from_gbk.find("\xEF\xBF\xBD") != std::string_view::npos;
}

size_t GbkSize(std::string_view utf8) { return ToGbk(utf8).size(); }
bool GbkFits(std::string_view utf8, size_t max_bytes) {
  // No character's GBK form is longer than its UTF-8 form: a text whose UTF-8 fits needs no
  // conversion to tell.
  return utf8.size() <= max_bytes || GbkSize(utf8) <= max_bytes;
}

std::string GbkPrefix(std::string_view utf8, size_t max_bytes) {
  size_t at = 0;
  size_t bytes = 0;
  while (at < utf8.size()) {
    const size_t n = SequenceLength(utf8.substr(at));
    const uint8_t lead = static_cast<uint8_t>(utf8[at]);
    const size_t size = lead < 0x80 ? 1 : GbkSize(utf8.substr(at, n));
    if (bytes + size > max_bytes) break;
    bytes += size;
    at += n;
  }
  // Conversions that join across sequences (a malformed run reads as one replacement) can only
  // make the whole shorter than the sum, but the bound is checked on the whole anyway.
  while (at > 0 && !GbkFits(utf8.substr(0, at), max_bytes)) {
    do --at;
    while (at > 0 && Continuation(static_cast<uint8_t>(utf8[at])));
  }
  return std::string(utf8.substr(0, at));
}

bool TraditionalDeviceText() { return platform::SettingBool("Controls", "TraditionalText", false); }

std::string FromDeviceText(std::string_view gbk, bool traditional) {
  if (!traditional) return FromGbk(gbk);
  return platform::WideToUtf8(platform::MultiByteToWide(kCodePageBig5, GB2Big5::GBToBig5(gbk)));
}

std::string ToDeviceText(std::string_view utf8, bool traditional) {
  if (!traditional) return ToGbk(utf8);
  const std::string big5 = platform::WideToMultiByte(kCodePageBig5, platform::Utf8ToWide(utf8));
  return GbkToTraditional(GB2Big5::Big5ToGB(big5));
}

}  // namespace qv::text
