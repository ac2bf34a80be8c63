// The card records that hosts keep in one sector of consumption and access cards (record types
// 0 to 5), between the two block texts of the sector and the comma-separated text of the
// interface. Block A is the sector's block 1, block B its block 2; types 2 and 3 use block B
// only. Pure functions over bounded texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::old {

inline constexpr int32_t kCardInfoTypes = 6;  // types 0..5
// Caller buffer of ReadICCardInfo; the longest record text (type 5) fits well within it.
inline constexpr size_t kCardInfoTextSize = 256;

constexpr bool CardInfoUsesBlockA(int32_t type) { return type != 2 && type != 3; }

// The record text of block texts A and B (32 hex digits each, as the card holds them; A is
// ignored by types 2 and 3). Nullopt when a block is not hex or a field cannot be read; the
// empty text for a type outside 0..5.
std::optional<std::string> DecodeCardInfo(int32_t type, std::string_view block_a, std::string_view block_b);

struct CardInfoBlocks {
  std::string a;  // empty for types 2 and 3
  std::string b;
};
// The block texts of a record text. Nullopt for a type outside 0..5, too few fields, or a field
// that is not a number where one is expected, does not fit its place, or is not hex where the
// card keeps hex digits. The blocks read back (DecodeCardInfo) as the same fields, names trimmed
// of blanks.
std::optional<CardInfoBlocks> EncodeCardInfo(int32_t type, std::string_view text);

}  // namespace qv::old
