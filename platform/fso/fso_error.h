// The file objects' one translation of a failed system call into the
// automation error that callers log ("File not found: <path>", ...).
#pragma once

#include <string>

namespace platform::fso {

// Throws AutomationError for errno value `err`, naming `what` (the call)
// and `path`.
[[noreturn]] void RaiseFromErrno(int err, const std::string& what, const std::string& path);

// Throws AutomationError(number, what + ": " + path).
[[noreturn]] void Raise(int number, const std::string& what, const std::string& path);

}  // namespace platform::fso
