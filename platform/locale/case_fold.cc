/*
 * Folds case by looking up each code point in a table sorted by code point, with a fast path for
 * ASCII bytes. To compare, it folds both texts in full and compares the results byte by byte.
 */
#include "platform/locale/case_fold.h"

#include <algorithm>

#include "platform/locale/case_fold_table.h"
#include "platform/locale/utf8.h"

namespace platform::locale {

char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  const CaseFoldPair* end = kCaseFoldPairs + kCaseFoldPairCount;
  // This binary search by `from` needs the table kept in ascending order; the first pair not below
  // c is a match only if its `from` equals c.
  const CaseFoldPair* found =
      std::lower_bound(kCaseFoldPairs, end, c, [](const CaseFoldPair& p, char32_t v) { return p.from < v; });
  return found != end && found->from == c ? found->to : c;
}

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead);
      ++i;
      continue;
    }
    Utf8Char decoded = DecodeUtf8At(text, i);
    if (decoded.length == 0) {
      out += text[i++];  // not UTF-8: kept as it is
      continue;
    }
    AppendUtf8(out, FoldCodePoint(decoded.code_point));
    i += decoded.length;
  }
  return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return CompareIgnoringCase(a, b) == 0; }

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  std::string fa = FoldCase(a);
  std::string fb = FoldCase(b);
  // Both folded copies are built in full before comparing, so the cost follows the text lengths
  // even when the first bytes differ.
  return fa.compare(fb) < 0 ? -1 : fa == fb ? 0 : 1;
}

}  // namespace platform::locale
