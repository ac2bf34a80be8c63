// Code pages on iconv: the Windows code-page numbers the suite speaks (936 = GBK, 950 = Big5,
// 65001 = UTF-8, ...) converted to and from UTF-16 and to each other.
//
// Locale-free and thread-safe: every thread keeps its own iconv descriptors. Conversions never
// fail half-way: a byte sequence the code page does not define decodes to U+FFFD, and a
// character the target code page cannot hold encodes as the caller's default character.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::platform {

// Code page 0 stands for the suite's ANSI code page, GBK: every text that travels to devices
// and files is GBK.
constexpr unsigned kCodePageAnsi = 0;
constexpr unsigned kCodePageGbk = 936;
constexpr unsigned kCodePageBig5 = 950;
constexpr unsigned kCodePageGb18030 = 54936;
constexpr unsigned kCodePageUtf8 = 65001;

// The system's OEM code page, the one that decides the language of the driver's own texts:
// setting [Text] OemCodePage when set, else from the locale of the environment (LC_ALL,
// LC_MESSAGES, LANG): 936 for zh_CN and zh_SG, 950 for zh_TW, zh_HK and zh_MO, else 437.
unsigned OemCodePage();

// The iconv name of a code page ("CP936", "UTF-8", "CP1252", ...); code page 0 gives GBK's.
std::string CodePageCharset(unsigned code_page);

// True when this machine's iconv converts the code page both to and from UTF-16.
bool IsValidCodePage(unsigned code_page);

// True when `byte` starts a two-byte character of the code page (932, 936, 949, 950 and 0).
// A property of the code page's definition: it holds whether or not iconv has the code page,
// and is false for every byte of a single-byte code page, UTF-8 and unknown code pages.
bool IsDBCSLeadByteEx(unsigned code_page, uint8_t byte);

// Bytes of the code page to UTF-16. Empty when the input is empty or the code page is not valid.
std::u16string MultiByteToWide(unsigned code_page, std::string_view bytes);

// UTF-16 to bytes of the code page; each character the code page cannot hold (and each unpaired
// surrogate) becomes `default_char`, and `*used_default` (when given) tells whether that happened.
// Empty when the input is empty or the code page is not valid.
std::string WideToMultiByte(unsigned code_page, std::u16string_view text, char default_char = '?',
                            bool* used_default = nullptr);

// Bytes of one code page to bytes of another, through UTF-16 (same rules as above).
std::string ConvertCodePage(std::string_view bytes, unsigned from_code_page, unsigned to_code_page,
                            char default_char = '?');

// The byte texts of devices and files (GBK) to and from UTF-8 for logs, screens and sources.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8, char default_char = '?');

// UTF-16 to and from UTF-8 (unpaired surrogates and bad UTF-8 become U+FFFD).
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view utf8);

}  // namespace qv::platform
