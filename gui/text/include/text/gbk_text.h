// GBK, the code page of every text that travels to devices and files, against the UTF-8 texts
// the programs work in; the byte limits of device fields; device texts in simplified or
// traditional characters.
//
// Conversions never fail half-way: a character GBK cannot hold is written as '?', and bytes GBK
// does not define read as U+FFFD. All functions are thread-safe.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::text {

// UTF-8 to GBK bytes and back.
std::string ToGbk(std::string_view utf8);
std::string FromGbk(std::string_view gbk);
// True when FromGbk's text holds a character for bytes GBK does not define (U+FFFD, which GBK
// itself cannot hold): the bytes were not GBK text.
bool HoldsUndefinedGbk(std::string_view utf8_from_gbk);

// Bytes of the text's GBK form.
size_t GbkSize(std::string_view utf8);
// True when the text's GBK form has at most `max_bytes` bytes.
bool GbkFits(std::string_view utf8, size_t max_bytes);
// The longest start of `utf8` whose GBK form has at most `max_bytes` bytes. It never ends inside a
// character: a two-byte character that would straddle the limit is left out whole.
std::string GbkPrefix(std::string_view utf8, size_t max_bytes);

// Whether texts exchanged with devices are shown in traditional characters ([Controls]
// TraditionalText of the settings, default off): the suite's stand-in for a host whose ANSI code
// page is Big5.
bool TraditionalDeviceText();

// A device's GBK text as shown. With traditional texts it goes GBK to Big5 first, so the
// characters are traditional and those Big5 lacks read as '?'.
std::string FromDeviceText(std::string_view gbk, bool traditional);
// A shown text as the GBK a device stores. With traditional texts it goes through Big5 and back
// to GBK in traditional characters.
std::string ToDeviceText(std::string_view utf8, bool traditional);
// The same under TraditionalDeviceText().
inline std::string FromDeviceText(std::string_view gbk) { return FromDeviceText(gbk, TraditionalDeviceText()); }
inline std::string ToDeviceText(std::string_view utf8) { return ToDeviceText(utf8, TraditionalDeviceText()); }

}  // namespace qv::text
