// Whether a recurring series falls on a day, from its pattern alone: the
// add-in expands series itself, so moved or deleted occurrences are not
// seen and a series ends at its pattern end date.
#pragma once

#include <string>

#include "platform/locale/automation_date.h"

struct RecurrenceFacts {
  int type = 0;  // 0 daily, 1 weekly, 2 monthly, 3 month-Nth, 5 yearly, 6 year-Nth
  int interval = 0;
  int day_of_week_mask = 0;  // Sunday 1 ... Saturday 64
  int day_of_month = 0;
  int month_of_year = 0;
  int instance = 0;  // 1..4, 5 = the last
  platform::locale::Date pattern_start = 0;
  platform::locale::Date pattern_end = 0;
};

// True when the series recurs on `day` (at midnight). `trace`, when given,
// receives the lines that explain the decision.
bool RecursOn(const RecurrenceFacts& pattern, platform::locale::Date day, std::string* trace = nullptr);
