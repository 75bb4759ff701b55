/*
 * Checks FormatDate for the named forms and for fixed patterns, and also checks number padding and
 * the locale's names and first weekday. Each case is formatted once under US English and once
 * under the 24-hour test locale, so a result cannot come from the default locale by accident.
 */
#include "platform/locale/date_format.h"

#include <gtest/gtest.h>

#include "tests/platform_locale/test_locales.h"

namespace platform::locale {
namespace {

// Holds one date, one named form, and the text expected under each of the two locales.
struct FormCase {
  Date date;
  DateForm form;
  const char* us;
  const char* twenty_four;
};

TEST(DateFormatTest, NamedFormsFollowTheLocale) {
  const Date morning = FromParts(2009, 1, 5, 9, 5, 7);
  const Date evening = FromParts(2009, 1, 5, 21, 5, 0);
  // In the 12-hour form, hour 0 shows as 12 AM and hour 12 as 12 PM. The 24-hour locale pads the
  // hour to two digits.
  const FormCase cases[] = {
      {morning, DateForm::kLongDate, "Monday, January 05, 2009", "Montag, 5. Januar 2009"},
      {morning, DateForm::kShortDate, "1/5/2009", "05.01.2009"},
      {morning, DateForm::kShortTime, "9:05 AM", "09:05"},
      {evening, DateForm::kShortTime, "9:05 PM", "21:05"},
      {FromParts(2009, 1, 5, 0, 30, 0), DateForm::kShortTime, "12:30 AM", "00:30"},
      {FromParts(2009, 1, 5, 12, 0, 0), DateForm::kShortTime, "12:00 PM", "12:00"},
      {morning, DateForm::kLongTime, "9:05:07 AM", "09:05:07"},
      {morning, DateForm::kGeneralDate, "1/5/2009 9:05:07 AM", "05.01.2009 09:05:07"},
      // The general form leaves out a zero time or a zero date.
      {FromParts(2009, 1, 5), DateForm::kGeneralDate, "1/5/2009", "05.01.2009"},
      {FromParts(1899, 12, 30, 9, 5, 7), DateForm::kGeneralDate, "9:05:07 AM", "09:05:07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.us);
    {
      ScopedLocale pin(UsEnglish());
      EXPECT_EQ(FormatDate(c.date, c.form), c.us);
    }
    ScopedLocale pin(testing::TwentyFourHourLocale());
    EXPECT_EQ(FormatDate(c.date, c.form), c.twenty_four);
  }
}

TEST(DateFormatTest, FixedPatternsUseOnlyTheSeparatorsOfTheLocale) {
  const Date d = FromParts(2009, 1, 5, 9, 5, 0);
  // "mm" just after an hour is read as minutes. "/" becomes the locale's date separator, and
  // "AM/PM" becomes the locale's empty AM text in the 24-hour locale, which leaves "9:05 ". "\\,"
  // is a literal comma, and month names still come from the locale.
  const struct {
    const char* pattern;
    const char* us;
    const char* twenty_four;
  } cases[] = {
      {"yyyymmdd", "20090105", "20090105"},
      {"hh:mm", "09:05", "09:05"},  // minutes after an hour; 24-hour without AM/PM
      {"dd/mmm/yy", "05/Jan/09", "05.Jan.09"},
      {"h:nn AM/PM", "9:05 AM", "9:05 "},
      {"mmmm d\\, yyyy", "January 5, 2009", "Januar 5, 2009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    {
      ScopedLocale pin(UsEnglish());
      EXPECT_EQ(FormatDate(d, c.pattern), c.us);
    }
    ScopedLocale pin(testing::TwentyFourHourLocale());
    EXPECT_EQ(FormatDate(d, c.pattern), c.twenty_four);
  }
  // Compiled patterns are kept; one that does not compile is refused each time.
  for (int again = 0; again < 2; ++again) EXPECT_THROW(FormatDate(d, "yyy"), std::invalid_argument);
}

TEST(DateFormatTest, NumbersPadAndRoundHalfToEven) {
  EXPECT_EQ(FormatNumber(42, "00000"), "00042");
  // 2.5 rounds half to even, giving 2. Digits beyond the pattern's width are kept, and the sign
  // goes before the zero padding.
  EXPECT_EQ(FormatNumber(2.5, "00"), "02");
  EXPECT_EQ(FormatNumber(123456, "00000"), "123456");
  EXPECT_EQ(FormatNumber(-7, "000"), "-007");
  // The grouping pattern "#,##0" is refused.
  EXPECT_THROW(FormatNumber(1, "#,##0"), std::invalid_argument);
}

TEST(DateFormatTest, NamesAndFirstDayComeFromTheLocale) {
  ScopedLocale pin(testing::TwentyFourHourLocale());
  // The boolean picks the abbreviation. Weekday 1 is Sunday.
  EXPECT_EQ(MonthName(3, true), "Mär");
  EXPECT_EQ(WeekdayName(1, false), "Sonntag");
  EXPECT_EQ(FirstDayOfWeek(), 2);
  // The names are rotated to start at the locale's first day, Monday here, so Sunday ends the
  // list.
  auto names = WeekdayNamesFromFirstDay();
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names.front(), "Montag");
  EXPECT_EQ(names.back(), "Sonntag");
  EXPECT_THROW(MonthName(13, true), std::out_of_range);
  EXPECT_EQ(DateSeparator(), ".");
}

}  // namespace
}  // namespace platform::locale
