// Opening a document, program or address the way the tracker always does:
// through the platform's shell "open", owned by the tray window, with no
// parameters and "C:\" as working folder. The platform starts the opener
// with an argument vector, never through a command interpreter.
#pragma once

#include <string>

#include "common/version.h"

TV_VERSION_RECORD(shell_open_h)

namespace tracker {

// The outcome is not examined: a failed start is not reported.
void shellOpen(const std::string& target);

}  // namespace tracker
