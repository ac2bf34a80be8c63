// The simulated clock's memory areas (RAM, EEPROM, flash, the parameter area): sparse byte maps
// that read 0 where nothing was written, and the hex texts their commands carry.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/hex.h"

namespace qv::sim::ascii::memory_area {

using Area = std::map<uint32_t, uint8_t>;

// `count` hex digits at `at` as a number; nullopt when they are not all hex or missing.
inline std::optional<uint32_t> HexAt(std::string_view text, size_t at, size_t count) {
  if (text.size() < at + count) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = at; i < at + count; ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return value;
}

// Hex digit pairs as bytes; nullopt when the text is not such pairs.
inline std::optional<Bytes> HexBytes(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const auto b = HexAt(text, i, 2);
    if (!b) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(*b));
  }
  return bytes;
}

inline std::string HexText(const Bytes& bytes) {
  std::string text;
  for (uint8_t b : bytes) AppendHex2(text, b);
  return text;
}

inline void Store(Area& area, uint32_t address, const Bytes& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) area[address + static_cast<uint32_t>(i)] = bytes[i];
}

inline Bytes Load(const Area& area, uint32_t address, size_t count) {
  Bytes bytes(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const auto it = area.find(address + static_cast<uint32_t>(i));
    if (it != area.end()) bytes[i] = it->second;
  }
  return bytes;
}

}  // namespace qv::sim::ascii::memory_area
