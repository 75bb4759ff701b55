#include "platform/win/tell_once.h"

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

}  // namespace platform::win
