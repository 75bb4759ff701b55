// Waiting, in real time, for the programs on the desktop: for a program's
// window to appear, and for every program to have handled everything up to
// the clock's current elapsed time (which a set-back of the clock does not
// take back). Programs report that in their GetMessage when they wait under
// a manual or file clock (desktop/proc/<pid>.idle), and their threads that
// work at moments of the clock report when that work is next due
// (paced_work.h), so whoever moves a shared file clock can let each step be
// handled before the next.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/win/win32_user.h"

namespace platform::win::sim {

// The first top-level window of that class and title, waiting up to
// `timeout_ms`; NULL when none appeared.
HWND WaitForWindow(const std::string& class_name, const std::string& title, int timeout_ms);

// Waits up to `timeout_ms` until every process that owns a window on the
// desktop (but this one and those in `ignore`) reported idle at elapsed time
// `elapsed_micros` (clock::ElapsedMicros) or later, its paced work too.
// Returns the processes that did not.
std::vector<DWORD> WaitForIdle(int64_t elapsed_micros, int timeout_ms,
                               const std::set<DWORD>& ignore = {});

}  // namespace platform::win::sim
