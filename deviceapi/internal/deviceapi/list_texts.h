// Texts of the device API's lists: the key lookup in bracketed pair lists ("[key]=[value],..."),
// the split of a text into lines, and the builders of the fixed-width records that card-list
// downloads send (a number field, then raw text fields).
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/result_codes.h"

namespace qv::deviceapi {

// Size of a value buffer of ParseLineValue; the value keeps at most 1,023 bytes and its NUL.
inline constexpr size_t kLineValueSize = 1024;
// Keys are compared on their first 255 characters.
inline constexpr size_t kLineKeyLimit = 255;

// Looks `key` up in a list of pairs "[key]=[value]" separated by commas. Keys compare without
// regard to ASCII letter case (the two bytes of a GBK character compare exactly). `out` is
// zeroed; the value of the last matching pair is copied into it, cut at 1,023 bytes, NUL kept.
// True when a pair matched (also with an empty value).
bool ParseLineValue(std::string_view list, std::string_view key, std::span<char, kLineValueSize> out);

// The lines of a text; line breaks are CR LF, LF or CR, and a break at the very end opens no
// further line. An empty text has no lines.
std::vector<std::string> TextToLines(std::string_view text);

// Widths and texts of a record of three fields: the number, then the second and third texts.
using Widths3 = std::array<size_t, 3>;
using Texts3 = std::array<std::string_view, 3>;
// Widths and texts of a record of seven fields: the number, then texts 2 to 7.
using Widths7 = std::array<size_t, 7>;
using Texts7 = std::array<std::string_view, 7>;

// One record of widths[0] + ... bytes, zero-filled: the number (texts[0], decimal) right-aligned
// big-endian in the first field, then the first widths[i] bytes of each text. kOk, or
// kCardNumberError (record empty) when the number is not a number, is negative (it would become
// a different card) or does not fit its field.
Result BuildFixedRecord3(const Widths3& widths, const Texts3& texts, Bytes& record);
Result BuildFixedRecord7(const Widths7& widths, const Texts7& texts, Bytes& record);

// Lists of lines, one per field, the first the numbers. Record i is built from line i of each
// list; a field of width 0 is not read and an empty text list leaves its field zero. `records`
// receives the records one after another (its size is the total; none for an empty number list).
// kOk; kCardNumberError at the first record whose number fails; kBadParameter when a text list
// that is read has lines, but fewer than the number list. On failure `records` is empty.
using LineList = std::span<const std::string>;
Result BuildFixedRecords3(const Widths3& widths, const std::array<LineList, 3>& lists, Bytes& records);
Result BuildFixedRecords7(const Widths7& widths, const std::array<LineList, 7>& lists, Bytes& records);

}  // namespace qv::deviceapi
