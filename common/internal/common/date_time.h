// Host date-time values: days since 1899-12-30 with the time of day as the fraction (for days
// before that date the fraction's magnitude is the time), and their calendar fields.
#pragma once

namespace qv {

struct CalendarTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 0;  // 0 = Sunday .. 6 = Saturday (output of DateTimeToCalendar only)
};
// Splits a value into calendar fields; false for values outside years 1..9999 or not finite.
bool DateTimeToCalendar(double value, CalendarTime& out);
// Builds a value from calendar fields; false when they do not form a valid date and time.
bool CalendarToDateTime(const CalendarTime& t, double& out);
bool IsValidDate(int year, int month, int day);

}  // namespace qv
