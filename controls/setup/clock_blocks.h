// The value shapes of a clock's run-mode and work-parameter settings, without widgets: the 48
// half-hour work slots and their "HH:MM" periods, the 256 device groups and their memo runs, the
// ring block (33 entries of 20 bytes) and the backlight block (8 entries of 12 bytes), both of
// little-endian 32-bit signed fields, and the hex text the setting cache keeps of a block.
//
// Everything here takes bytes and texts as the device or the user gave them: a bad value gives
// nullopt (or is dropped where the device's own bound says so), never a read outside a block.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::controls {

// Slot k (0..47) covers k x 30 minutes to (k + 1) x 30 minutes; it is bit (k mod 8) of word
// k div 8.
inline constexpr int kWorkSlots = 48;
using WorkSlotWords = std::array<int32_t, 6>;

struct TimePeriod {
  QString start;  // "HH:MM"
  QString end;
  bool operator==(const TimePeriod&) const = default;
};

// The periods of the set slots: a run of set slots is one period, its end the start of the first
// clear slot after it, "24:00" when the run reaches slot 47.
std::vector<TimePeriod> PeriodsOfSlots(const WorkSlotWords& words);
// The slots of the periods: a = the start's slot (HH x 2 + MM div 30), b = the end's slot - 1;
// slots a..b are set when b >= a. nullopt when a time is no "HH:MM" (HH characters 1-2, MM
// characters 4-5, both numbers) or lies after 24:00.
std::optional<WorkSlotWords> SlotsOfPeriods(const std::vector<TimePeriod>& periods);

// 256 groups; character n (1-based) of the group text is "1" when the device belongs to group n.
inline constexpr int kDeviceGroups = 256;
// The runs "first-last," of the groups set in the text (characters past 256 are not looked at; a
// shorter text has the missing groups clear).
QString GroupRunsOfText(const QString& groups);
// The 256-character text of memo items split at commas and line breaks (empty items ignored):
// "n" sets group n, "a-b" sets a..b when b >= a. nullopt when an item is no number or a number lies
// outside 1..256.
std::optional<QString> GroupTextOfRuns(const QString& memo);

// One ring time of the ring block.
struct RingEntry {
  int32_t week = 0;  // bit 0 Sunday .. bit 6 Saturday
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t duration = 0;  // seconds
  bool operator==(const RingEntry&) const = default;
};
inline constexpr int kRingEntries = 33;
inline constexpr int kRingEntryBytes = 20;
inline constexpr int kRingBlockBytes = kRingEntries * kRingEntryBytes;  // 660
// The first `count` entries of the block (at most 33; a negative count gives none); bytes the
// device did not send read as zero.
std::vector<RingEntry> DecodeRingBlock(const QByteArray& block, int32_t count);
// The 660-byte block of the entries in order, zero beyond them; nullopt for more than 33.
std::optional<QByteArray> EncodeRingBlock(const std::vector<RingEntry>& entries);

// One backlight period: its level and its start and end as minutes since midnight.
struct LightPeriod {
  int32_t level = 0;
  int32_t start = 0;
  int32_t end = 0;
  bool operator==(const LightPeriod&) const = default;
};
inline constexpr int kLightEntries = 8;
inline constexpr int kLightEntryBytes = 12;
inline constexpr int kLightBlockBytes = kLightEntries * kLightEntryBytes;  // 96
std::vector<LightPeriod> DecodeLightBlock(const QByteArray& block, int32_t count);
// nullopt for more than 8.
std::optional<QByteArray> EncodeLightBlock(const std::vector<LightPeriod>& periods);

// Minutes as "%.2d:%.2d" of hours and minutes; "HH:MM" (characters 1-2 and 4-5) back to minutes,
// a part that is no number counting as 0.
QString MinutesText(int32_t minutes);
int32_t MinutesOfText(const QString& text);

// Two lower-case hex digits and a blank per byte (the cache's form of a block).
QString BlockHexText(const QByteArray& block);

}  // namespace qv::controls
