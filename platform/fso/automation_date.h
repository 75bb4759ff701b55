// File times as Automation dates: days since 30 December 1899 as a double,
// the time of day as the fraction, in local time (what the file objects'
// DateCreated and DateLastModified give their callers).
#pragma once

#include <cstdint>

namespace platform::fso {

double AutomationDateFromUnixTime(int64_t seconds, int64_t nanoseconds = 0);

}  // namespace platform::fso
