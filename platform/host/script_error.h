// The error of a session-script line: what went wrong and on which line, so
// that a failing script names the line to fix. Raised by the parser for a line
// it cannot read and by the interpreter for a command that failed.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::host {

class ScriptError : public std::runtime_error {
 public:
  // `line` 0 means the error belongs to no line (an interactive command, a
  // failure while starting or stopping).
  ScriptError(int line, const std::string& message)
      : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
        line_(line),
        message_(message) {}

  int Line() const { return line_; }
  const std::string& Message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

}  // namespace platform::host
