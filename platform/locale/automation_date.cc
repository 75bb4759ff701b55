/*
 * Converts between Automation dates and calendar parts through day counts from 1970-01-01, shifted
 * by kDayZero so that day 0 is 1899-12-30. Adding time goes through a linear count of seconds,
 * which Decompose and FromLinearSeconds translate to and from the double form, whose negative
 * values keep the time as a positive fraction. The Diff functions instead compare day numbers or
 * calendar parts, so they count boundaries crossed rather than time elapsed.
 */
#include "platform/locale/automation_date.h"

#include <cmath>

namespace platform::locale {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Rounds the quotient toward negative infinity instead of zero: FloorDiv(-7, 2) has q = -3, a
  // nonzero remainder and differing signs, so it gives -4.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar (month 1..12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so a leap day falls at the end of its year; January and February
  // belong to the year before.
  y -= m <= 2;
  // 146097 is the number of days in 400 Gregorian years, the period after which the calendar
  // repeats.
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Day 0 of the Automation count, measured in days from 1970-01-01; every conversion between the
// two counts adds or subtracts it.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

// Calendar day number (0 = 1899-12-30) and seconds into that day. A negative
// date holds its time as a positive fraction, so its day is rounded up.
void Decompose(Date date, int64_t& day, int64_t& seconds) {
  double whole = date >= 0 ? std::floor(date) : std::ceil(date);
  double fraction = std::fabs(date - whole);
  // -1.25 is rounded up to -1 and leaves a fraction of 0.25, so it becomes day -1 (1899-12-29) and
  // 21600 seconds.
  day = static_cast<int64_t>(whole);
  seconds = std::llround(fraction * kSecondsPerDay);
  // A fraction that rounds to a full 86400 seconds becomes 00:00 of day + 1, so seconds stay in
  // 0..86399.
  if (seconds >= kSecondsPerDay) {
    day += 1;
    seconds = 0;
  }
}

int64_t LinearSeconds(Date date) {
  int64_t day, seconds;
  Decompose(date, day, seconds);
  // This gives a true time line: -1.25 becomes -86400 + 21600 = -64800, 18 hours before day zero.
  return day * kSecondsPerDay + seconds;
}

Date FromLinearSeconds(int64_t linear) {
  int64_t day = FloorDiv(linear, kSecondsPerDay);
  // Floor division keeps the remainder non-negative: -64800 gives day -1 and fraction 0.25, and
  // the negative branch subtracts the fraction, giving back -1.25.
  double fraction = static_cast<double>(linear - day * kSecondsPerDay) / kSecondsPerDay;
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

int64_t DayNumber(Date date) {
  int64_t day, seconds;
  Decompose(date, day, seconds);
  return day;
}

}  // namespace

Date FromParts(int year, int month, int day) { return FromParts(year, month, day, 0, 0, 0); }

Date FromParts(int year, int month, int day, int hour, int minute, int second) {
  // Months are carried into years first: month 0 of 2024 gives months = 24287, so y = 2023 and m =
  // 12. Days are then added to the first of that month, so day 0 or 31 April spills into the
  // neighbouring month.
  int64_t months = static_cast<int64_t>(year) * 12 + (month - 1);
  int64_t y = FloorDiv(months, 12);
  int m = static_cast<int>(months - y * 12) + 1;
  int64_t days = DaysFromCivil(y, m, 1) + (day - 1) - kDayZero;
  // Hours, minutes and seconds are not range-checked; they carry across days in the same way,
  // through the linear seconds.
  int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  return FromLinearSeconds(days * kSecondsPerDay + seconds);
}

Date FromParts(const DateParts& p) { return FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second); }

DateParts Split(Date date) {
  int64_t day, seconds;
  Decompose(date, day, seconds);
  DateParts p;
  CivilFromDays(day + kDayZero, p.year, p.month, p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

Date DatePart(Date date) { return static_cast<double>(DayNumber(date)); }

Date TimePart(Date date) {
  int64_t day, seconds;
  Decompose(date, day, seconds);
  return static_cast<double>(seconds) / kSecondsPerDay;
}

Date AddDays(Date date, int64_t days) { return AddSeconds(date, days * kSecondsPerDay); }
Date AddMinutes(Date date, int64_t minutes) { return AddSeconds(date, minutes * 60); }
Date AddSeconds(Date date, int64_t seconds) { return FromLinearSeconds(LinearSeconds(date) + seconds); }

int64_t DiffDays(Date a, Date b) { return DayNumber(b) - DayNumber(a); }

int64_t DiffMinutes(Date a, Date b) { return ToMinutes(b) - ToMinutes(a); }

// From day 0 (Saturday) to day 1 (Sunday): FloorDiv(0, 7) - FloorDiv(-1, 7) = 0 - (-1) = 1.
int64_t DiffWeeks(Date a, Date b) {
  // Day 1 (1899-12-31) is a Sunday: count the Sundays up to each day.
  return FloorDiv(DayNumber(b) - 1, 7) - FloorDiv(DayNumber(a) - 1, 7);
}

int64_t DiffMonths(Date a, Date b) {
  DateParts pa = Split(a), pb = Split(b);
  // Only year and month count, so 31 January to 1 February is 1.
  return (static_cast<int64_t>(pb.year) * 12 + pb.month) - (static_cast<int64_t>(pa.year) * 12 + pa.month);
}

int64_t DiffYears(Date a, Date b) { return static_cast<int64_t>(Split(b).year) - Split(a).year; }

int Weekday(Date date, int first_day) {
  // Day 0 (1899-12-30) is a Saturday, weekday 7.
  int64_t day = DayNumber(date) + 6;
  // The remainder comes from floor division, so days before day zero also map to 1..7; day 0 gives
  // 6 + 1 = 7.
  int sunday_based = static_cast<int>(day - FloorDiv(day, 7) * 7) + 1;
  // Counts from first_day instead: Saturday with first_day 2 (Monday) gives (7 - 2 + 7) % 7 + 1 =
  // 6.
  return (sunday_based - first_day + 7) % 7 + 1;
}

int DaysInMonth(int year, int month) {
  // The length is the gap in day counts to the first of the next month; February 2024 gives 29.
  int64_t next = month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, month + 1, 1);
  return static_cast<int>(next - DaysFromCivil(year, month, 1));
}

// Floor division drops seconds toward the past, so 30 seconds before day zero is minute -1.
int64_t ToMinutes(Date date) { return FloorDiv(LinearSeconds(date), 60); }

Date FromMinutes(int64_t minutes) { return FromLinearSeconds(minutes * 60); }

}  // namespace platform::locale
