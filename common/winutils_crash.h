// The tracker's crash report: the process-wide unhandled-exception filter
// writes a short report into a new "DMP....tmp" file in the data folder and
// hands over to the program's completion, which starts a new copy a minute
// later; the process then ends without the system's error report.
//
// The filter runs in a signal handler (see SetUnhandledExceptionFilter), so
// it allocates nothing and takes no lock; it makes its report file itself,
// with async-signal-safe calls only, so that only a crash leaves one.
#pragma once

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(winutils_crash_h)

// The filter: writes the exception, the registers and the bytes around the
// stack and instruction pointers, then returns winExceptionCompletion's
// verdict.
LONG winException(EXCEPTION_POINTERS* info);

// The program's completion of a crash (tlwatch: a new copy a minute later).
// Returns the filter's verdict. Must be async-signal-safe.
int winExceptionCompletion();

// A byte of a dump as a character: itself when printable, else '.'.
char printableOrDot(unsigned char byte);
