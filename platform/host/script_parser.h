// Reads session-script lines (see script_words.h for quoting):
//
//   # a comment                       blank lines and comments are skipped
//   explorer open Calendar            a command and its arguments
//   ! explorer view "No such view"    "!" first: the line must fail
//
// The command is matched against the catalogue (two-word names first), its
// argument count and option names are checked, and `later` and `at` read
// the rest of the line as the command they hold.
#pragma once

#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/script_command.h"

namespace platform::host {

// The command of `line`, or nothing for a blank or comment line.
// Throws ScriptError(line_number, ...) for a line it cannot read.
std::optional<ScriptCommand> ParseLine(std::string_view line, int line_number);

// Every command of a script, numbered from line 1. Throws ScriptError at
// the first bad line, so a broken script does not run half-way.
std::vector<ScriptCommand> ParseScript(std::istream& in);

}  // namespace platform::host
