// Test aid of the tracker's programs (tlwatch, granularize): their writes on
// disk, on every thread, failed by rules in the host's `fail` syntax, read
// from the environment at start:
//
//   TALLYVANE_WRITE_FAULTS  the rules, one a line, e.g.
//                           "fail File Write from=3 times=1",
//                           "fail File Rename exit from=2"
//   TALLYVANE_WRITE_STEPS   a file that gets a line
//                           "failed <kind> <member> <n> at <clock micros>"
//                           as a rule fails a step or ends the process after
//                           it, and at the program's end a line
//                           "call <kind> <member> <n>" for each step made
//
// Steps are counted across the threads in the order they are made. The
// variables are taken out of the environment once read, so that a program
// started from this one is not failed. With neither set nothing is checked.
#pragma once

namespace platform::host {

// Sets the process's write check from the environment. False, with the
// reason printed on standard error after `program`'s name, when the rules
// cannot be read.
bool UseWriteFaultsOfEnvironment(const char* program);

}  // namespace platform::host
