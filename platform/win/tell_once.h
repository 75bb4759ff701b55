// A message on the process's standard error, given once a process however
// often its cause comes back: for what the logs cannot say because the
// logs, or the folder they live in, are what was refused.
#pragma once

#include <string>

namespace platform::win {

void TellOnce(const std::string& text);
// The same, after the running program's own name, for what platform and
// shared code tell on behalf of whichever program holds them.
void TellOnceAsProgram(const std::string& text);

}  // namespace platform::win
