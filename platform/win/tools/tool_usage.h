// The usage convention of the stand-in's own command-line tools: asked for
// with -h or --help, the usage goes to standard output and the tool
// succeeds; after a command line it cannot read, the usage goes to standard
// error and the tool ends with exit status 2.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform::win::tools {

inline constexpr int kBadCommandLine = 2;

inline bool AsksForHelp(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (word == "-h" || word == "--help") return true;
  }
  return false;
}

// Returns the exit status for the usage shown.
inline int ShowUsage(const char* usage, bool asked) {
  std::fputs(usage, asked ? stdout : stderr);
  return asked ? 0 : kBadCommandLine;
}

}  // namespace platform::win::tools
