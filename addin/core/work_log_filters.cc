/*
 * Builds Outlook filter strings from dates. Each date-time is written as the locale's short date
 * and hh:nn in double quotes, so seconds are dropped and every comparison works to the minute.
 */
#include "addin/core/work_log_filters.h"

#include "platform/locale/date_format.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string FilterDateTime(Date date) {
  return platform::locale::FormatDate(date, platform::locale::DateForm::kShortDate) + " " +
         platform::locale::FormatDate(date, "hh:nn");
}

std::string TickFilter() { return "[ReminderPlaySound] = True"; }

std::string DayFilter(Date day) {
  Date midnight = platform::locale::DatePart(day);
  return "[Start] >= " + Quoted(FilterDateTime(midnight)) + " and [Start] <= " +
         Quoted(FilterDateTime(platform::locale::AddMinutes(midnight, 23 * 60 + 59)));
}

// Half-open range: items starting exactly at `to` are left out.
std::string RangeFilter(Date from, Date to) {
  return "[Start] >= " + Quoted(FilterDateTime(from)) + " and [Start] < " + Quoted(FilterDateTime(to));
}

std::string LookupFilter(const std::string& property, Date value) {
  return "[" + property + "] = " + Quoted(FilterDateTime(value));
}
