// Summer time's start and end: the local clock skips ahead an hour, or goes
// back one, while real time runs on. Slots are written in seconds since
// local midnight, so a slot across the skip would seem to last the hour that
// never was, and one across the set-back would seem to end before it starts.
#pragma once

#include <cstdint>

#include "common/version.h"

TV_VERSION_RECORD(clock_skip_h)

namespace tracker {

// True when, from `start` to `end` on one day, the local clock ran further
// than the real seconds between them: it skipped ahead in between.
bool localClockSkipped(int64_t start, int64_t end);

// True when, from `start` to `end` on one day, the local clock ran less far
// than the real seconds between them: it went back in between.
bool localClockWentBack(int64_t start, int64_t end);

// The real seconds from `start` up to the local clock's change, for times
// that localClockSkipped or localClockWentBack holds of: the ones that ran
// before it on the old reckoning.
int64_t secondsBeforeLocalChange(int64_t start, int64_t end);

}  // namespace tracker
