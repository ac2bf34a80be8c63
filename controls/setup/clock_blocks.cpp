/*
 * Converts a clock's settings between the device's form (bit words and fixed-size byte blocks) and
 * the form shown to the user (structs, time texts and group runs). Each conversion is a free
 * function that works only on its arguments, so no state is shared and no order of calls is
 * needed. Texts are read through Digits, which accepts nothing but plain digits, and block fields
 * go through Field and PutField, which fix the byte order. Decoders shrink a bad count to what the
 * block can hold, while encoders refuse a list that is too long as a whole.
 */
#include "setup/clock_blocks.h"

#include <QStringList>
#include <QtEndian>

namespace qv::controls {
namespace {

// A whole number of digits only (blanks around it allowed); nullopt otherwise.
std::optional<int> Digits(const QString& text) {
  const QString trimmed = text.trimmed();
  // Nine digits at most (999999999) still fit an int, so toInt below cannot overflow and needs no
  // ok flag.
  if (trimmed.isEmpty() || trimmed.size() > 9) return std::nullopt;
  // A sign fails here as well, so "-5" is no number.
  for (QChar c : trimmed)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  return trimmed.toInt();
}

// Slot 17 gives "08:30": 17 / 2 is 8 hours, and the odd slot adds 30 minutes.
QString SlotTime(int slot) {
  return QStringLiteral("%1:%2").arg(slot / 2, 2, 10, QLatin1Char('0')).arg(slot % 2 * 30, 2, 10, QLatin1Char('0'));
}

// The slot an "HH:MM" time starts (HH x 2 + MM div 30); nullopt for no time or one after 24:00.
std::optional<int> SlotOfTime(const QString& text) {
  const std::optional<int> hours = Digits(text.mid(0, 2));
  const std::optional<int> minutes = Digits(text.mid(3, 2));
  // The total bounds the hours, so 24:00 passes (as slot 48) and 24:01 does not.
  if (!hours || !minutes || *minutes > 59 || *hours * 60 + *minutes > 24 * 60) return std::nullopt;
  // Minutes round down to the half hour: 08:45 gives 8 * 2 + 1 = 17, the slot of 08:30.
  return *hours * 2 + *minutes / 30;
}

int32_t Field(const QByteArray& block, qsizetype offset) {
  // A field cut off by the end of the block counts as missing altogether; its leading bytes are
  // not used.
  if (offset + 4 > block.size()) return 0;
  return qFromLittleEndian<int32_t>(block.constData() + offset);
}
// Does no bounds check: the block must already hold offset + 4 bytes, which is why the encoders
// allocate the full block first.
void PutField(QByteArray& block, qsizetype offset, int32_t value) {
  qToLittleEndian<int32_t>(value, block.data() + offset);
}

int EntriesToRead(int32_t count, int most) { return count < 0 ? 0 : (count > most ? most : static_cast<int>(count)); }

}  // namespace

std::vector<TimePeriod> PeriodsOfSlots(const WorkSlotWords& words) {
  std::vector<TimePeriod> periods;
  bool open = false;
  for (int slot = 0; slot < kWorkSlots; ++slot) {
    // Only the low eight bits of a word count. A 3 in word 2 sets slots 16 and 17, which become
    // one period, 08:00 to 09:00.
    const bool set = ((words[static_cast<size_t>(slot / 8)] >> (slot % 8)) & 1) != 0;
    if (set && !open) {
      periods.push_back({SlotTime(slot), QString()});
      open = true;
    } else if (!set && open) {
      periods.back().end = SlotTime(slot);
      open = false;
    }
  }
  // A run that includes slot 47 meets no clear slot, so the loop leaves its end empty.
  if (open) periods.back().end = QStringLiteral("24:00");
  return periods;
}

std::optional<WorkSlotWords> SlotsOfPeriods(const std::vector<TimePeriod>& periods) {
  WorkSlotWords words{};
  // Overlapping periods merge, since bits are only ever added. 08:00 to 08:29 sets nothing,
  // because both times fall in slot 16.
  for (const TimePeriod& p : periods) {
    const std::optional<int> a = SlotOfTime(p.start);
    const std::optional<int> end = SlotOfTime(p.end);
    if (!a || !end) return std::nullopt;
    // A start of 24:00 has no slot; its end can only be 24:00 too, which sets nothing.
    for (int slot = *a; slot <= *end - 1 && slot < kWorkSlots; ++slot)
      words[static_cast<size_t>(slot / 8)] |= 1 << (slot % 8);
  }
  return words;
}

QString GroupRunsOfText(const QString& groups) {
  QString runs;
  int first = 0;
  // The extra step to 257 always counts as clear, which closes a run ending at group 256.
  for (int n = 1; n <= kDeviceGroups + 1; ++n) {
    const bool set = n <= kDeviceGroups && n <= groups.size() && groups[n - 1] == QLatin1Char('1');
    if (set && first == 0) {
      first = n;
    } else if (!set && first != 0) {
      // A single group is written as a run too: "5-5,". GroupTextOfRuns skips the empty item after
      // the last comma.
      runs += QStringLiteral("%1-%2,").arg(first).arg(n - 1);
      first = 0;
    }
  }
  return runs;
}

std::optional<QString> GroupTextOfRuns(const QString& memo) {
  QString text(kDeviceGroups, QLatin1Char('0'));
  QString items = memo;
  items.replace(QLatin1Char('\r'), QLatin1Char(',')).replace(QLatin1Char('\n'), QLatin1Char(','));
  for (const QString& item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const qsizetype dash = item.indexOf(QLatin1Char('-'));
    std::optional<int> a;
    std::optional<int> b;
    // An item with a leading dash comes here whole and fails in Digits.
    if (dash <= 0) {
      a = b = Digits(item);
    } else {
      a = Digits(item.left(dash));
      b = Digits(item.mid(dash + 1));
    }
    // Both ends are checked before the loop below writes, which keeps n - 1 within the text. "9-3"
    // passes but sets nothing.
    if (!a || !b || *a < 1 || *a > kDeviceGroups || *b < 1 || *b > kDeviceGroups) return std::nullopt;
    for (int n = *a; n <= *b; ++n) text[n - 1] = QLatin1Char('1');
  }
  return text;
}

std::vector<RingEntry> DecodeRingBlock(const QByteArray& block, int32_t count) {
  std::vector<RingEntry> entries;
  for (int i = 0; i < EntriesToRead(count, kRingEntries); ++i) {
    // The last entry, 32, starts at 640, and its fifth field ends exactly at 660.
    const qsizetype at = static_cast<qsizetype>(i) * kRingEntryBytes;
    entries.push_back(
        {Field(block, at), Field(block, at + 4), Field(block, at + 8), Field(block, at + 12), Field(block, at + 16)});
  }
  return entries;
}

std::optional<QByteArray> EncodeRingBlock(const std::vector<RingEntry>& entries) {
  if (entries.size() > static_cast<size_t>(kRingEntries)) return std::nullopt;
  QByteArray block(kRingBlockBytes, '\0');
  qsizetype at = 0;
  for (const RingEntry& e : entries) {
    PutField(block, at, e.week);
    PutField(block, at + 4, e.hour);
    PutField(block, at + 8, e.minute);
    PutField(block, at + 12, e.second);
    PutField(block, at + 16, e.duration);
    at += kRingEntryBytes;
  }
  return block;
}

std::vector<LightPeriod> DecodeLightBlock(const QByteArray& block, int32_t count) {
  std::vector<LightPeriod> periods;
  for (int i = 0; i < EntriesToRead(count, kLightEntries); ++i) {
    const qsizetype at = static_cast<qsizetype>(i) * kLightEntryBytes;
    periods.push_back({Field(block, at), Field(block, at + 4), Field(block, at + 8)});
  }
  return periods;
}

std::optional<QByteArray> EncodeLightBlock(const std::vector<LightPeriod>& periods) {
  if (periods.size() > static_cast<size_t>(kLightEntries)) return std::nullopt;
  QByteArray block(kLightBlockBytes, '\0');
  qsizetype at = 0;
  for (const LightPeriod& p : periods) {
    PutField(block, at, p.level);
    PutField(block, at + 4, p.start);
    PutField(block, at + 8, p.end);
    at += kLightEntryBytes;
  }
  return block;
}

QString MinutesText(int32_t minutes) { return QString::asprintf("%.2d:%.2d", minutes / 60, minutes % 60); }

// "08:30" gives 8 * 60 + 30 = 510; the character between the two parts is not looked at.
int32_t MinutesOfText(const QString& text) {
  return Digits(text.mid(0, 2)).value_or(0) * 60 + Digits(text.mid(3, 2)).value_or(0);
}

QString BlockHexText(const QByteArray& block) {
  QString text;
  text.reserve(block.size() * 3);
  // Without the step through unsigned char, a byte such as 0xff could be sign-extended and print
  // as eight digits.
  for (char byte : block) text += QString::asprintf("%.2x ", static_cast<unsigned>(static_cast<unsigned char>(byte)));
  return text;
}

}  // namespace qv::controls
