// Ignoring case the one way the stand-in and the product do it: Unicode's
// simple case folding, code point by code point, so a folded text is as
// long in code points as the original and "Straße" stays apart from
// "STRASSE". Bytes that are not valid UTF-8 pass through unchanged and
// compare as themselves. Equality and order are those of the folded texts
// compared by code point (UTF-8 byte order is code point order).
// Thread-safe; no locale setting changes any of it.
#pragma once

#include <string>
#include <string_view>

namespace platform::locale {

// The code point `c` folds to; `c` itself when it does not fold.
char32_t FoldCodePoint(char32_t c);

// `text` with every code point folded.
std::string FoldCase(std::string_view text);

bool EqualIgnoringCase(std::string_view a, std::string_view b);
// Negative, zero or positive as folded `a` sorts before, with or after
// folded `b`.
int CompareIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform::locale
