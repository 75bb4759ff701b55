// Automation dates: days since 30 December 1899 as a double, the time of day
// as the fraction. Every date and time that the mail-and-calendar stand-in and
// the add-ins pass around has this form; the zero date means "empty".
//
// Dates before 1899-12-30 are negative and keep the time as a positive
// fraction (-1.25 is 29 December 1899, 06:00), as the format has it.
// All functions are pure and thread-safe.
#pragma once

#include <cstdint>

namespace platform::locale {

using Date = double;

struct DateParts {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// y/m/d with carry-over: month 0 is December of the year before, 31 April is
// 1 May, day 0 is the last day of the month before.
Date FromParts(int year, int month, int day);
Date FromParts(int year, int month, int day, int hour, int minute, int second);
Date FromParts(const DateParts& parts);

// The calendar parts of `date`, rounded to the whole second.
DateParts Split(Date date);

// The date without its time, and the time without its date (a fraction).
Date DatePart(Date date);
Date TimePart(Date date);

// Arithmetic on the time line (a negative date stays well-formed).
Date AddDays(Date date, int64_t days);
Date AddMinutes(Date date, int64_t minutes);
Date AddSeconds(Date date, int64_t seconds);

// Differences b - a counted as boundaries crossed, not elapsed time:
// days = midnights, minutes = whole-minute boundaries, weeks = Sundays after
// a up to b, months = (year * 12 + month) difference, years = calendar years.
int64_t DiffDays(Date a, Date b);
int64_t DiffMinutes(Date a, Date b);
int64_t DiffWeeks(Date a, Date b);
int64_t DiffMonths(Date a, Date b);
int64_t DiffYears(Date a, Date b);

// Day of the week, Sunday = 1 ... Saturday = 7; with `first_day` (Sunday = 1)
// the count starts at that day instead.
int Weekday(Date date, int first_day = 1);

// Days in `month` (1..12) of `year`.
int DaysInMonth(int year, int month);

// Whole minutes since day zero: the one "to the minute" rounding used by the
// store and the filters (seconds are dropped, not rounded).
int64_t ToMinutes(Date date);
Date FromMinutes(int64_t minutes);

}  // namespace platform::locale
