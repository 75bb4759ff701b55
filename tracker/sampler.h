// The activity sampler: once a second the second just passed becomes one
// sample (times, keyboard and mouse activity, the foreground window, its
// owner, the application and its own data); like samples fold into one
// pending slot, and a finished slot is appended to the day's slot file.
// Main thread only.
#pragma once

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(sampler_h)

namespace tracker {

// One tick. flushCurrent writes the pending slot out (power suspend,
// disabling); discardPrevious drops it unwritten and starts afresh one second
// before now (power resume, enabling).
void processTimerPop(bool flushCurrent, bool discardPrevious);

// Counts a mouse notification of the hook library (wParam the mouse message).
void processMouseMsg(const MSG& msg);

// Notes a keyboard notification of the hook library.
void processKbdMsg(const MSG& msg);

// Writes the pending slot now and empties it: the orderly end of the run.
void flushPendingSlot();

// The granule length the sampler folds within: the setting, or 300 seconds
// when the setting is not above 0.
int64_t samplerGranuleSize();

}  // namespace tracker
