/*
 * Turns reply texts of the old protocol into memory units, record texts, clocking periods and bell
 * entries. The functions keep no state and work from their arguments alone. ParseMemoryUnit makes
 * the byte form that ParseBellEntries takes, while the period and clocker-time functions work on
 * the hex text directly. A malformed unit or record gives nullopt, but bell entries end at the
 * first one out of range and the count tells how many are valid.
 */
#include "oldprotocol/service_replies.h"

#include <algorithm>

#include "common/digits.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/real_record.h"

namespace qv::old {
namespace {

constexpr size_t kUnitDigits = 2 * kMemoryUnitSize;
constexpr size_t kStringRecordLength = 30;
constexpr uint8_t kEmptyPeriodMark = 0x25;  // no hour starts at 25 or later
constexpr size_t kPeriodDigits = 8;
constexpr size_t kPartALength = 32;
constexpr size_t kBellEntrySize = 4;
constexpr int kMaxBellHour = 24;
constexpr int kMaxBellMinute = 60;
constexpr int kMaxRingLength = 99;

}  // namespace

std::optional<MemoryUnit> ParseMemoryUnit(std::string_view reply) {
  if (reply.size() < kUnitDigits) return std::nullopt;
  std::string digits;
  // Spaces are skipped and reading stops at a full unit, so text behind it is ignored. The second
  // length test catches a reply that was long enough only because of its spaces.
  for (char c : reply) {
    if (c == ' ') continue;
    digits += c;
    if (digits.size() == kUnitDigits) break;
  }
  if (digits.size() < kUnitDigits) return std::nullopt;
  MemoryUnit unit{};
  for (size_t i = 0; i < kMemoryUnitSize; ++i) {
    const int v = HexPairValue(digits[2 * i], digits[2 * i + 1]);
    if (v < 0) return std::nullopt;
    unit[i] = static_cast<uint8_t>(v);
  }
  return unit;
}

std::optional<std::string> DecodeStringRecord(std::string_view record, double now) {
  if (record.size() != kStringRecordLength) return std::nullopt;
  const int state = HexPairValue(record[28], record[29]);
  if (state < 0) return std::nullopt;
  // "EF" at offset 14 marks a card of five bytes stored in reverse order; otherwise all 16
  // characters are the card field.
  const std::string card = record.substr(14, 2) == "EF" ? PublicFunc::ReverseHexBytes(record.substr(0, 10))
                                                        : DecodeLetterCardField(record.substr(0, 16));
  double time = RecordTimeToDateTime("20" + PublicFunc::ReverseHexBytes(record.substr(16, 12)));
  if (time == 0) time = now;
  const auto time_text = ClockTimeText(time, false);
  if (!time_text) return std::nullopt;
  // State 0x21 gives bits 4 and 5 as 2, so the text gets 3 and then the whole state as decimal 33,
  // each padded to three.
  return *time_text + FormatDecimalPadded(static_cast<uint32_t>(((state >> 4) & 3) + 1), 3) +
         FormatDecimalPadded(static_cast<uint32_t>(state), 3) + card;
}

std::optional<std::vector<ClockingPeriod>> ParseClockingPeriods(std::string_view reply) {
  if (reply.size() != kUnitDigits) return std::nullopt;
  std::vector<ClockingPeriod> periods;
  for (size_t at = 0; at < kUnitDigits; at += kPeriodDigits) {
    const int first = HexPairValue(reply[at], reply[at + 1]);
    // An empty period is dropped without a gap, so an index in the result is not the period's
    // position in the reply.
    if (first < 0 || first >= kEmptyPeriodMark) continue;
    periods.push_back({std::string(reply.substr(at, 4)), std::string(reply.substr(at + 4, 4))});
  }
  return periods;
}

std::string ReorderClockerTimeFor2(std::string_view reply) {
  std::string part_a;
  const std::string_view a = reply.substr(0, kPartALength);
  for (size_t i = 0; i < a.size();) {
    if (a.substr(i, 2) == "FF") {
      i += 2;
      continue;
    }
    part_a += a[i++];
  }
  const std::string_view part_b = reply.substr(std::min(reply.size(), kPartALength));
  std::string out;
  // Groups of eight leave from the end of part A, so the last becomes the first. With 16 digits,
  // the second group goes out with part B offset 18, then the first with offset 12. Fewer than
  // eight digits left over at the front are dropped.
  for (size_t k = 0; kPeriodDigits * (k + 1) <= part_a.size(); ++k) {
    out.append(part_a, part_a.size() - kPeriodDigits * (k + 1), kPeriodDigits);
    // Characters 19 - 6k and 20 - 6k of part B (1-based); k runs to 3 at the most.
    const size_t b = 18 - 6 * k;
    if (b < part_b.size()) out += part_b.substr(b, 2);
  }
  return out;
}

size_t ParseBellEntries(const MemoryUnit& unit, std::span<TOldBellEntry> out) {
  size_t n = 0;
  for (size_t at = 0; at + kBellEntrySize <= unit.size() && n < out.size(); at += kBellEntrySize) {
    const TOldBellEntry e{.hour = BcdToInt(unit[at + 2]),
                          .minute = BcdToInt(unit[at + 1]),
                          .third = BcdToInt(unit[at]),
                          .ring_length = unit[at + 3]};
    if (e.ring_length < 1 || e.ring_length > kMaxRingLength || e.hour > kMaxBellHour || e.minute > kMaxBellMinute)
      break;
    out[n++] = e;
  }
  return n;
}

// Pads on the left and cuts on the right: width 4 makes "  12" of "12" and "1234" of "12345".
std::string FixedWidthText(std::string_view text, size_t width) {
  const std::string_view cut = text.substr(0, width);
  return std::string(width - cut.size(), ' ') + std::string(cut);
}

}  // namespace qv::old
