// The text forms the device controller's adapters turn into device bytes and back: dotted
// addresses, MAC texts, 12-digit key texts, "%.2x " format texts, the device type number and
// edition text, the device type suffixes and the fixed codes of the deletion and output
// commands. Pure functions: a text that does not read gives no value, and the adapter answers
// 12 before any device traffic.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv::deviceapi {

// List codes of the name-list deletion (command 0x05C1). Adding kEveryEntry names every entry
// of the list instead of one. A door-pass card is an allowed-list entry with a time bitmap, so
// it is deleted with the allowed-list code.
namespace list_code {
inline constexpr int32_t kAllowed = 1;
inline constexpr int32_t kAllowCharge = 2;
inline constexpr int32_t kBlack = 4;
inline constexpr int32_t kEmployee = 7;
inline constexpr int32_t kEveryEntry = 16;
inline constexpr int32_t kAllAllowed = kAllowed + kEveryEntry;          // 17
inline constexpr int32_t kAllAllowCharge = kAllowCharge + kEveryEntry;  // 18
inline constexpr int32_t kAllBlack = kBlack + kEveryEntry;              // 20
inline constexpr int32_t kEveryList = kEmployee + kEveryEntry;          // 23
}  // namespace list_code

// The eight output bits of the output command (command 0x08C1), first character first.
namespace output_bits {
inline constexpr char kAlarmOn[] = "00001000";
inline constexpr char kAllOff[] = "00000000";
inline constexpr char kBuzzOn[] = "00000010";
inline constexpr char kBuzzOff[] = "00000011";
inline constexpr char kDoorOpen[] = "00000100";
}  // namespace output_bits

// Device type suffixes by index 1..16 (entry 0 unused); 14 to 16 are empty.
inline constexpr size_t kDeviceTypeSuffixCount = 16;
inline constexpr std::array<std::string_view, kDeviceTypeSuffixCount + 1> kDeviceTypeSuffixes = {
    "", "C", "D", "CT", "DT", "CS", "CR", "CJK", "CST", "CRT", "CR(JK)", "CSR", "DS", "DV", "", "", ""};

// The suffix of index 1..16 (empty outside the range and for the empty entries).
std::string_view DeviceTypeSuffix(int32_t index);
// The index (1..13) of the suffix equal to `suffix` without regard to case; 0 when none is (an
// empty text never matches the empty entries).
int32_t DeviceTypeSuffixIndex(std::string_view suffix);

// "a.b.c.d": exactly four decimal parts of 0..255 (1 to 3 digits each).
std::optional<std::array<uint8_t, 4>> ParseDottedAddress(std::string_view text);
// Six hexadecimal groups (1 or 2 digits each) separated by blanks, or by blanks and "-" when
// the text holds a "-". Any other count of groups gives none.
std::optional<std::array<uint8_t, 6>> ParseMacText(std::string_view text);
// The first `count` hexadecimal pairs of `text` (characters 2i+1 and 2i+2) as bytes; none when
// the text is shorter or a pair is not hexadecimal. Six pairs read a 12-digit key text.
std::optional<Bytes> HexPairs(std::string_view text, size_t count);

// A "%.2x " text (two hex digits and a separator per byte; a text whose length leaves 1 or 2
// over three is read as if blanks completed its last group) as bytes; none when a pair is not
// hexadecimal.
std::optional<Bytes> FormatHexTextToBytes(std::string_view text);

// The device type number of the two type bytes: the three model digits (the first three hex
// digits) followed by the suffix index (the low digit of the second byte) in decimal, read as a
// decimal number; 0 when the model digits are not decimal. 01 23 -> 123, 12 3A -> 12310,
// 0A 01 -> 0.
int32_t DeviceTypeNumber(uint8_t high, uint8_t low);
// "%.2x.%.2x.%.2x.%.2x" of edition bytes 0, 1, 3 and 4 (byte 2 is not shown).
std::string EditionText(const uint8_t (&edition)[5]);
// A dotted text of four bytes in order ("%d.%d.%d.%d").
std::string DottedText(const uint8_t (&bytes)[4]);
// Six bytes as lower-case hex groups with a blank between them.
std::string MacText(const uint8_t (&bytes)[6]);

}  // namespace qv::deviceapi
