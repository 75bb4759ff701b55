/*
 * Checks the readers that turn script words into values: dates, time spans, window references,
 * guard settings, on/off switches, weekday masks and ';'-separated lists. Each reader throws
 * std::invalid_argument on text it refuses. Dates in the fixed year-first form read the same
 * whatever locale is pinned. A date written in the pinned locale's own short format is accepted
 * too.
 */
#include "platform/host/script_values.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/locale/locale.h"

namespace platform::host {
namespace {

using platform::locale::FromParts;

TEST(ScriptValuesTest, DatesReadTheSameInEveryLocale) {
  platform::locale::Locale german = platform::locale::UsEnglish();
  german.short_date = "dd.MM.yyyy";
  german.short_time = "HH:mm";
  // Expected values come from FromParts, so the test compares against the same double the locale
  // code builds for those parts. A date alone means midnight, and blanks around the text are
  // ignored.
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"2009-01-05", FromParts(2009, 1, 5)},
      {"2009-01-05 09:30", FromParts(2009, 1, 5, 9, 30, 0)},
      {"2008-02-29T23:59:59", FromParts(2008, 2, 29, 23, 59, 59)},
      {"  2009-12-31 00:00 ", FromParts(2009, 12, 31)},
  };
  // Each pass pins one locale for its scope. german is US English with day-first dates and 24-hour
  // times.
  for (const auto& locale : {platform::locale::UsEnglish(), german}) {
    platform::locale::ScopedLocale pin(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(ReadDate(c.text), c.expected);
    }
  }
  platform::locale::ScopedLocale pin(german);
  // Under german's dd.MM.yyyy pattern, 05.01.2009 reads as 5 January.
  EXPECT_EQ(ReadDate("05.01.2009 17:45"), FromParts(2009, 1, 5, 17, 45, 0));
}

TEST(ScriptValuesTest, RejectsDatesThatAreNotReal) {
  platform::locale::ScopedLocale pin(platform::locale::UsEnglish());
  // Leap days are checked per year, hours stop at 23 and minutes at 59. The year-first form needs
  // two-digit hours, so 9:30 fails.
  for (const char* text : {"2009-02-29", "2009-13-01", "2009-01-05 24:00", "2009-01-05 09:60", "2009-01-05 9:30",
                           "tomorrow", ""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ReadDate(text), std::invalid_argument);
  }
}

TEST(ScriptValuesTest, Spans) {
  EXPECT_EQ(ReadSpan("90s"), 90);
  EXPECT_EQ(ReadSpan("15m"), 900);
  EXPECT_EQ(ReadSpan("2h"), 7200);
  EXPECT_EQ(ReadSpan("1d"), 86400);
  // A span is a positive whole number followed by s, m, h or d, so 15m is 15 * 60 = 900 seconds. A
  // missing number or unit, zero, a sign, a fraction or an unknown unit fails. An unreadably large
  // number and 40000d are refused too.
  for (const char* text : {"", "m", "0m", "-5m", "5", "5w", "1.5h", "99999999999999999999s", "40000d"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ReadSpan(text), std::invalid_argument);
  }
}

TEST(ScriptValuesTest, WindowsGuardsAndSwitches) {
  // A window reference is kind:index, with a case-insensitive kind and an index counted from 1. A
  // missing index, 0, a non-number or an unknown kind is refused.
  WindowRef ref = ReadWindowRef("inspector:2");
  EXPECT_EQ(ref.kind, WindowKind::kInspector);
  EXPECT_EQ(ref.index, 2);
  EXPECT_EQ(ReadWindowRef("Explorer:1").kind, WindowKind::kExplorer);
  for (const char* text : {"explorer", "explorer:0", "explorer:x", "window:1", ":1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ReadWindowRef(text), std::invalid_argument);
  }

  // off gives no guard, bare refuse means from 1, and refuse:N needs N of at least 1. Any other
  // mode is refused.
  EXPECT_EQ(ReadGuard("off"), std::nullopt);
  EXPECT_EQ(ReadGuard("refuse"), 1);
  EXPECT_EQ(ReadGuard("refuse:3"), 3);
  EXPECT_THROW(ReadGuard("refuse:0"), std::invalid_argument);
  EXPECT_THROW(ReadGuard("prompt"), std::invalid_argument);

  // Switch words are read case-insensitively: On and no are accepted, maybe is not.
  EXPECT_TRUE(ReadSwitch("On"));
  EXPECT_FALSE(ReadSwitch("no"));
  EXPECT_THROW(ReadSwitch("maybe"), std::invalid_argument);
}

TEST(ScriptValuesTest, DayMasksAndLists) {
  // Sunday is bit 1 and the bit doubles day by day, so Mon, Wednesday and Sat give 2 | 8 | 64 =
  // 74. Three-letter names, full names and a plain number are accepted. 128 is refused because it
  // sets a bit beyond the seven days.
  EXPECT_EQ(ReadDayMask("Sun"), 1);
  EXPECT_EQ(ReadDayMask("Mon,wednesday, Sat"), 2 | 8 | 64);
  EXPECT_EQ(ReadDayMask("62"), 62);
  for (const char* text : {"Mo", "Funday", "", ",", "128"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ReadDayMask(text), std::invalid_argument);
  }
  // SplitList cuts at ';', trims each piece and drops the empty ones.
  EXPECT_EQ(SplitList(" a@x.org ; ;b "), (std::vector<std::string>{"a@x.org", "b"}));
}

}  // namespace
}  // namespace platform::host
