// Where the process's time zone moves the local clock within a day (summer
// time starting or ending), so that seconds after local midnight can be
// put in the order they happened.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/locale/automation_date.h"

namespace platform::locale {

struct ClockChange {
  // The second after local midnight the clock shows as it moves.
  int32_t at = 0;
  // Seconds it moves: positive forward (an hour that does not exist),
  // negative back (an hour shown twice).
  int32_t shift = 0;
};

// The change on the local day `day` (its time of day ignored); null on a day
// without one.
std::optional<ClockChange> ClockChangeOn(Date day);

}  // namespace platform::locale
