/*
 * Breaks one script line into Word values. SplitWords makes a Splitter over the line, which drops
 * a trailing CR and refuses control characters up front. It then skips blanks and reads words
 * until the end of the line or a '#' that begins a word. Within a word, bare characters, quoted
 * pieces and at most one "name=" prefix are joined into one Word. pos_ is the one cursor that
 * every reading method moves, and each leaves it just past what it consumed; any problem throws
 * ScriptError with the line number.
 */
#include "platform/host/script_words.h"

#include <cstdio>

#include "platform/host/script_error.h"

namespace platform::host {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A bare prefix holding any other character keeps its '=' as text, so "a/b=c" stays a plain word.
bool IsOptionNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Splitter {
 public:
  Splitter(std::string_view line, int number) : line_(line), number_(number) {}

  std::vector<Word> Run() {
    // The CR is removed before the control-character check, which would otherwise refuse it.
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    CheckControlCharacters();
    std::vector<Word> words;
    while (true) {
      while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
      // '#' starts a comment only at the start of a word; in "a#b" it is part of the text.
      if (pos_ == line_.size() || line_[pos_] == '#') break;
      words.push_back(ReadWord());
    }
    return words;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(number_, message); }

  void CheckControlCharacters() const {
    for (unsigned char c : line_) {
      // Tab is allowed because it is a blank, and DEL is refused. Bytes from 0x80 up pass, so
      // UTF-8 text gets through.
      if ((c < 0x20 && c != '\t') || c == 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        Fail(std::string("control character ") + hex + " in the line");
      }
    }
  }

  Word ReadWord() {
    Word word;
    bool leading_bare = true;  // still in the first, unquoted piece
    while (pos_ < line_.size() && !IsBlank(line_[pos_])) {
      char c = line_[pos_];
      if (c == '"') {
        ReadDoubleQuoted(word.text);
        word.quoted = true;
        leading_bare = false;
      } else if (c == '\'') {
        ReadSingleQuoted(word.text);
        word.quoted = true;
        leading_bare = false;
      } else if (c == '=' && leading_bare && word.option.empty() && !word.text.empty() && IsOptionName(word.text)) {
        word.option = std::move(word.text);
        word.text.clear();
        leading_bare = false;
        ++pos_;
      } else {
        word.text += c;
        ++pos_;
      }
    }
    return word;
  }

  static bool IsOptionName(const std::string& text) {
    for (char c : text) {
      if (!IsOptionNameChar(c)) return false;
    }
    return true;
  }

  void ReadSingleQuoted(std::string& out) {
    // Single quotes have no escapes; the text runs to the next ' after the opening one.
    size_t close = line_.find('\'', pos_ + 1);
    if (close == std::string_view::npos) Fail("unterminated ' quote");
    out.append(line_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
  }

  void ReadDoubleQuoted(std::string& out) {
    // This skips the opening quote.
    ++pos_;
    while (true) {
      if (pos_ >= line_.size()) Fail("unterminated \" quote");
      char c = line_[pos_++];
      if (c == '"') return;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the very end of the line leaves the quote open.
      if (pos_ >= line_.size()) Fail("unterminated \" quote");
      out += ReadEscape(line_[pos_++]);
    }
  }

  char ReadEscape(char c) {
    switch (c) {
      case '"':
      case '\\':
        return c;
      case 'n':
        return '\n';
      case 'r':
        return '\r';
      case 't':
        return '\t';
      case 'x': {
        // The caller has already stepped past the 'x', so the two hex digits sit at pos_ and pos_
        // + 1; \x1F gives 1 × 16 + 15 = 31.
        int high = pos_ < line_.size() ? HexValue(line_[pos_]) : -1;
        int low = pos_ + 1 < line_.size() ? HexValue(line_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) Fail("\\x needs two hexadecimal digits");
        pos_ += 2;
        int value = high * 16 + low;
        // A NUL would cut the text short wherever it is stored.
        if (value == 0) Fail("\\x00 is not allowed in text");
        return static_cast<char>(value);
      }
      default:
        // Fail does not return, so no value is needed after the default case.
        Fail(std::string("unknown escape \\") + c);
    }
  }

  // line_ is a view into the caller's text; Splitter lives only for the duration of the SplitWords
  // call.
  std::string_view line_;
  int number_;
  size_t pos_ = 0;
};

}  // namespace

// A new Splitter is made for each line, so pos_ always starts at 0.
std::vector<Word> SplitWords(std::string_view line, int line_number) { return Splitter(line, line_number).Run(); }

}  // namespace platform::host
