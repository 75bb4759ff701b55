// The usage convention of the stand-in's own command-line tools: asked for
// with -h or --help, the usage goes to standard output and the tool
// succeeds; a command line it cannot read is told on standard error in one
// line that names the word that was wrong, followed by one line pointing to
// --help, and the tool ends with exit status 2.
#pragma once

#include <cstdio>
#include <string>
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

// Shows the usage asked for; the exit status.
inline int ShowUsage(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

// Tells what was wrong with the command line; the exit status.
inline int RefuseCommandLine(const char* program, const std::string& complaint) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, complaint.c_str(), program);
  return kBadCommandLine;
}

// How a word that does not fit is told: an option by its name, anything
// else as an argument.
inline std::string Unexpected(const std::string& word) {
  return (word.rfind('-', 0) == 0 ? "unrecognized option '" : "unexpected argument '") + word + "'";
}

}  // namespace platform::win::tools
