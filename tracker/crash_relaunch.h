// After a crash the tracker starts again a minute later. The crash filter
// may only do async-signal-safe work and the process ends right after it,
// so the minute is waited by a small helper program started from the
// filter: `tlwatch-relaunch <folder>` waits, then opens folder/tlwatch.exe.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(crash_relaunch_h)

namespace tracker {

// Holds the helper of the installation folder for the crash filter to
// start: the very file checked now, and only when nobody but the user or
// root could have changed it; else says on standard error that no copy
// will follow a crash. Main thread, at start-up, before the crash filter
// is installed.
void prepareCrashRelaunch(const char* installFolder);

}  // namespace tracker
