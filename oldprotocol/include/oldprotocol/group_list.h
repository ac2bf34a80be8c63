// The group list of a K31 card block: numbers and ranges ("1,3-5") as the 16 bytes written to
// the card.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::old {

inline constexpr size_t kGroupBlockSize = 16;

// Each run of decimal digits is a number; one ended by '-' or '_' starts a range that the next
// number closes (nothing when it ends below its start); blanks and tabs end a number without
// using it; other characters separate, and an empty number is skipped (unlike the card-group
// list of ic_card_codec.h, where it counts as 0). The numbers in order, the rest zero. Nullopt for
// a number above 255 or more than 16 numbers.
std::optional<std::array<uint8_t, kGroupBlockSize>> ParseK31GroupList(std::string_view list);

}  // namespace qv::old
