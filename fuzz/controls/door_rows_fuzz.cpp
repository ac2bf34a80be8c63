// The door controller's timetable texts come from the device server. Whatever the text, the
// lists are taken or refused without a fault; rows taken and written read back the same when
// their text fields hold no separators (numbers and period cells always do).
#include <QString>
#include <cstddef>
#include <cstdint>

#include "setup/door_rows.h"

namespace {

bool Plain(const QString& field) {
  for (QChar c : field)
    if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::controls;
  if (size == 0) return 0;
  const int32_t count = static_cast<int8_t>(data[0]);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  (void)SplitCommaText(text);
  if (const auto periods = PeriodRowsOfText(text, count)) {
    bool plain = true;
    for (const PeriodRow& p : *periods) plain = plain && Plain(p.start_time) && Plain(p.end_time);
    if (plain && PeriodRowsOfText(PeriodRowsText(*periods), int32_t(periods->size())) != periods) __builtin_trap();
  }
  if (const auto groups = GroupRowsOfText(text))
    if (GroupRowsOfText(GroupRowsText(*groups)) != groups) __builtin_trap();
  if (const auto days = DayRowsOfText(text)) {
    bool plain = true;
    for (const DayRow& d : *days) plain = plain && Plain(d.start_day) && Plain(d.end_day);
    if (plain && DayRowsOfText(DayRowsText(*days)) != days) __builtin_trap();
  }
  if (const auto weeks = WeekRowsOfText(text))
    if (WeekRowsOfText(WeekRowsText(*weeks)) != weeks) __builtin_trap();
  return 0;
}
