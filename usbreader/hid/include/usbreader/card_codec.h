// Card data layouts the reader exports share: money amounts, time stamps, value blocks and the
// sector trailer rule.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

#include "common/bytes.h"

namespace qv::usb {

using CardBlock = std::array<uint8_t, 16>;

// A money amount in hundredths, rounded to the nearest (halves to even); nullopt for negative
// amounts, NaN and amounts whose hundredfold is 2^32 or more.
std::optional<uint32_t> AmountHundredths(double amount);

// The 7-byte time stamp of the value commands: second, minute, hour, 00, day, month and year
// minus 2008, each as two BCD digits.
std::array<uint8_t, 7> TimeStampBytes(const std::tm& local);

// MIFARE value block: value (4 bytes, least significant first), its complement, the value
// again, then address, its complement, address, its complement.
struct ValueBlockContent {
  int32_t value = 0;
  bool valid = false;  // complement and copy agree with the value
};
ValueBlockContent ReadValueBlock(ByteView block);
CardBlock MakeValueBlock(int32_t value, uint8_t address = 0);
// The value block of balance 0: 00000000FFFFFFFF0000000000FF00FF.
inline CardBlock EmptyValueBlock() { return MakeValueBlock(0); }

// The last block of each sector holds its keys and access bits: block 3 of every 4 below
// block 128, block 15 of every 16 from there on.
constexpr bool IsSectorTrailer(uint8_t block) { return block < 128 ? block % 4 == 3 : block % 16 == 15; }

}  // namespace qv::usb
