// The current local date and time as Automation dates, read from the platform
// clock (real, scaled or manual), in the process's time zone.
#pragma once

#include <cstdint>

#include "platform/locale/automation_date.h"

namespace platform::locale {

// Now, to the whole second.
Date Now();

// The platform clock's present second, counted from 1970 as the system
// clock counts it: Now() is the local time of that second.
int64_t NowSecond();

// The local date and time of a second counted as NowSecond() counts it.
Date LocalTimeOf(int64_t second);

// Today at 00:00.
Date Today();

// Seconds since local midnight, with the fraction of the current second.
double SecondsSinceMidnight();

}  // namespace platform::locale
