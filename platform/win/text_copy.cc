/*
 * Truncates rather than failing: "hello" into a capacity of 4 writes "hel" plus a terminator and
 * returns 3.
 */
#include "platform/win/text_copy.h"

#include <algorithm>
#include <cstring>

namespace platform::win {

size_t CopyBounded(const std::string& text, char* out, size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

}  // namespace platform::win
