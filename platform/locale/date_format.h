// Dates, times and numbers as text, in the locale in force (locale.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/automation_date.h"

namespace platform::locale {

enum class DateForm {
  kGeneralDate,  // short date + long time; the date alone at midnight, the
                 // time alone on day zero
  kLongDate,
  kShortDate,
  kLongTime,
  kShortTime,
};

std::string FormatDate(Date date, DateForm form);

// Fixed patterns written in code, such as "yyyymmdd", "hh:mm" or
// "dd/mmm/yy" (see date_pattern.h). Throws std::invalid_argument for a
// pattern with a meaningless field.
std::string FormatDate(Date date, std::string_view pattern);

// Numbers by a pattern of zeros ("00000": at least five digits), rounded half
// to even. Throws std::invalid_argument for any other pattern.
std::string FormatNumber(double value, std::string_view pattern);

// Month 1..12; weekday Sunday = 1 ... Saturday = 7.
std::string MonthName(int month, bool abbreviated);
std::string WeekdayName(int weekday, bool abbreviated);

// The first day of the week, Sunday = 1, and the seven full weekday names
// starting with it.
int FirstDayOfWeek();
std::vector<std::string> WeekdayNamesFromFirstDay();

std::string DateSeparator();
std::string TimeSeparator();

}  // namespace platform::locale
