/*
 * Splits one scenario line into Tokens. Tokenize, ReadQuoted and ReadBare share one index into the
 * line, and each helper leaves it just past what it read. A bare word that stops at '=' becomes
 * the key, and what follows is read as its value, quoted or bare. At the first error the call
 * returns false, and out keeps only the tokens finished before it.
 */
#include "platform/win/sim/scenario_tokens.h"

namespace platform::win::sim::scenario {
namespace {

// Only space and tab separate words; a carriage return or other whitespace stays part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a quoted text starting at line[*i] == '"'.
bool ReadQuoted(std::string_view line, size_t* i, std::string* out, std::string* error) {
  for (++*i; *i < line.size(); ++*i) {
    char c = line[*i];
    if (c == '"') {
      ++*i;
      if (*i < line.size() && !IsBlank(line[*i])) {
        *error = "text after a closing quote";
        return false;
      }
      return true;
    }
    if (c != '\\') {
      *out += c;
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as an unterminated quote.
    if (++*i >= line.size()) break;
    switch (line[*i]) {
      case '\\': *out += '\\'; break;
      case '"': *out += '"'; break;
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      default:
        *error = std::string("unknown escape \\") + line[*i];
        return false;
    }
  }
  *error = "unterminated quote";
  return false;
}

// Reads a bare word up to a blank; `stop_at_equals` ends it at a '=' too.
bool ReadBare(std::string_view line, size_t* i, bool stop_at_equals, std::string* out,
              std::string* error) {
  // Stops at the first blank without consuming it, so the value can be empty. Example: in "key= x"
  // the value is "" and x becomes a separate token.
  for (; *i < line.size() && !IsBlank(line[*i]); ++*i) {
    if (line[*i] == '"') {
      *error = "a quote inside a word";
      return false;
    }
    if (stop_at_equals && line[*i] == '=') return true;
    *out += line[*i];
  }
  return true;
}

}  // namespace

bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error) {
  out->clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) return true;
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      if (!ReadQuoted(line, &i, &t.value, error)) return false;
    } else {
      if (!ReadBare(line, &i, true, &t.value, error)) return false;
      // Only the first '=' splits, because the value is read with stop_at_equals false. Example:
      // "a=b=c" gives key a and value "b=c", and "=x" gives an empty key.
      if (i < line.size() && line[i] == '=') {
        t.has_key = true;
        t.key = std::move(t.value);
        t.value.clear();
        ++i;
        if (i < line.size() && line[i] == '"') {
          t.quoted = true;
          if (!ReadQuoted(line, &i, &t.value, error)) return false;
        } else if (!ReadBare(line, &i, false, &t.value, error)) {
          return false;
        }
      }
    }
    out->push_back(std::move(t));
  }
}

}  // namespace platform::win::sim::scenario
