// The tracker's argument vector, cut from the command-line text the way the
// tracker has always done it: one white-space character separates two
// entries, there is no quoting, and at most 16 entries are made.
#pragma once

#include "common/version.h"

TV_VERSION_RECORD(command_line_h)

namespace tracker {

constexpr int kMaxArguments = 16;

struct ArgumentVector {
  int argc = 0;
  char* argv[kMaxArguments + 1] = {};  // argv[argc] is null, as getopt expects
  bool quitRequest = false;            // some entry is "-q" exactly
};

// Cuts `commandLine` (the text after the program name) in place: a zero is
// written over each separator and the entries point into the text. Entry 0
// is always "tlwatch.exe". Two separators in a row give an empty entry, and an
// empty text gives one empty entry; text after the 16th entry is not looked
// at. `commandLine` must outlive the vector.
ArgumentVector splitCommandLine(char* commandLine);

}  // namespace tracker
