// The shared routines of hex-text fields, XOR texts, card status words and file appends.
// Where another helper group already offers an operation, the name here forwards to it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/convert.h"
#include "common/hex.h"
#include "common/result_codes.h"
#include "common/verify.h"

namespace qv {

// Status words that end a complete smart-card reply, in this order.
inline constexpr std::array<std::string_view, 6> CardStatusWords = {"9000", "9C03", "9A24", "9C00", "9A2A", "9A07"};

namespace PublicFunc {

// Checksums and byte order (one implementation each, see Verify and Convert).
inline uint16_t CalcCRC16(const void* bytes, size_t count) { return Verify::CRC16(bytes, count); }
inline uint16_t CalcCRC16(ByteView bytes) { return Verify::CRC16(bytes); }
inline uint8_t XorSum(const void* bytes, size_t count) { return Verify::XorCheck(bytes, count); }
inline uint8_t XorSum(ByteView bytes) { return Verify::XorCheck(bytes); }
inline constexpr uint32_t SwapDWord(uint32_t v) { return Convert::SwapInt(v); }

// 8-bit XOR of all characters of the text (0 for an empty text).
uint8_t StrXor(std::string_view text);
// XOR of the values of the first `count` two-digit pairs (0 for count 0 or an empty text).
// Nothing when one of those pairs is missing or not hex.
std::optional<uint8_t> HexXor(std::string_view hex, size_t count);
// XOR of all two-digit pairs as two upper-case digits; empty for a text of odd length or one
// holding a pair that is not hex.
std::string HexXorText(std::string_view hex);

// Hex writers, upper-case digits, no separators.
// Writes two digits per byte into `out`, high nibble first, no terminator; stops when `out` is
// full. Returns the number of characters written (2 x bytes.size() when `out` is large enough).
size_t BinToHex(ByteView bytes, std::span<char> out);
// The first min(count, length) bytes of the text as hex; empty when that number is not 1..2048.
std::string StrToHex(std::string_view text, size_t count);
// Every character of the text as two hex digits.
std::string AsciiToHex(std::string_view text);
// Writes exactly two characters at out[0], out[1].
inline void ByteToHex(char* out, uint8_t b) { PutHex2(out, b); }

// Hex readers; digits in either case.
// Converts pairs into `out` until it is full, the text ends, or a pair holds a character other
// than 0-9, A-F, a-f. Returns the number of bytes written.
size_t HexToBin(std::string_view hex, MutableByteView out);
// The same into any buffer of `count` bytes.
inline size_t HexToBuffer(std::string_view hex, void* out, size_t count) {
  return HexToBin(hex, MutableByteView(static_cast<uint8_t*>(out), out == nullptr ? 0 : count));
}
// A byte text of min(count, length) / 2 bytes; empty when min(count, length) is not 2..8193.
// From the first pair that is not hex on, the bytes are 0.
ByteText HexToStr(std::string_view hex, size_t count);
// One character per pair while pairs remain (an odd last digit is ignored); nothing when a pair
// is not hex.
std::optional<std::string> HexToAscii(std::string_view hex);
// What becomes of the last character of a hex text of odd length when its pairs are reordered.
enum class OddDigit {
  kDrop,      // left out
  kKeepFirst  // kept as a pair of its own, which leads the reversed text
};
// The text with the order of its two-character pairs reversed ("A1B2C3" -> "C3B2A1"). Pairs
// are counted from the front, so only the last character can be unpaired.
std::string ReverseHexBytes(std::string_view hex, OddDigit odd = OddDigit::kDrop);

// Fields of a hex text: `count` pairs from 1-based byte `pos` on. `stored_order` keeps the pairs
// as they stand, otherwise they are taken last pair first (a little-endian field).
// The joined digits read as a hex number, or as decimal digits with `decimal`; 0 when they cannot
// be read (no digits, a wrong digit, or more than fits in 64 bits).
int64_t GetHexFieldInt(std::string_view hex, int pos, int count, bool stored_order, bool decimal);
// The joined pairs as hex text with `raw`, otherwise converted to bytes with HexToStr.
std::string GetHexFieldStr(std::string_view hex, int pos, int count, bool stored_order, bool raw);

// Text edits.
// The text with length(insert) characters from 1-based `pos` on replaced by `insert`; empty when
// pos < 1 or the text is shorter than pos + length(insert) - 1.
std::string ReplaceAt(std::string_view text, std::string_view insert, int pos);
// Mode 2: the text up to (not including) its first 'F'; any other mode: the text unchanged.
std::string CutAtF(std::string_view text, int mode);
inline ByteText BufToStr(ByteView bytes) { return ByteText(AsText(bytes)); }
inline ByteText BufToStr(const void* bytes, size_t count) {
  return bytes == nullptr ? ByteText() : ByteText(static_cast<const char*>(bytes), count);
}

// True when the text has at least 8 characters, starts with "90" and ends with one of
// CardStatusWords (compared exactly: the words are upper case).
bool IsStatusWordReply(std::string_view hex);

// Appends the text and CR LF to the file, creating it when missing. kOk, or kWriteError when the
// file cannot be opened, written or closed.
Result AppendLine(std::string_view text, const std::filesystem::path& file);

}  // namespace PublicFunc
}  // namespace qv
