// Work a thread without a message queue does at moments of the clock (a
// pass every so many seconds), told to whoever moves a shared file clock
// (the scenario player), as a message loop tells its idle moments
// (message_queue.h): desktop/proc/<pid>.<name>.idle holds the elapsed time
// (clock::ElapsedMicros) up to which that work has nothing left to do. The
// player's settle waits for it too, so the work a step of the clock made due
// is done before the next step. Other clocks need no such handshake.
#pragma once

#include <cstdint>

namespace platform::win {

// The work `name` has nothing to do before `due_elapsed_micros`: it is due
// at that moment (now, when that is the present elapsed time).
void ReportWorkDue(const char* name, int64_t due_elapsed_micros);

// The work `name` is over for good (its thread ends): nothing waits for it.
void EndWorkReport(const char* name);

}  // namespace platform::win
