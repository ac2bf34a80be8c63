// Small text and number helpers of the old-protocol driver: the hex-text CRC-16 check,
// Hamming-coded reply bytes, BCD bytes and packed digits.
#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/abi.h"

namespace qv::old {

// The text without blanks and control characters (codes 0 to 32) at either end.
std::string_view TrimText(std::string_view text);
constexpr bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The whole text as a number in `base`: nullopt when it is empty, holds anything but digits of
// that base (for a signed type a leading '-' too), or does not fit `T`.
template <class T>
std::optional<T> ParseWholeNumber(std::string_view text, int base = 10) {
  T value{};
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// CRC-16 (polynomial 0x1021, initial value 0, no final XOR) of the bytes that the hex digit
// pairs of `text` spell, as four upper-case hex digits. Nullopt when a pair is not hex.
std::optional<std::string> HexTextCRC16(std::string_view text);

// True when the last four characters of `text` are the upper-case CRC of the text before them.
bool CheckHexTextCRC16(std::string_view text);

// One nibble from an 8-bit Hamming code word: single-bit errors are corrected, double errors
// give nullopt.
std::optional<uint8_t> DecodeHammingNibble(uint8_t coded);
// Two code words, the first carrying the high nibble.
std::optional<uint8_t> DecodeHammingByte(uint8_t first, uint8_t second);

// High nibble x 10 + low nibble.
constexpr int BcdToInt(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// The digits of a 24-bit packed value, leading 0xF nibbles skipped.
std::string PackedDigitsToText(uint32_t value);
// Digits packed one per nibble, the last digit lowest; nibbles not reached stay 0xF.
// Nullopt for an empty text.
std::optional<uint32_t> TextToPackedDigits(std::string_view digits);

// Upper-case hex of up to 16 bytes; longer inputs give the empty text (callers pass one
// record key or less).
std::string BytesToHexText(const uint8_t* bytes, size_t count);

// The binary digits of `value`; a width of 1 or more pads with '0' and keeps the last digits.
std::string IntToBinText(uint32_t value, int width);
// '0'/'1' digits, the last digit lowest; other characters count as '0'.
uint32_t BinTextToInt(std::string_view bits);
// A hex text of even length whose digit pairs XOR to 0.
bool CheckHexXor(std::string_view hex);
// Blanks on both sides up to `width`, one per side each round (two when the text then begins
// with a double-byte lead byte, so only the first round can add two); a longer text is cut to
// the width.
std::string CenterText(std::string_view text, size_t width);

// The byte pairs of a hex text in reverse order ("A1B2C3" -> "C3B2A1"); a last unpaired
// character counts as a pair of its own.
std::string ReverseHexBytes(std::string_view hex);
// The characters in reverse order.
std::string ReverseText(std::string_view text);
// A record time "yymmddhhnnss" (or with the century, "yyyymmddhhnnss") as a host date-time
// value (days since 1899-12-30, the time of day as the fraction); 0 when the text is not a
// valid date and time.
double RecordTimeToDateTime(std::string_view text);

// Writes `text` and a NUL into a caller buffer of `capacity` bytes. A text that does not fit
// is never cut: the buffer gets the empty text and the result is false.
bool PutText(char* out, size_t capacity, std::string_view text);
// Stores a value through an optional output parameter.
template <class T>
void PutValue(T* out, T value) {
  if (out != nullptr) *out = value;
}

}  // namespace qv::old

// Exported from QVDriver02: the hex-text CRC check. A null text is false.
QV_API(bool) CheckCRC16(const char* text);
