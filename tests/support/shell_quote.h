// Paths put into a shell command line (popen, std::system) are quoted, so
// that a checkout or a temporary folder whose path holds a blank or a shell
// character still names one word.
#pragma once

#include <string>

namespace testing_support {

// `word` in single quotes, a single quote inside written as '\''.
inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace testing_support
