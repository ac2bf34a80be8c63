/*
 * Turns address, MAC and hex texts into bytes, and device bytes back into text. Each parser fills
 * a local result and hands it over only after every group it reads has passed, so a caller gets a
 * complete value or none. The formatters print into stack buffers sized for their longest output.
 * No state is kept between calls, so they can be called in any order.
 */
#include "adapter_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/hex.h"
#include "common/ostring.h"

namespace qv::deviceapi {
namespace {

constexpr int kFirstEmptySuffix = 14;

// True for an empty text, so callers that need digits test for emptiness themselves. The cast
// matters because the ctype functions are undefined for negative char values.
bool AllOf(std::string_view text, int (*test)(int)) {
  return std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Splits at `separator` only; empty parts are kept, so "1..2" has an empty part.
std::vector<std::string_view> SplitKeepingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    // After a trailing separator this equals the text's size, where substr is still valid and
    // yields the final empty part.
    at = end + 1;
  }
}

}  // namespace

std::string_view DeviceTypeSuffix(int32_t index) {
  // The range test comes before the cast to size_t, which would turn a negative index into a huge
  // one.
  if (index < 1 || index > static_cast<int32_t>(kDeviceTypeSuffixCount)) return {};
  return kDeviceTypeSuffixes[static_cast<size_t>(index)];
}

int32_t DeviceTypeSuffixIndex(std::string_view suffix) {
  if (suffix.empty()) return 0;
  // Stops before the empty entries, so an index found here has a non-empty suffix.
  for (int32_t i = 1; i < kFirstEmptySuffix; ++i)
    if (SameIgnoringCase(suffix, kDeviceTypeSuffixes[static_cast<size_t>(i)])) return i;
  return 0;
}

std::optional<std::array<uint8_t, 4>> ParseDottedAddress(std::string_view text) {
  const auto parts = SplitKeepingEmpty(text, '.');
  if (parts.size() != 4) return std::nullopt;
  std::array<uint8_t, 4> out{};
  for (size_t i = 0; i < 4; ++i) {
    const std::string_view p = parts[i];
    // Three digits at most keep the value below 1000, so the sum cannot overflow before the 255
    // test.
    if (p.empty() || p.size() > 3 || !AllOf(p, isdigit)) return std::nullopt;
    int value = 0;
    for (char c : p) value = value * 10 + (c - '0');
    if (value > 255) return std::nullopt;
    out[i] = static_cast<uint8_t>(value);
  }
  return out;
}

std::optional<std::array<uint8_t, 6>> ParseMacText(std::string_view text) {
  std::string spaced(text);
  if (spaced.find('-') != std::string::npos) std::replace(spaced.begin(), spaced.end(), '-', ' ');
  const auto groups = OString::SplitText(spaced, ' ');
  if (groups.size() != 6) return std::nullopt;
  std::array<uint8_t, 6> out{};
  for (size_t i = 0; i < 6; ++i) {
    const std::string& g = groups[i];
    if (g.empty() || g.size() > 2 || !AllOf(g, isxdigit)) return std::nullopt;
    // A single digit is the low half of the byte: "5" gives 0x05.
    out[i] = static_cast<uint8_t>(g.size() == 1 ? HexDigitValue(g[0]) : HexPairValue(g[0], g[1]));
  }
  return out;
}

std::optional<Bytes> HexPairs(std::string_view text, size_t count) {
  if (text.size() < 2 * count) return std::nullopt;
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) {
    const int v = HexPairValue(text[2 * i], text[2 * i + 1]);
    if (v < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(v);
  }
  return out;
}

std::optional<Bytes> FormatHexTextToBytes(std::string_view text) {
  std::string padded(text);
  while (padded.size() % 3 != 0) padded.push_back(' ');
  // One byte per three characters; the third of each group is skipped unchecked. "a1 b2" is padded
  // to six characters and gives two bytes.
  Bytes out(padded.size() / 3);
  for (size_t i = 0; i < out.size(); ++i) {
    const int v = HexPairValue(padded[3 * i], padded[3 * i + 1]);
    if (v < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(v);
  }
  return out;
}

int32_t DeviceTypeNumber(uint8_t high, uint8_t low) {
  const std::string model = Hex2(high) + Hex2(low).substr(0, 1);
  if (!AllOf(model, isdigit)) return 0;
  // The low digit adds at most "15", so the largest number is 99915 and stoi cannot overflow.
  return std::stoi(model + std::to_string(low & 0x0F));
}

std::string EditionText(const uint8_t (&edition)[5]) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2x.%.2x.%.2x.%.2x", edition[0], edition[1], edition[3], edition[4]);
  return text;
}

std::string DottedText(const uint8_t (&bytes)[4]) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

std::string MacText(const uint8_t (&bytes)[6]) {
  // Six pairs, five blanks and the NUL.
  char text[18];
  std::snprintf(text, sizeof text, "%.2x %.2x %.2x %.2x %.2x %.2x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return text;
}

}  // namespace qv::deviceapi
