// A message on the process's standard error, given once a process however
// often its cause comes back: for what the logs cannot say because the
// logs, or the folder they live in, are what was refused.
#pragma once

#include <string>

namespace platform::win {

void TellOnce(const std::string& text);

}  // namespace platform::win
