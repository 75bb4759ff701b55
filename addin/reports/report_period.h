// The periods of the scheduled reports in a form that no regional setting
// changes: a daily report's period is its day, a weekly report's the first
// of its seven days, written "yyyy-mm-dd". The registry keeps, per
// schedule, the period being sent (pending) and the last period sent; the
// mail carries its schedule and period in a user property, so that a
// pending period is found in Sent Items after a crash. Once a schedule has
// a last period sent, that alone says which period is due next: the
// last-sent day, kept as regional text, may read as another day after the
// user changes the date format.
#pragma once

#include <optional>
#include <string>

#include "platform/locale/automation_date.h"

inline constexpr const char* kReportPeriodProperty = "Tallyvane Report Period";

// "yyyy-mm-dd" of the day.
std::string PeriodText(platform::locale::Date day);
// The day of a "yyyy-mm-dd" text; empty for anything else.
std::optional<platform::locale::Date> ParsePeriod(const std::string& text);
// What a mail of `schedule` ("Daily" or "Weekly") for `period` carries.
std::string PeriodKey(const std::string& schedule, platform::locale::Date period);
// The registry values of `schedule`'s pending and last sent period.
std::string PendingPeriodValue(const std::string& schedule);
std::string SentPeriodValue(const std::string& schedule);
