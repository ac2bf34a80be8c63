/*
 * Converts between the flat pass-time list and rows of one period each. PassTimeRowsOf cuts every
 * whole triple into a row per period, and PassTimeListOf gathers rows of equal mask back into one
 * triple. Both rely on Week and SetWeek packing and unpacking the days in the same bit order.
 */
#include "manage/pass_time.h"

namespace qv::controls {
namespace {

constexpr int kTimeDigits = 4;

// "0830" -> "08:30"; "HH:MM" -> "HHMM".
QString WithColon(const QString& digits) { return digits.left(2) + QLatin1Char(':') + digits.mid(2, 2); }
QString WithoutColon(const QString& time) { return time.left(2) + time.mid(3, 2); }

}  // namespace

QStringList DefaultPassTimeList() {
  return {QStringLiteral("0000"), QStringLiteral("2400"), QStringLiteral("127")};
}

PassTimeTriple FirstPassTimeTriple(const QStringList& list) {
  // For a short list the conditional yields a temporary whose life this reference extends, so the
  // three indexes below are valid.
  const QStringList& from = list.size() >= 3 ? list : DefaultPassTimeList();
  bool ok = false;
  const int32_t week = from[2].toInt(&ok);
  return {from[0], from[1], ok ? week : 0};
}

// Day d gives bit d, so Monday to Friday is 2 + 4 + 8 + 16 + 32 = 62.
int32_t PassTimeRow::Week() const {
  int32_t mask = 0;
  for (int day = 0; day < 7; ++day)
    if (days[static_cast<size_t>(day)]) mask |= 1 << day;
  return mask;
}

void PassTimeRow::SetWeek(int32_t mask) {
  for (int day = 0; day < 7; ++day) days[static_cast<size_t>(day)] = (mask & (1 << day)) != 0;
}

std::vector<PassTimeRow> PassTimeRowsOf(const QStringList& list) {
  std::vector<PassTimeRow> rows;
  for (qsizetype i = 0; i + 2 < list.size(); i += 3) {
    const QString& begin = list[i];
    const QString& end = list[i + 1];
    bool ok = false;
    int32_t mask = list[i + 2].toInt(&ok);
    if (!ok) mask = 0;
    // The begin "08001300" has 8 digits and gives 2 periods; an empty begin gives no row.
    const qsizetype periods = begin.size() / kTimeDigits;
    for (qsizetype k = 0; k < periods; ++k) {
      PassTimeRow row;
      row.begin = WithColon(begin.mid(k * kTimeDigits, kTimeDigits));
      row.end = WithColon(end.mid(k * kTimeDigits, kTimeDigits));
      row.SetWeek(mask);
      rows.push_back(row);
    }
  }
  return rows;
}

QStringList PassTimeListOf(const std::vector<PassTimeRow>& rows) {
  if (rows.empty()) return DefaultPassTimeList();
  QStringList list;
  for (const PassTimeRow& row : rows) {
    const QString mask = QString::number(row.Week());
    // A mask item sits at every third place; a time text never equals a mask text's place.
    qsizetype at = -1;
    for (qsizetype i = 2; i < list.size(); i += 3)
      if (list[i] == mask) at = i;
    if (at < 0) {
      list << WithoutColon(row.begin) << WithoutColon(row.end) << mask;
    } else {
      // Begins and ends pair up by place: 08:00-12:00 and 13:00-17:00 under mask 62 become
      // "08001300", "12001700", "62".
      list[at - 2] += WithoutColon(row.begin);
      list[at - 1] += WithoutColon(row.end);
    }
  }
  return list;
}

int PassTimeSets(const QStringList& list) { return static_cast<int>(list.size() / 3); }

}  // namespace qv::controls
