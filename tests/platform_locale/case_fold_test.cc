#include "platform/locale/case_fold.h"

#include <gtest/gtest.h>

namespace platform::locale {
namespace {

TEST(CaseFoldTest, FoldsCodePointByCodePoint) {
  struct Case {
    const char* in;
    const char* folded;
  } cases[] = {
      {"", ""},
      {"Budget REPORT 42", "budget report 42"},
      {"ÄÖÜ Straße", "äöü straße"},
      {"ẞ", "ß"},            // capital sharp s folds to one code point, not "ss"
      {"İ", "İ"},            // dotted capital I has no simple folding
      {"ΣΑΣ ς", "σασ σ"},    // final sigma folds with sigma
      {"K", "k"},            // Kelvin sign
      {"ПРОЕКТ", "проект"},
      {"ᏸ", "Ᏸ"},            // Cherokee small letters fold to the capitals
      {"😀A", "😀a"},
      {"a\xFF" "B\xC3", "a\xFF" "b\xC3"},       // stray bytes stay
      {"\xC0\xAF" "Z", "\xC0\xAF" "z"},         // over-long form stays as bytes
      {"\xED\xA0\x80Q", "\xED\xA0\x80q"},       // encoded surrogate stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FoldCase(c.in), c.folded);
  }
}

TEST(CaseFoldTest, EqualityAndOrderFollowTheFoldedText) {
  EXPECT_TRUE(EqualIgnoringCase("Ärger", "äRGER"));
  EXPECT_FALSE(EqualIgnoringCase("Straße", "STRASSE"));
  EXPECT_FALSE(EqualIgnoringCase("a\xFF", "A\xFE"));
  EXPECT_LT(CompareIgnoringCase("alpha", "Beta"), 0);
  EXPECT_GT(CompareIgnoringCase("beta", "ALPHA"), 0);
  EXPECT_EQ(CompareIgnoringCase("ÉCOLE", "école"), 0);
  // Code point order: "z" before "é", whatever a dictionary would say.
  EXPECT_LT(CompareIgnoringCase("Z", "é"), 0);
  EXPECT_LT(CompareIgnoringCase("a", "ab"), 0);
}

}  // namespace
}  // namespace platform::locale
