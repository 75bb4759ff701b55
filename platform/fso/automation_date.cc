/*
 * Converts a Unix time to an Automation date in local time. The local calendar date becomes a
 * count of days from 30 December 1899, and the local time of day becomes the fraction.
 */
#include "platform/fso/automation_date.h"

#include <ctime>

namespace platform::fso {
namespace {

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Counts days from 1 March of the shifted year. For 1970-01-01 the year becomes 1969, era 4, yoe
  // 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

double AutomationDateFromUnixTime(int64_t seconds, int64_t nanoseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&t, &local);
  // Because the 1899 base is subtracted, Unix time 0 in a UTC zone gives 25569 days and a fraction
  // of 0.
  const int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) -
                       DaysFromCivil(1899, 12, 30);
  const double second_of_day =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + nanoseconds / 1e9;
  return static_cast<double>(days) + second_of_day / 86400.0;
}

}  // namespace platform::fso
