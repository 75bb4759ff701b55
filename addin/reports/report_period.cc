/*
 * Converts between calendar days and the fixed "yyyy-mm-dd" period text. Also builds the registry
 * value names and the mail key that pair a schedule with a period.
 */
#include "addin/reports/report_period.h"

#include <cstdio>

namespace loc = platform::locale;

std::string PeriodText(loc::Date day) {
  const loc::DateParts parts = loc::Split(day);
  char text[16];
  // Taking the year modulo 10000 keeps it to four digits, so the text stays ten characters and
  // fits the buffer.
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", parts.year % 10000, parts.month, parts.day);
  return text;
}

std::optional<loc::Date> ParsePeriod(const std::string& text) {
  int year = 0, month = 0, day = 0, used = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 ||
      used != 10) {
    return std::nullopt;
  }
  // This rejects impossible days such as 2023-02-29, which the scan alone accepts.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > loc::DaysInMonth(year, month)) return std::nullopt;
  return loc::FromParts(year, month, day);
}

std::string PeriodKey(const std::string& schedule, loc::Date period) { return schedule + " " + PeriodText(period); }

std::string PendingPeriodValue(const std::string& schedule) { return schedule + " Report Pending"; }

std::string SentPeriodValue(const std::string& schedule) { return schedule + " Report Period Sent"; }
