// Small text and number helpers of the old-protocol driver: the hex-text CRC-16 check,
// Hamming-coded reply bytes and packed digits. Bit texts, BCD bytes and zero-padded numbers
// come from common/digits.h, hex byte order from PublicFunc::ReverseHexBytes.
#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/digits.h"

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

// The digits of a 24-bit packed value, leading 0xF nibbles skipped.
std::string PackedDigitsToText(uint32_t value);
// Digits packed one per nibble, the last digit lowest; nibbles not reached stay 0xF.
// Nullopt for an empty text.
std::optional<uint32_t> TextToPackedDigits(std::string_view digits);

// A hex text of even length whose digit pairs XOR to 0.
bool CheckHexXor(std::string_view hex);
// Blanks on both sides up to `width`, one per side each round (two when the text then begins
// with a double-byte lead byte, so only the first round can add two); a longer text is cut to
// the width.
std::string CenterText(std::string_view text, size_t width);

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
