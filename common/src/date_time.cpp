/*
 * Converts between a day number held in a double and calendar fields. The whole part counts days
 * from 1899-12-30 and the fraction is the time of day, always added away from zero: -1.25 is day
 * -1 at 06:00, not 18:00. Both directions split the value into an integer day and integer
 * milliseconds, then shift by kUnixEpochDay to use the civil helpers, which count from 1970.
 */
#include "common/date_time.h"

#include <cmath>

namespace qv {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Day numbers (days since 1899-12-30) of 0001-01-01 and 9999-12-31.
constexpr int64_t kFirstDay = -693'593;
constexpr int64_t kLastDay = 2'958'465;
// 1970-01-01 as a day number.
constexpr int64_t kUnixEpochDay = 25'569;

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Moves the origin to 0000-03-01, so a leap day is the last day of its counted year; an era is
  // 400 years, or 146097 days.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months run from March = 0, so January and February belong to the year before. April 1 gives
  // (153 * 1 + 2) / 5 = 31 days after March 1.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

bool DateTimeToCalendar(double value, CalendarTime& out) {
  if (!std::isfinite(value)) return false;
  const double whole = std::trunc(value);
  // Bounds the value before the cast, which is undefined for doubles beyond int64_t. The exact
  // range test has to wait until rounding has settled the day.
  if (whole < static_cast<double>(kFirstDay) - 1 || whole > static_cast<double>(kLastDay) + 1) return false;
  int64_t day = static_cast<int64_t>(whole);
  int64_t ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    // Rounded up to the next midnight, away from day 0.
    ms = 0;
    day += value < 0 ? -1 : 1;
  }
  if (day < kFirstDay || day > kLastDay) return false;
  CalendarTime t;
  CivilFromDays(day - kUnixEpochDay, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  // Sunday is 0. Adding 7 keeps the remainder positive for days before 1899-12-30: day -1 gives
  // (-1 + 13) % 7 = 5, a Friday.
  t.weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0 was a Saturday
  out = t;
  return true;
}

bool CalendarToDateTime(const CalendarTime& t, double& out) {
  if (!IsValidDate(t.year, t.month, t.day)) return false;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
      t.millisecond < 0 || t.millisecond > 999)
    return false;
  const int64_t day = DaysFromCivil(t.year, t.month, t.day) + kUnixEpochDay;
  const int64_t ms = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  const double time = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
  // Mirrors DateTimeToCalendar: before day 0 the time is subtracted, so day -1 at 06:00 becomes
  // -1.25.
  out = day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
  return true;
}

}  // namespace qv
