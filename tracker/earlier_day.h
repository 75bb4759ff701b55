// The last granule of the day the tracker wrote before today. A copy that
// ends keeps back the granule whose period still runs (its next start
// writes it); when that next start falls on a later day, the day's file
// would lack it for good. So a start first writes that day's granules again
// from its slot file, before today's granule file exists: an import retires
// a past day's file only once a later day's file is there.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(earlier_day_h)

namespace tracker {

// Looks for the last day before today, within the days whose slot files are
// kept, with a slot file; when that day's granule file is there (not yet
// retired), writes the day's granules anew and, if they differ, puts them in
// its place with one atomic replace, so an import reading it meanwhile reads
// the old file or the new one, whole. Traces what it did; a failure leaves
// the old file. Granularizer thread, before its first run.
void completeEarlierDay();

}  // namespace tracker
