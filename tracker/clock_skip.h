// Summer time's start: the local clock skips ahead an hour while real time
// runs on. Slots are written in seconds since local midnight, so a slot
// across the skip would seem to last the hour that never was.
#pragma once

#include <cstdint>

#include "common/version.h"

TV_VERSION_RECORD(clock_skip_h)

namespace tracker {

// True when, from `start` to `end` on one day, the local clock ran further
// than the real seconds between them: it skipped ahead in between.
bool localClockSkipped(int64_t start, int64_t end);

// The real seconds from `start` up to the local clock's skip, for times that
// localClockSkipped holds of: the ones that ran before it on the old reckoning.
int64_t secondsBeforeSkip(int64_t start, int64_t end);

}  // namespace tracker
