// Where the add-in's classes write their trace and error lines: the debug
// log in the add-ins, a recorder in tests.
#pragma once

#include <string>

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Adds one line under `context`, the writing class's tag. Never fails
  // towards the caller: a line that cannot be written is dropped.
  virtual void Out(const std::string& context, const std::string& text) = 0;
};
