/*
 * Builds a command's text piece by piece; each method appends to text_ and returns the object, so
 * calls chain in the order the device reads them.
 */
#include "oldprotocol/old_command_text.h"

#include <algorithm>

#include "common/hex.h"

namespace qv {

OldCommandText& OldCommandText::Text(std::string_view s, size_t max_length) {
  text_.append(s.substr(0, std::min(s.size(), max_length)));
  return *this;
}

// `digits` is a minimum width: 5 with 2 gives "05", while 0x123 is written in full.
OldCommandText& OldCommandText::Hex(uint64_t value, int digits) {
  char buf[16];
  int n = 0;
  do {
    buf[n++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int i = n; i < digits; ++i) text_.push_back('0');
  while (n > 0) text_.push_back(buf[--n]);
  return *this;
}

OldCommandText& OldCommandText::Dec(int64_t value, int digits) {
  // Negating as unsigned also works for the lowest int64_t.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (value < 0) text_.push_back('-');
  char buf[20];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = n; i < digits; ++i) text_.push_back('0');
  while (n > 0) text_.push_back(buf[--n]);
  return *this;
}

OldCommandText& OldCommandText::ClockAddress(uint32_t address, int width) {
  // Address 5 gives "0505" with width 1 and "00050005" with width 2.
  const int digits = 2 * std::clamp(width, 1, 2);
  return Hex(address, digits).Hex(address, digits);
}

}  // namespace qv
