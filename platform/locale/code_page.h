// Text through the system's ANSI code page: what a program gets back when it
// converts a text to the code page and back with the system's standard
// conversion. Texts are UTF-8 on both sides.
//
//  - UTF-8 (the default): the text itself, each invalid byte sequence
//    replaced by U+FFFD.
//  - Windows-1252: each character the code page lacks becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace platform::locale {

// With the code page of the locale in force.
std::string ThroughCodePage(std::string_view text);
std::string ThroughCodePage(std::string_view text, int code_page);

}  // namespace platform::locale
