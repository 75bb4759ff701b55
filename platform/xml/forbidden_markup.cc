#include "platform/xml/forbidden_markup.h"

#include <cstdint>

namespace platform::xml {
namespace {

// Control characters are accepted, referenced or raw: window titles in
// granule lines may hold them, and the writer turns them into references,
// so what the DOM writes it must read back. NUL and surrogates never make
// a character.
bool IsReferableChar(uint32_t c) { return c >= 1 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// `ref` is the text between '&' and ';'.
bool IsAllowedReference(std::string_view ref) {
  if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") return true;
  if (ref.size() < 2 || ref[0] != '#') return false;
  const bool hex = ref[1] == 'x';
  std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t value = 0;
  for (char ch : digits) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (hex && ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (hex && ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else {
      return false;
    }
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
  }
  return IsReferableChar(value);
}

// Where the construct opened at `pos` by `open` ends, past `close`;
// npos when it never closes (the parser then reports the document).
size_t SkipPast(std::string_view text, size_t pos, std::string_view open, std::string_view close) {
  size_t end = text.find(close, pos + open.size());
  return end == std::string_view::npos ? end : end + close.size();
}

}  // namespace

std::optional<MarkupProblem> FindForbiddenMarkup(std::string_view text) {
  struct Skipped {
    std::string_view open, close;
  };
  static constexpr Skipped kSkipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '<') {
      bool skipped = false;
      for (const auto& s : kSkipped) {
        if (text.substr(pos, s.open.size()) == s.open) {
          pos = SkipPast(text, pos, s.open, s.close);
          skipped = true;
          break;
        }
      }
      if (pos == std::string_view::npos) return std::nullopt;
      if (skipped) continue;
      if (text.substr(pos, 9) == "<!DOCTYPE") {
        return MarkupProblem{pos, "A document type declaration is not allowed."};
      }
    } else if (c == '&') {
      const size_t semicolon = text.find(';', pos);
      const std::string_view ref = semicolon == std::string_view::npos
                                       ? std::string_view()
                                       : text.substr(pos + 1, semicolon - pos - 1);
      if (semicolon == std::string_view::npos || ref.size() > 16 || !IsAllowedReference(ref)) {
        return MarkupProblem{pos, "Reference to an undeclared entity or an invalid character."};
      }
      pos = semicolon;
    }
    ++pos;
  }
  return std::nullopt;
}

}  // namespace platform::xml
