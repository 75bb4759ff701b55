/*
 * Prints each distinct text to standard error only the first time it is given in the process; the
 * set of texts already told is kept under a mutex, so concurrent callers still print it once.
 */
#include "platform/win/tell_once.h"

#include <errno.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace platform::win {

void TellOnce(const std::string& text) {
  static std::mutex guard;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> hold(guard);
  if (told.insert(text).second) std::fprintf(stderr, "%s\n", text.c_str());
}

void TellOnceAsProgram(const std::string& text) {
  TellOnce(std::string(program_invocation_short_name) + ": " + text);
}

}  // namespace platform::win
