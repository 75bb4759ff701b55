#include "addin/reports/recurrence_match.h"

namespace {

using platform::locale::Date;

// Every `interval`-th period from the start; 0 and 1 mean every period. A
// negative interval never matches.
bool OnInterval(int64_t periods, int interval) {
  if (interval == 0 || interval == 1) return true;
  if (interval < 0) return false;
  return periods % interval == 0;
}

// The first to fourth such weekday of the month (days 1-7 ... 22-28), or
// with 5 the last (the day a week later lies in the next month).
bool InstanceMatches(int instance, Date day, const platform::locale::DateParts& parts) {
  if (instance == 5) return platform::locale::Split(platform::locale::AddDays(day, 7)).month != parts.month;
  if (instance < 1 || instance > 4) return false;
  return (instance - 1) * 7 < parts.day && parts.day <= instance * 7;
}

}  // namespace

bool RecursOn(const RecurrenceFacts& p, Date day, std::string* trace) {
  namespace loc = platform::locale;
  const auto note = [&](const std::string& line) {
    if (trace) *trace += line + "\n";
  };
  if (loc::DatePart(p.pattern_end) < day || loc::DatePart(p.pattern_start) > day) return false;
  const loc::DateParts parts = loc::Split(day);
  const int weekday = loc::Weekday(day);
  const bool day_match = p.day_of_week_mask > 0 && (p.day_of_week_mask & (1 << (weekday - 1))) != 0;
  if (p.day_of_week_mask != 0 && !day_match) note("no recurrence");
  switch (p.type) {
    case 0:
      note("recurs daily: " + std::to_string(p.interval));
      return OnInterval(loc::DiffDays(p.pattern_start, day), p.interval);
    case 1:
      note("weekly: " + std::to_string(p.interval));
      return day_match && OnInterval(loc::DiffWeeks(p.pattern_start, day), p.interval);
    case 2:
      note("our day of month: " + std::to_string(parts.day) + " theirs " + std::to_string(p.day_of_month));
      return p.day_of_month == parts.day && OnInterval(loc::DiffMonths(p.pattern_start, day), p.interval);
    case 3:
      note("Nth day of Month, instance:" + std::to_string(p.instance) + "interval: " + std::to_string(p.interval));
      return day_match && InstanceMatches(p.instance, day, parts) &&
             OnInterval(loc::DiffMonths(p.pattern_start, day), p.interval);
    case 5:
    case 6: {
      note("Yearly or Nth yearly");
      bool matched = p.month_of_year == parts.month &&
                     (p.day_of_month == parts.day || (day_match && InstanceMatches(p.instance, day, parts)));
      if (p.type == 6) {
        // An interval of 0 names no year: such a series never matches.
        const int64_t years = loc::DiffYears(p.pattern_start, day);
        note("years from start: " + std::to_string(years));
        if (p.interval <= 0 || years % p.interval != 0) matched = false;
      }
      return matched;
    }
    default:
      return false;
  }
}
