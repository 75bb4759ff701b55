/*
 * Checks that ParseDateTime reads dates and times in the pinned locale's short forms, rejects
 * anything else with ParseError, and reads back what FormatDate writes.
 */
#include "platform/locale/date_parse.h"

#include <gtest/gtest.h>

#include "platform/locale/date_format.h"
#include "tests/platform_locale/test_locales.h"

namespace platform::locale {
namespace {

struct Good {
  const char* text;
  Date expected;
};

void ExpectParses(const Good& c) {
  SCOPED_TRACE(c.text);
  EXPECT_DOUBLE_EQ(ParseDateTime(c.text), c.expected);
}

void ExpectRejects(const char* text) {
  SCOPED_TRACE(text);
  EXPECT_THROW(ParseDateTime(text), ParseError);
}

TEST(DateParseTest, UsEnglish) {
  ScopedLocale pin(UsEnglish());
  // Surrounding spaces are trimmed and AM/PM matches in any case. A 24-hour time is accepted
  // without a suffix. The two-digit years 09 and 30 land in 2009 and 1930, and a time alone lands
  // on day zero.
  const Good good[] = {
      {"1/5/2009", FromParts(2009, 1, 5)},
      {"01/05/2009", FromParts(2009, 1, 5)},
      {" 1/5/2009 9:05 AM ", FromParts(2009, 1, 5, 9, 5, 0)},
      {"1/5/2009 9:05:07 PM", FromParts(2009, 1, 5, 21, 5, 7)},
      {"1/5/2009 12:00 AM", FromParts(2009, 1, 5)},
      {"1/5/2009 12:30 pm", FromParts(2009, 1, 5, 12, 30, 0)},
      {"1/5/2009 21:05", FromParts(2009, 1, 5, 21, 5, 0)},
      {"1/5/09", FromParts(2009, 1, 5)},
      {"1/5/30", FromParts(1930, 1, 5)},
      {"9:30", FromParts(1899, 12, 30, 9, 30, 0)},
      {"9 PM", FromParts(1899, 12, 30, 21, 0, 0)},
  };
  for (const auto& c : good) ExpectParses(c);
  // Among the rejects: 2009 has no 29 February, hour 13 cannot take PM, and a bare number is not a
  // time. Neither the long date form nor dashes are accepted.
  for (const char* bad : {"", "   ", "1/32/2009", "2/29/2009", "13/1/2009", "1/5/2009 13:00 PM", "1/5/2009 9:60",
                          "1/5/2009 garbage", "9", "Monday, January 05, 2009", "1-5-2009", "1/5/2009 9:05 AM x"}) {
    ExpectRejects(bad);
  }
}

TEST(DateParseTest, TwentyFourHourLocale) {
  ScopedLocale pin(testing::TwentyFourHourLocale());
  const Good good[] = {
      {"05.01.2009", FromParts(2009, 1, 5)},
      {"05.01.2009 21:05", FromParts(2009, 1, 5, 21, 5, 0)},
      {"5.1.2009 00:00:59", FromParts(2009, 1, 5, 0, 0, 59)},
  };
  for (const auto& c : good) ExpectParses(c);
  // The US order with slashes is refused in this locale, and 24:00 is out of range.
  for (const char* bad : {"1/5/2009", "05.01.2009 24:00", "32.01.2009"}) ExpectRejects(bad);
}

TEST(DateParseTest, ReadsBackWhatTheFormatterWrites) {
  const Date samples[] = {FromParts(2009, 1, 5, 0, 0, 0), FromParts(2009, 12, 31, 23, 59, 0),
                          FromParts(2008, 2, 29, 12, 0, 0), FromParts(2009, 7, 4, 0, 1, 0)};
  for (const Locale& l : {UsEnglish(), testing::TwentyFourHourLocale()}) {
    ScopedLocale pin(l);
    for (Date d : samples) {
      // The samples have zero seconds because the short time form drops them. The general form
      // keeps the seconds and leaves out a midnight time.
      std::string text = FormatDate(d, DateForm::kShortDate) + " " + FormatDate(d, DateForm::kShortTime);
      SCOPED_TRACE(text);
      EXPECT_DOUBLE_EQ(ParseDateTime(text), d);
      EXPECT_DOUBLE_EQ(ParseDateTime(FormatDate(d, DateForm::kGeneralDate)), d);
    }
  }
}

TEST(DateParseTest, TheErrorNamesTheTextAndTheForm) {
  ScopedLocale pin(UsEnglish());
  try {
    ParseDateTime("tomorrow");
    FAIL();
  } catch (const ParseError& e) {
    // The message quotes the text and joins the locale's short date and short time patterns.
    EXPECT_STREQ(e.what(), "\"tomorrow\" is not a date or time in the form M/d/yyyy h:mm tt");
  }
}

}  // namespace
}  // namespace platform::locale
