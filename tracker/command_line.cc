#include "tracker/command_line.h"

#include <cstring>

TV_VERSION_RECORD(command_line_cc)

namespace tracker {
namespace {

char kProgramName[] = "tlwatch.exe";

bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ArgumentVector splitCommandLine(char* commandLine) {
  ArgumentVector args;
  args.argv[args.argc++] = kProgramName;
  char* pos = commandLine;
  while (args.argc < kMaxArguments) {
    char* entry = pos;
    while (*pos != '\0' && !isSeparator(*pos)) ++pos;
    const bool atEnd = *pos == '\0';
    *pos = '\0';
    args.argv[args.argc++] = entry;
    if (std::strcmp(entry, "-q") == 0) args.quitRequest = true;
    if (atEnd) break;
    ++pos;
  }
  args.argv[args.argc] = nullptr;
  return args;
}

}  // namespace tracker
