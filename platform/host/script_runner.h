// The two ways a session is driven: a script file played from start to end,
// or commands typed at the terminal.
#pragma once

#include <istream>
#include <ostream>

namespace platform::host {

class HostSession;

// Parses the whole script first (a bad line stops it before anything runs),
// starts the host before the first line unless the script has its own
// `start`, runs the lines and stops the host at `quit` or the end.
// Returns 0, or 1 after writing the failing line's error to `err` (the host
// is still shut down in order).
int PlayScript(HostSession& host, std::istream& script, std::ostream& err);

// Reads and runs one line at a time, starting the host before the first
// command unless that command is `start`; a bad or failing line prints its
// error and the session goes on; a message box that no
// `answer` line prepared is asked on `in` too. Ends at `quit` or the end of
// input. `prompt` writes "> " before each line (for a terminal).
// Returns 0, or 1 when starting, a line or stopping failed, so that piped
// commands report failure as a script does.
int RunInteractive(HostSession& host, std::istream& in, std::ostream& err, bool prompt);

}  // namespace platform::host
