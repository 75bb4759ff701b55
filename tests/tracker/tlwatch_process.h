// Runs the real tlwatch against the test's system root, in time that the
// test moves: a shared clock file that both sides read.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tracker_test {

// The built program.
std::string tlwatchPath();

// Starts tlwatch (the built one, or `program`) with `args` and this
// process's environment plus TALLYVANE_CLOCK=file:<clockFile>, its standard
// error into `errorFile` when one is given; -1 when it cannot start.
pid_t startTlwatch(const std::string& clockFile, const std::vector<std::string>& args = {},
                   const std::string& program = tlwatchPath(), const std::string& errorFile = "");

// The exit status (255 for -1), or -1 when the program did not end within
// `timeoutMs` of real time, in which case it is killed. While waiting, the
// shared clock is moved one second every `tickMs` real milliseconds when
// `tickMs` is above 0, for programs that wait in clock time.
int waitForExit(pid_t pid, int timeoutMs, int tickMs = 0);

// Kills what is left of a program from startTlwatch and of every program it
// started: the end of a test leaves nothing running.
void endGroup(pid_t pid);

}  // namespace tracker_test
