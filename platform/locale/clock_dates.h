// The current local date and time as Automation dates, read from the platform
// clock (real, scaled or manual), in the process's time zone.
#pragma once

#include "platform/locale/automation_date.h"

namespace platform::locale {

// Now, to the whole second.
Date Now();

// Today at 00:00.
Date Today();

// Seconds since local midnight, with the fraction of the current second.
double SecondsSinceMidnight();

}  // namespace platform::locale
