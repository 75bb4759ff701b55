// Splits one session-script line into words.
//
//   word            a run of characters up to a blank
//   "text"          double quotes, with \" \\ \n \r \t and \xHH escapes
//   'text'          single quotes, taken as written (folder paths with \)
//   name=value      an option; the value may be quoted: subject="Weekly sync"
//   # ...           a comment, when # starts a word
//
// Quoted and bare pieces written without a blank between them form one word.
// A quoted word is always text: it is never taken as a command name, an
// option or the expect-failure marker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

struct Word {
  std::string option;  // the name before "=", empty for a plain word
  std::string text;    // the word, or the option's value
  bool quoted = false;
};

// Throws ScriptError(line, ...) for an unterminated quote, an unknown escape,
// a \x00 escape or a control character in the line. A trailing CR is ignored.
std::vector<Word> SplitWords(std::string_view line, int line_number);

}  // namespace platform::host
