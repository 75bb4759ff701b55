// The values that session-script arguments and options carry, read from
// their text. Every reader throws std::invalid_argument with a message that
// names the text and the expected form; the interpreter adds the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale/automation_date.h"

namespace platform::host {

// "2009-01-05", "2009-01-05 09:30", "2009-01-05T09:30:15": the same in every
// locale, so a script runs the same under any regional settings. Anything
// else is read as the locale's own short date and time.
platform::locale::Date ReadDate(std::string_view text);

// Seconds since the epoch of a local date (daylight saving as the zone has it).
int64_t LocalDateToEpochSeconds(platform::locale::Date date);

// "90s", "15m", "2h", "1d": a positive span, at most 100 years, in seconds.
int64_t ReadSpan(std::string_view text);

// A whole number in [min, max].
int ReadNumber(std::string_view text, int min, int max);

// on/off, yes/no, true/false (any case).
bool ReadSwitch(std::string_view text);

enum class WindowKind { kExplorer, kInspector };
struct WindowRef {
  WindowKind kind;
  int index;  // from 1
};
// "explorer:2", "inspector:1".
WindowRef ReadWindowRef(std::string_view text);

// The guard: "off" gives nothing, "refuse" 1, "refuse:<k>" k (the first
// guarded call that is refused).
std::optional<int> ReadGuard(std::string_view text);

// "Mon,Wed" (also full names, any case) as the recurrence mask Sunday 1,
// Monday 2 ... Saturday 64; a plain number is taken as the mask itself.
int ReadDayMask(std::string_view text);

// "a;b" into its non-empty parts, blanks around each dropped.
std::vector<std::string> SplitList(std::string_view text, char separator = ';');

}  // namespace platform::host
