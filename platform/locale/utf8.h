// UTF-8 code points one at a time, for the locale's text functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::locale {

// The code point at `s[i]` and its length in bytes; length 0 when the
// bytes there are not a valid, shortest-form UTF-8 sequence (a surrogate,
// beyond U+10FFFF, cut short).
struct Utf8Char {
  char32_t code_point = 0;
  size_t length = 0;
};
Utf8Char DecodeUtf8At(std::string_view s, size_t i);

void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace platform::locale
