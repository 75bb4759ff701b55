// The filters with which the project assignment and the import find
// work-log items, in the form Outlook's Restrict and Find take: date-times
// in the locale's short date, a space and 24-hour hours and minutes, each
// in double quotation marks.
#pragma once

#include <string>

#include "platform/locale/automation_date.h"

using platform::locale::Date;

// The date-time as a filter writes it (seconds never appear).
std::string FilterDateTime(Date date);

// The ticked items: "[ReminderPlaySound] = True".
std::string TickFilter();
// The items starting from 00:00 to 23:59 of `day`.
std::string DayFilter(Date day);
// The items starting at or after `from` and before `to`.
std::string RangeFilter(Date from, Date to);
// The item whose date property `property` is `value`, to the minute.
std::string LookupFilter(const std::string& property, Date value);
