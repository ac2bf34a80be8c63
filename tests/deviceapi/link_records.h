// Records as a current-protocol device stores them in the link layout, for tests that fill a
// simulated device's record store.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytes.h"
#include "common/hex.h"

namespace qv::testing {

// A record with card `tag` (card bytes 0-6, the tag lowest), byte 7, the time 2024-01-02
// 03:04:05 in BCD (second first) and byte 14: the mark in its high and the punch result in its
// low half. A record `width` wide is cut there or filled with `fill` behind byte 14.
inline Bytes LinkRecord(uint8_t tag, uint8_t mark_and_result, size_t width = 15, uint8_t fill = 0xCC) {
  const uint8_t head[] = {tag, 0, 0, 0, 0, 0, 0, 0x51, 0x05, 0x04, 0x03, 0x02, 0x01, 0x24, mark_and_result};
  Bytes raw(width, fill);
  std::copy_n(head, std::min(width, sizeof head), raw.begin());
  return raw;
}

// The card number the device API decodes from a record of card `tag`.
inline std::string CardOfTag(uint8_t tag) { return "000000000000" + Hex2(tag); }

}  // namespace qv::testing
