// The console front end of granularize: the interrupt handling around
// granularize_main.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(console_h)

// Ctrl+C: the first interrupt sets terminationPending, and nothing else (the
// run notices it, says "GRANULARIZE TERMINATING" and ends after one more
// pass); the handler then gives the interrupt back its default action, so a
// second one ends the program at once.
void onTerminateSignal(int signal);
void installInterruptHandler();

// The crash filter's completion hook. granularize installs no crash filter,
// so nothing calls it; it does nothing and returns 1.
int winExceptionCompletion();
