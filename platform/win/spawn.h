// Starting another program by argument vector, never through a shell, and
// not waiting for it. Used where Windows would "open" a program (the shell
// stand-in, the uninstaller) and by the crash report's relaunch helper.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win32_types.h"

namespace platform::win {

// Starts argv[0] (a path; without a '/' it is looked up in PATH) with the
// arguments argv[1...]. The child starts with no blocked and no ignored
// signals. A thread of this process reaps it when it ends, so no zombie is
// left. Returns false, with the last error set, when it could not be started
// (a missing program among others). *process_id, when given, gets its pid.
bool SpawnDetached(const std::vector<std::string>& argv, DWORD* process_id = nullptr);

// The same for a signal handler that is about to end the process: `argv` is
// a null-terminated vector prepared in advance, argv[0] an absolute path. It
// allocates nothing and takes no lock (posix_spawn starts the child with
// clone/vfork semantics and runs no fork handlers), and nobody reaps the
// child: the caller is expected to end at once, which leaves the child to init.
// Returns false when the program could not be started.
bool SpawnDetachedFromSignalHandler(const char* const argv[]);

}  // namespace platform::win
