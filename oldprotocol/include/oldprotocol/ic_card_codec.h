// The 16-byte blocks of the IC cards that old-protocol clocks read and write on their reader:
// block texts, the purse block of consumption cards, sector trailers, and the group sets and
// group lists of the group commands. Pure functions over bounded values.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::old {

using CardBlock = std::array<uint8_t, 16>;

inline constexpr int32_t kCardBlockCount = 128;  // block numbers 0..127
inline constexpr int32_t kDefaultCardBlock = -1; // the device's own card block, sent without a number

// The block of a sector that holds its keys and access bits.
constexpr int32_t KeyBlockOf(int32_t block) { return block / 4 * 4 + 3; }

// 32 upper-case hex digits, byte 0 first.
std::string CardBlockHex(const CardBlock& block);
// Exactly 32 hex digits (either case); nullopt for anything else.
std::optional<CardBlock> CardBlockFromHex(std::string_view hex);
// The bytes in reverse order.
CardBlock Reversed(const CardBlock& block);

// Whether the access bytes (6..8) of a sector trailer are consistent: each of the three access
// bit groups stored inverted beside the plain one. A trailer that fails this locks its sector.
bool TrailerAccessBitsValid(const CardBlock& trailer);

// The purse block of a consumption card (format K09 with a purse).
struct PurseValues {
  uint16_t a = 0;
  uint16_t b = 0;
  uint32_t number = 0;  // 24 bits: up to six digits, packed, leading nibbles 0xF
  uint16_t c = 0;
  uint8_t d = 0, e = 0, f = 0, g = 0;
};
// Value A, its complement, B, the packed number, C, D to G, and the XOR of the card block and
// the first 15 purse bytes.
CardBlock EncodePurseBlock(const CardBlock& card_block, const PurseValues& values);
// Nullopt when the complement of A or the XOR byte does not match.
std::optional<PurseValues> DecodePurseBlock(const CardBlock& card_block, const CardBlock& purse);

// The purse block a client code names, and whether the card carries one.
constexpr int32_t PurseBlockOf(int32_t client_code) { return (client_code & 0x3F) - 1; }
constexpr bool HasPurse(int32_t client_code) { return (client_code & 3) == 2; }

// ---- groups ----------------------------------------------------------------------------------

// The accepted groups of a device: bit n of byte n / 8 is group n.
using GroupSet = std::array<uint8_t, 32>;

// Caller buffers: the group list of a device (every second group of 0..255 fits) and of a card.
inline constexpr size_t kGroupListTextSize = 512;
inline constexpr size_t kCardGroupTextSize = 64;

// The group numbers of a group list text in the order it gives them, ranges expanded in
// ascending order. Numbers are decimal, a range is start '-' or '_' end (nothing when the end is
// below the start), and any character but a digit, blank or tab separates; a blank or tab drops
// the digits before it. An empty number counts as 0. Nullopt when a number is above 255.
std::optional<std::vector<uint8_t>> ParseGroupList(std::string_view text);
GroupSet GroupSetOf(const std::vector<uint8_t>& groups);
// Ascending, runs of consecutive groups as "first-last", joined by commas; "" for no group.
std::string FormatGroupSet(const GroupSet& set);
// The card group block: the first 16 numbers, the rest of the block repeating the last
// (0 for none).
CardBlock CardGroupBlock(const std::vector<uint8_t>& groups);
// The numbers of a card group block joined by commas, a byte equal to the byte after it left
// out.
std::string FormatCardGroups(const CardBlock& block);

// The card processing style: a text of two hex pairs, the first value in the low nibble.
std::optional<uint8_t> ProcessStyleByte(std::string_view text);
std::string ProcessStyleText(uint8_t style);

}  // namespace qv::old
