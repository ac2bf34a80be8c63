// Conversions between the forms the device API passes (texts of decimal, hexadecimal or bit
// digits, dotted addresses, MAC texts, date-time values) and the raw values on the wire.
// Every parser answers "parsed or not", so a facade reads "parse or return 12". Nothing here
// depends on the machine's locale. Hex and bit-text primitives come from common/ (hex.h,
// OString, PublicFunc); zero-padded decimals, BCD and padded hex byte fields from
// common/digits.h, which every driver shares.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/date_time.h"
#include "common/digits.h"

namespace qv::protocol {

// A caller's text argument; a text not given reads as empty.
inline std::string_view TextArg(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// ---- decimal -------------------------------------------------------------------------------
// A whole decimal number: an optional '-' or '+', then digits only, nothing around them.
bool ParseDecimal(std::string_view text, int64_t& out);
// The same without a sign, over the full unsigned 64-bit range.
bool ParseUnsignedDecimal(std::string_view text, uint64_t& out);
std::string FormatDecimal(int64_t value);
// A decimal number with an optional fraction ("1.020304"): digits, at most one '.', nothing
// around them.
bool ParseDecimalFraction(std::string_view text, double& out);

// ---- hexadecimal (digits read in either case; written upper case by the shared helpers) ---
// One byte from the first two characters.
bool ParseHexPair(std::string_view two, uint8_t& out);
// Exactly out.size() pairs from the start of the text into `out`; false when the text is too
// short or a pair is not hex (the bytes before the bad pair are written).
bool ParseHexPairs(std::string_view text, MutableByteView out);

// ---- dotted IPv4 ---------------------------------------------------------------------------
enum class OctetRule {
  kBelow256,  // each part a decimal number 0..255
  kLowByte,   // each part a decimal number; its low byte is taken
};
// Exactly four parts separated by '.'.
bool ParseIPv4(std::string_view text, std::array<uint8_t, 4>& out, OctetRule rule = OctetRule::kBelow256);
// "%d.%d.%d.%d" of the first four bytes (missing bytes read as 0).
std::string FormatIPv4(ByteView bytes);

// ---- MAC texts -----------------------------------------------------------------------------
// Six pairs of hex digits at character positions 0, 3, 6, 9, 12 and 15, any one-character
// separator between them ("00-1A-2B-3C-4D-5E", "00:1a:..."). A pair that is missing or not hex
// gives the byte 0 and makes the result false; the other bytes are still filled.
bool ParseMacText(std::string_view text, std::array<uint8_t, 6>& out);

// ---- device serial numbers -----------------------------------------------------------------
// The 8-byte frame address of a device addressed by its serial number: the number's 16 decimal
// digits with leading zeros, two to a byte (98765 -> 00 00 00 00 00 09 87 65), first digits
// first. False for a negative number or one of more than 16 digits.
bool SerialNumberAddress(int64_t serial, std::array<uint8_t, 8>& out);

// ---- hex lines -----------------------------------------------------------------------------
// Bytes of a text of two-digit hex pairs each followed by a blank ("AE 07 00 "), the form the
// broadcast replies come in; blanks around pairs are skipped. False when an item is not exactly
// one hex pair.
bool ParseHexLine(std::string_view line, Bytes& out);

// ---- date-time values (shared with the other drivers) -------------------------------------
using qv::CalendarTime;
using qv::CalendarToDateTime;
using qv::DateTimeToCalendar;
using qv::IsValidDate;

// ---- display texts -------------------------------------------------------------------------
// The text without the characters of code 0..32 (blanks, CR, LF and other controls) at both
// ends; GBK bytes (0x80 and above) are never removed.
std::string_view TrimControls(std::string_view text);
// The text with every CR LF pair replaced by CR.
std::string FoldCrLf(std::string_view text);

}  // namespace qv::protocol
