// An .eml file read as a strict mail reader reads it
// (tests/platform_outlook/eml_strict_read.py, on python3's email parser):
// what a mail program would show of it, one line each ("to: Ann <a@b.org>,
// c@d.org", "subject: ...", the parts), and a "defect: ..." line for each
// defect. For test programs that define TV_SOURCE_DIR.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/shell_quote.h"

namespace testing_support {

// The reader's exit status (0 when the mail has no defect) and, in
// `shown`, what it printed.
inline int ReadMailStrictly(const std::string& eml_path, std::string& shown) {
  const std::string reader = std::string(TV_SOURCE_DIR) + "/tests/platform_outlook/eml_strict_read.py";
  const std::string command = "python3 " + ShellQuoted(reader) + " " + ShellQuoted(eml_path) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  shown.clear();
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) shown.append(buffer, n);
  int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
