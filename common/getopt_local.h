// The option parser of tracker_main and granularize_main. Each caller keeps
// its own parser state, so runs in two threads never share it.
//
// Rules, on each call:
//   1. optind >= argc, or the argument at optind does not begin with '-'
//      (the empty argument included): -1, the options have ended.
//   2. The letter is the argument's second character; optind moves on. The
//      rest of the argument is ignored: no grouping (-if is -i) and no
//      attached value (in -g10 the value is the next argument).
//   3. A letter not in the option string ("-" alone and ':' included): '?'.
//   4. A letter followed by ':' in the option string takes the next argument,
//      whatever it holds, as optarg. When there is none: '?'.
#pragma once

#include <cstring>
#include <string>

#include "common/version.h"

TV_VERSION_RECORD(getopt_local_h)

namespace getopt_local {

struct GetoptState {
  int optind = 1;      // index of the next argument to examine
  std::string optarg;  // argument of the last letter that takes one
};

inline int getopt(GetoptState& state, int argc, const char* const argv[], const char* optstring) {
  if (state.optind >= argc) return -1;
  const char* arg = argv[state.optind];
  if (arg == nullptr || arg[0] != '-') return -1;
  char letter = arg[1];
  ++state.optind;
  const char* entry = letter == '\0' || letter == ':' ? nullptr : std::strchr(optstring, letter);
  if (entry == nullptr) return '?';
  if (entry[1] == ':') {
    if (state.optind >= argc) return '?';
    state.optarg = argv[state.optind++];
  }
  return letter;
}

}  // namespace getopt_local
