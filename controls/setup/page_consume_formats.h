// The consumption terminal's format sheets of the setup control: tsConsumeRecordFmt (the record
// storage format and the record return format) and tsConsumeNameListFmt (the name-list entry
// format).
//
// A format is a list of one-byte field codes in field order; it travels as a text of one
// character per code (the character's value is the code) together with the layout's length,
// (L div 8 + 1) x 8 for the sum L of the field sizes. Codes 0x70-0xEF carry a length in their
// low four bits; the length combos are keyed by those codes. A read marks the fields it finds
// (unknown codes, and 0x57, are accepted and shown nowhere, so a save drops them); a save writes
// the checked fields in a fixed order; a checked length field with no length chosen refuses the
// format (nothing is sent, the page's write fails naming the field). The storage format is
// written only while the terminal holds no records (else the write fails). At most 1023 codes
// are taken from a read.
//
// Steps (read and write): ConsumeRecordSaveFormat, ConsumeRecordReturnFormat,
// ConsumeNameListFormat. Nothing goes into the setting cache.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace qv::controls {

class SetupSheet;
void AttachConsumeRecordFormatSheet(SetupSheet& sheet);
void AttachConsumeNameListFormatSheet(SetupSheet& sheet);

// The most codes a format holds.
inline constexpr int kMaxFormatCodes = 1023;
// The length passed with a layout whose field sizes add up to `sum`.
inline constexpr int32_t FormatLength(int32_t sum) { return (sum / 8 + 1) * 8; }
// Codes as the server's format text (one character per code) and back (at most kMaxFormatCodes).
QString FormatCodesText(const std::vector<int>& codes);
std::vector<int> FormatTextCodes(const QString& text);

}  // namespace qv::controls
