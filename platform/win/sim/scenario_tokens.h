// The words of one scenario line: bare words, "quoted texts" with the
// escapes \\ \" \n \t, and key=value pairs whose value may be quoted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::win::sim::scenario {

struct Token {
  bool has_key = false;
  std::string key;
  std::string value;
  bool quoted = false;  // the value was written in quotes
};

// Splits `line` at blanks and tabs. False, with *error, on an unterminated
// quote, an unknown escape, or a quote inside a bare word.
bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error);

}  // namespace platform::win::sim::scenario
