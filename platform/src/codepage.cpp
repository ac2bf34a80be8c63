/*
 * Converts text between byte code pages and UTF-16 with iconv. A code page number is turned into a
 * charset name, a per-thread cache supplies the iconv descriptor for the wanted direction, and one
 * shared loop converts the text, writing a replacement wherever iconv rejects input. UTF-16 is the
 * pivot: going from one code page to another decodes to UTF-16 and then encodes. Empty text and a
 * charset iconv cannot open both give an empty result rather than an error; IsValidCodePage tells
 * whether a code page can be converted.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/settings.h"

namespace qv::platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
// UTF-16 in the machine's byte order, so its bytes are a char16_t array as they stand.
constexpr const char* kWideCharset = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr char16_t kWideReplacement = u'\uFFFD';

// One thread's open iconv descriptors by (from, to). A charset iconv does not know is
// remembered as such, so asking again costs nothing.
class ConverterCache {
 public:
  ConverterCache() = default;
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  ~ConverterCache() {
    for (auto& e : entries_) Close(e);
  }

  iconv_t Get(const std::string& from, const std::string& to) {
    for (auto& e : entries_) {
      if (e.from == from && e.to == to) return e.cd;
    }
    // When the cache is full, the pair opened first is dropped, however recently it was used. A
    // later Get may therefore close a descriptor handed out earlier, so callers finish with one
    // before asking for another.
    if (entries_.size() >= kMaxEntries) {
      Close(entries_.front());
      entries_.erase(entries_.begin());
    }
    entries_.push_back({from, to, ::iconv_open(to.c_str(), from.c_str())});
    return entries_.back().cd;
  }

 private:
  struct Entry {
    std::string from;
    std::string to;
    iconv_t cd;
  };
  static constexpr size_t kMaxEntries = 16;
  static void Close(Entry& e) {
    if (e.cd != kNoConverter) ::iconv_close(e.cd);
  }
  std::vector<Entry> entries_;
};

// An iconv descriptor carries conversion state and must not be used by two threads at once; one
// cache per thread avoids a lock.
iconv_t Converter(const std::string& from, const std::string& to) {
  thread_local ConverterCache cache;
  return cache.Get(from, to);
}

// Runs `cd` over all of `in`. Where the converter rejects the input (a sequence it does not
// define, a character the target cannot hold, or an incomplete sequence at the end), writes
// `replacement` and skips `skip(rest, rest_size)` input bytes, then goes on.
template <class Skip>
std::string Run(iconv_t cd, std::string_view in, std::string_view replacement, Skip skip, bool* replaced) {
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(in.size() * 2 + 16, '\0');
  size_t used = 0;
  auto reserve = [&](size_t need) {
    if (out.size() - used < need) out.resize(std::max(out.size() * 2, used + need));
  };
  char* src = const_cast<char*>(in.data());  // iconv's signature; the input is only read
  size_t src_left = in.size();
  while (src_left > 0) {
    reserve(16);
    char* dst = out.data() + used;
    size_t dst_left = out.size() - used;
    // iconv advances src and dst past what it managed to convert even when it fails, so after an
    // error src stands at the rejected sequence and the output up to there is kept.
    size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
    used = static_cast<size_t>(dst - out.data());
    if (r != static_cast<size_t>(-1)) break;  // all input converted
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (errno != EILSEQ && errno != EINVAL) break;
    // At least one byte is skipped so that the loop ends, and never more than is left. A GBK text
    // of 'A' and a lone 0x81 converts the 'A', stops with one byte left, writes the replacement
    // and finishes.
    size_t n = std::clamp<size_t>(skip(src, src_left), 1, src_left);
    reserve(replacement.size());
    std::memcpy(out.data() + used, replacement.data(), replacement.size());
    used += replacement.size();
    src += n;
    src_left -= n;
    if (replaced) *replaced = true;
  }
  // Ends a stateful target encoding in its initial shift state.
  reserve(16);
  char* dst = out.data() + used;
  size_t dst_left = out.size() - used;
  ::iconv(cd, nullptr, nullptr, &dst, &dst_left);
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

// In a multi-byte charset a bad lead byte costs only itself, so the byte after it is tried again
// as the start of a character.
size_t SkipOneByte(const char*, size_t) { return 1; }

// A UTF-16 character the target cannot hold is one unit, or two for a surrogate pair.
size_t SkipOneWideChar(const char* p, size_t left) {
  auto unit = [p](size_t i) {
    char16_t u;
    std::memcpy(&u, p + 2 * i, sizeof u);
    return u;
  };
  // U+1F600 is the pair D83D DE00: 4 bytes are skipped and one replacement is written, not two. A
  // lone surrogate takes 2 bytes.
  if (left >= 4 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(1) >= 0xDC00 && unit(1) <= 0xDFFF) return 4;
  return 2;
}

std::u16string BytesToWide(const std::string& charset, std::string_view bytes) {
  if (bytes.empty() || charset.empty()) return {};
  iconv_t cd = Converter(charset, kWideCharset);
  if (cd == kNoConverter) return {};
  // The replacement is copied into the raw output, so it has to be in the output's own encoding,
  // here the two bytes of U+FFFD in machine order.
  std::string_view replacement(reinterpret_cast<const char*>(&kWideReplacement), sizeof kWideReplacement);
  std::string raw = Run(cd, bytes, replacement, SkipOneByte, nullptr);
  std::u16string out(raw.size() / 2, u'\0');
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  return out;
}

std::string WideToBytes(const std::string& charset, std::u16string_view text, std::string_view replacement,
                        bool* replaced) {
  if (text.empty() || charset.empty()) return {};
  iconv_t cd = Converter(kWideCharset, charset);
  if (cd == kNoConverter) return {};
  std::string_view raw(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return Run(cd, raw, replacement, SkipOneWideChar, replaced);
}

}  // namespace

std::string CodePageCharset(unsigned code_page) {
  switch (code_page) {
    case kCodePageAnsi:
    case kCodePageGbk:
      return "CP936";
    case kCodePageBig5:
      return "CP950";
    case kCodePageGb18030:
      return "GB18030";
    case kCodePageUtf8:
      return "UTF-8";
    case 20127:
      return "ASCII";
    case 20936:
      return "GB2312";
    case 1200:  // UTF-16 and UTF-32 are not byte code pages
    case 1201:
    case 12000:
    case 12001:
      return {};
    default:
      break;
  }
  // Any other number becomes a name by rule, 1252 giving CP1252 and 28605 giving ISO-8859-15;
  // whether iconv knows the name shows only when it is opened.
  char digits[16];
  unsigned number = code_page;
  std::string prefix = "CP";
  if (code_page >= 28591 && code_page <= 28606) {  // the ISO 8859 family
    number = code_page - 28590;
    prefix = "ISO-8859-";
  }
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return prefix + std::string(digits, end);
}

bool IsValidCodePage(unsigned code_page) {
  std::string charset = CodePageCharset(code_page);
  if (charset.empty()) return false;
  return Converter(charset, kWideCharset) != kNoConverter && Converter(kWideCharset, charset) != kNoConverter;
}

// Tests the byte against fixed ranges without asking iconv, so true does not mean that a defined
// character follows. Code pages outside the list, GB18030 and UTF-8 among them, give false for
// every byte.
bool IsDBCSLeadByteEx(unsigned code_page, uint8_t byte) {
  switch (code_page) {
    case kCodePageAnsi:
    case kCodePageGbk:
    case 949:
    case kCodePageBig5:
      return byte >= 0x81 && byte <= 0xFE;
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    default:
      return false;
  }
}

std::u16string MultiByteToWide(unsigned code_page, std::string_view bytes) {
  return BytesToWide(CodePageCharset(code_page), bytes);
}

std::string WideToMultiByte(unsigned code_page, std::u16string_view text, char default_char, bool* used_default) {
  // Cleared first, since the conversion only ever sets it and returns early for empty text.
  if (used_default) *used_default = false;
  return WideToBytes(CodePageCharset(code_page), text, std::string_view(&default_char, 1), used_default);
}

std::string ConvertCodePage(std::string_view bytes, unsigned from_code_page, unsigned to_code_page,
                            char default_char) {
  return WideToMultiByte(to_code_page, MultiByteToWide(from_code_page, bytes), default_char);
}

std::string GbkToUtf8(std::string_view gbk) { return WideToUtf8(MultiByteToWide(kCodePageGbk, gbk)); }

std::string Utf8ToGbk(std::string_view utf8, char default_char) {
  return WideToMultiByte(kCodePageGbk, Utf8ToWide(utf8), default_char);
}

std::string WideToUtf8(std::u16string_view text) { return WideToBytes("UTF-8", text, kUtf8Replacement, nullptr); }

std::u16string Utf8ToWide(std::string_view utf8) { return BytesToWide("UTF-8", utf8); }

unsigned OemCodePage() {
  const int64_t configured = SettingInt("Text", "OemCodePage", 0);
  if (configured > 0 && configured <= 65535) return static_cast<unsigned>(configured);
  const char* locale = nullptr;
  // The first variable that is set and not empty decides alone: with LC_ALL=C the result is 437
  // even if LANG is zh_CN.UTF-8.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = std::getenv(name);
    if (locale != nullptr && *locale != 0) break;
  }
  const std::string_view tag = locale != nullptr ? locale : "";
  for (std::string_view simplified : {"zh_CN", "zh_SG"})
    if (tag.starts_with(simplified)) return kCodePageGbk;
  for (std::string_view traditional : {"zh_TW", "zh_HK", "zh_MO"})
    if (tag.starts_with(traditional)) return kCodePageBig5;
  return 437;
}

}  // namespace qv::platform
