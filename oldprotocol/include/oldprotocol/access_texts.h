// The texts of the access-control commands: number lists as bit masks, the checked index of a
// clock point, and the decoders of the point-record and clock-state replies.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::old {

// Two-digit decimal numbers one after another ("0105" is 1 and 5) as a mask: number n sets
// bit (n - 1) mod 32. Nullopt for an odd length or a pair that is not decimal.
std::optional<uint32_t> NumberListToMask(std::string_view list);
// The index as high byte, its complement, low byte, its complement ("00FF01FE" for 1).
std::string FormatCheckedIndex(uint16_t index);
// A "CNGA" reply as "1,card,time,kind digits,kind"; "0" for "OVER".
std::string DecodePointRecord(std::string_view reply);
// A "CNGB" reply of five comma-separated hex fields as the door, input and switch bits.
std::string DecodeClockState(std::string_view reply);

}  // namespace qv::old
