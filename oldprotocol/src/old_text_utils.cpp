/*
 * Helpers for the texts and codes of the old protocol: checks over hex text, error-correcting
 * nibbles, packed digits, text layout and record times. They keep no state between calls. Bad
 * input is reported through the return value, as nullopt, false or 0 depending on the function.
 * The exported CheckCRC16 wraps the hex text check for callers that pass a C string.
 */
#include "oldprotocol/old_text_utils.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "common/date_time.h"
#include "common/guard.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "common/verify.h"
#include "oldprotocol/check_crc16.h"
#include "oldprotocol/iold_qv_protocol.h"

namespace qv::old {

std::optional<std::string> HexTextCRC16(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int v = HexPairValue(text[i], text[i + 1]);
    if (v < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(v));
  }
  // Same polynomial as the frame CRC, but these texts start from 0.
  const uint16_t crc = Verify::CRC16(bytes.data(), bytes.size(), 0);
  std::string out;
  AppendHex2(out, static_cast<uint8_t>(crc >> 8));
  AppendHex2(out, static_cast<uint8_t>(crc & 0xFF));
  return out;
}

bool CheckHexTextCRC16(std::string_view text) {
  // Without this test the subtraction below would wrap around for texts shorter than the four
  // check digits.
  if (text.size() < 4) return false;
  const auto crc = HexTextCRC16(text.substr(0, text.size() - 4));
  // Exact comparison: the device sends upper-case digits, so the case is part of the check.
  return crc && *crc == text.substr(text.size() - 4);
}

// Bits 0 to 3 carry the data, bits 4 to 6 one parity each and bit 7 the parity of the whole byte.
// The three parity results form a syndrome that selects the bit to flip back. For 0x79 the
// syndrome is 3, the correction 0x08 gives 0x71, and the result is 1.
std::optional<uint8_t> DecodeHammingNibble(uint8_t coded) {
  static constexpr uint8_t kCorrection[8] = {0x00, 0x40, 0x20, 0x08, 0x10, 0x04, 0x02, 0x01};
  const int syndrome = (std::popcount(static_cast<unsigned>(coded & 0x4D)) & 1) |
                       ((std::popcount(static_cast<unsigned>(coded & 0x2B)) & 1) << 1) |
                       ((std::popcount(static_cast<unsigned>(coded & 0x17)) & 1) << 2);
  const bool odd = (std::popcount(static_cast<unsigned>(coded)) & 1) != 0;
  if (!odd) {
    if (syndrome != 0) return std::nullopt;  // two bits flipped
    return static_cast<uint8_t>(coded & 0x0F);
  }
  // Odd parity means a single flipped bit. Syndrome 0 then points at bit 7, which holds no data,
  // so nothing needs correcting.
  return static_cast<uint8_t>((coded ^ kCorrection[syndrome]) & 0x0F);
}

std::optional<uint8_t> DecodeHammingByte(uint8_t first, uint8_t second) {
  const auto hi = DecodeHammingNibble(first);
  const auto lo = DecodeHammingNibble(second);
  if (!hi || !lo) return std::nullopt;
  return static_cast<uint8_t>(*hi << 4 | *lo);
}

std::string PackedDigitsToText(uint32_t value) {
  std::string out;
  bool leading = true;
  for (int shift = 20; shift >= 0; shift -= 4) {
    const unsigned nibble = (value >> shift) & 0x0F;
    // Only leading 0xF nibbles are filler: 0xFFF123 gives "123", and 0xFFFFFF gives an empty text.
    if (leading && nibble == 0x0F) continue;
    leading = false;
    out.push_back(static_cast<char>('0' + nibble));
  }
  return out;
}

std::optional<uint32_t> TextToPackedDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  // Starting from all ones leaves 0xF in the unused high nibbles, the filler that
  // PackedDigitsToText skips: "123" becomes 0xFFF123.
  uint32_t value = 0xFFFFFF;
  if (digits.size() > 6) digits = digits.substr(digits.size() - 6);  // 24 bits hold six digits
  int shift = 0;
  for (size_t i = digits.size(); i-- > 0; shift += 4) {
    const uint32_t d = static_cast<uint32_t>(digits[i] - '0') & 0x0F;
    value = (value & ~(0x0Fu << shift)) | (d << shift);
  }
  return value;
}

bool CheckHexXor(std::string_view hex) {
  if (hex.size() % 2 != 0) return false;
  const auto x = PublicFunc::HexXor(hex, hex.size() / 2);
  // The text includes its own check byte, so the XOR over all its bytes comes to 0 when they
  // agree.
  return x && *x == 0;
}

// The text is first made even in length, then padded equally on both sides, and finally cut to
// width. "abc" at width 8 grows from 4 to 6 to 8 characters, with two blanks in front and three
// behind.
std::string CenterText(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() % 2 != 0) out.push_back(' ');
  while (out.size() < width) {
    // Decided afresh each round: once blanks stand in front, the text begins with a blank.
    const bool wide = !out.empty() && static_cast<unsigned char>(out[0]) >= 0x81;
    const std::string pad(wide ? 2 : 1, ' ');
    out = pad + out + pad;
  }
  if (out.size() > width) out.resize(width);
  return out;
}

// The casts keep bytes above 127 from comparing as negative and being trimmed. The result points
// into the caller's text.
std::string_view TrimText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

std::string ReverseText(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

namespace {

std::optional<int> DecimalField(std::string_view text) {
  int v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole field must be digits, so "1x" and "-1" fail. An empty field already fails on ec,
  // before front() is reached.
  if (ec != std::errc() || p != text.data() + text.size() || text.front() == '-' || text.front() == '+')
    return std::nullopt;
  return v;
}

}  // namespace

double RecordTimeToDateTime(std::string_view text) {
  std::string full;
  // Twelve digits lack the century: "240131235959" is read as 20240131235959.
  if (text.size() == 12) full = "20";
  full.append(text);
  if (full.size() != 14) return 0;
  const auto year = DecimalField(std::string_view(full).substr(0, 4));
  const auto month = DecimalField(std::string_view(full).substr(4, 2));
  const auto day = DecimalField(std::string_view(full).substr(6, 2));
  const auto hour = DecimalField(std::string_view(full).substr(8, 2));
  const auto minute = DecimalField(std::string_view(full).substr(10, 2));
  const auto second = DecimalField(std::string_view(full).substr(12, 2));
  if (!year || !month || !day || !hour || !minute || !second) return 0;
  double value = 0;
  return CalendarToDateTime({*year, *month, *day, *hour, *minute, *second}, value) ? value : 0;
}

bool PutText(char* out, size_t capacity, std::string_view text) {
  if (out == nullptr || capacity == 0) return false;
  // The terminator needs a place too, so a capacity of 8 holds 7 characters. A longer text is
  // refused rather than cut, leaving an empty string.
  if (text.size() >= capacity) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

}  // namespace qv::old

QV_API(bool) CheckCRC16(const char* text) {
  return qv::Guarded(false, [&] {
    return text != nullptr && qv::old::CheckHexTextCRC16(std::string_view(text, std::strlen(text)));
  });
}
