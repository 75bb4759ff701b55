// Starting a program for a test and waiting for its end, both bounded.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tv_test {

// Starts `argv` (argv[0] is the program's path) with this process's
// environment; -1 when it cannot start.
pid_t StartProgram(const std::vector<std::string>& argv);

// The exit status, or -1 when it did not end within `timeout_ms` (then it
// is killed).
int WaitForExit(pid_t pid, int timeout_ms);

// The desktop_peer helper's path.
std::string PeerPath();

}  // namespace tv_test
