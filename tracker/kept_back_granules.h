// The granules a copy that ended kept back: the last granule whose period
// still ran, which its next start writes. When that next start falls on
// another day, the start's own rewrite of today's file leaves it out, so
// the start first writes those days' granules again from their slot files:
// - the days before today, after a night, before today's granule file
//   exists: an import retires a past day's file only once a later day's
//   file is there. Not only the last of them: after the clock was set back
//   across midnight, the copy that ended may have kept back a granule of a
//   day that a later day's slot file, made before the set-back, follows;
// - the days after today, after the clock was set back across midnight: no
//   import reads them before the clock is there again, and an import after
//   that, with no tracker running, takes their last granule as whole.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(kept_back_granules_h)

namespace tracker {

// For every day before today, within the days whose slot files are kept,
// with a slot file and a granule file (not yet retired), or anything else at
// the granule file's name (refused, and traced so): writes the day's
// granules anew and, if they differ, puts them in its place with one atomic
// replace, so an import reading it meanwhile reads the old file or the new
// one, whole. Traces what it did; a failure leaves the old file. Passes over
// the day the slot writer is still on (slotWriterDay) and those after it:
// the run that follows keeps to that day. False when a day could not be
// completed for a cause that may pass (a write refused): today's granule
// file must not be begun before it is, since an import takes a past day as
// finished once a later day's file was written after it. A day whose files'
// names hold something other than a file holds nothing up. Granularizer
// thread, before each run.
bool completeEarlierDays();

// The same for every day after today, within as many days, that has a slot
// file and a granule file; no import reads those before the clock reaches
// them, so a failure holds nothing up. Not a day whose slots all lie in its
// first granule: the clock is to come back into that granule, whose period
// still runs. Granularizer thread, before its first run.
void completeLaterDays();

}  // namespace tracker
