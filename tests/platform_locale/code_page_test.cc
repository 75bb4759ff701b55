/*
 * Checks that text taken into a code page and back keeps what that page can hold and marks what it
 * cannot.
 */
#include "platform/locale/code_page.h"

#include <gtest/gtest.h>

#include "platform/locale/locale.h"

namespace platform::locale {
namespace {

TEST(CodePageTest, RoundTrip) {
  // In UTF-8, each byte of a truncated or over-long sequence becomes its own U+FFFD. In the
  // Western page, a well-formed character the page lacks becomes a single '?', and so does a stray
  // byte.
  const struct {
    const char* in;
    int code_page;
    const char* out;
  } cases[] = {
      {"Re: caf\xC3\xA9 \xE2\x82\xAC", kCodePageUtf8, "Re: caf\xC3\xA9 \xE2\x82\xAC"},
      {"bad \xFF byte", kCodePageUtf8, "bad \xEF\xBF\xBD byte"},
      {"cut \xE2\x82", kCodePageUtf8, "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", kCodePageUtf8, "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xE2\x82\xAC", kCodePageWestern, "caf\xC3\xA9 \xE2\x82\xAC"},  // both are in 1252
      {"\xE4\xB8\xAD mail", kCodePageWestern, "? mail"},
      {"bad \xFF", kCodePageWestern, "bad ?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ThroughCodePage(c.in, c.code_page), c.out);
  }
}

TEST(CodePageTest, UsesTheLocalesCodePage) {
  Locale l = UsEnglish();
  l.code_page = kCodePageWestern;
  ScopedLocale pin(l);
  // With no code-page argument, the page comes from the pinned locale.
  EXPECT_EQ(ThroughCodePage("\xE4\xB8\xAD"), "?");
}

}  // namespace
}  // namespace platform::locale
