// The value shapes of the advanced door setup, without widgets: a door's fifteen input and
// output flags against the four configuration words the server carries, the radio choices of
// the door dialog, the doors of a linkage rule against their text, and the linkage events.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qv::controls::adv_door {

// Five groups of three flags (door contact, exit button, assist input, lock output, assist
// output); flag b of group g is at 3 * g + b, b = 0 being the group's "_disable" flag.
inline constexpr int kGroups = 5;
using DoorFlags = std::array<bool, 3 * kGroups>;
// The field names of the flags in that order ("DoorInput_disable" ...).
const std::array<QString, 3 * kGroups>& FlagFields();

struct DoorWords {
  int32_t input_enable = 0;
  int32_t input_level = 0;
  int32_t output_enable = 0;
  int32_t output_type = 0;
  bool operator==(const DoorWords&) const = default;
};
// A level bit set is "常开" (door contact, exit button) or "高电平" (assist input), both ways.
DoorFlags FlagsOf(const DoorWords& words);
DoorWords WordsOf(const DoorFlags& flags);

// A radio choice per group: -1 none, else the button 0..2.
using DoorChoices = std::array<int, kGroups>;
// What the door dialog preselects for a row.
DoorChoices ChoicesOf(const DoorFlags& flags);
// The flags the choices set (none for a group without a choice).
DoorFlags FlagsOfChoices(const DoorChoices& choices);

// One door of a linkage rule.
struct LinkageDoor {
  bool enable = false;
  int32_t output = 0;
  int32_t logic = 0;
  bool operator==(const LinkageDoor&) const = default;
};
inline constexpr int kLinkageDoors = 8;
inline constexpr int kLinkageRules = 16;
// "%d,%d,%d,\r\n" per door, in door order.
QString LinkageText(const std::vector<LinkageDoor>& doors);
// The first `count` lines of a linkage text; nothing when a line is missing or has fewer than
// three fields, or `count` is outside 0..8. A field that is not a number counts as 0.
std::optional<std::vector<LinkageDoor>> LinkageDoorsOf(const QString& text, int count);

// The 33 linkage events: code and name, in the order the linkage dialog offers them.
const std::vector<std::pair<int, QString>>& LinkageEvents();

}  // namespace qv::controls::adv_door
