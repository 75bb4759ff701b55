/*
 * Tests RecursOn, which answers whether a recurrence pattern given as RecurrenceFacts falls on a
 * day. One table pairs the patterns with days and the expected answer. Each case carries a name
 * that is printed when it fails. Pattern fills the facts, and its default end date leaves every
 * series open over the days tested.
 */
#include "addin/reports/recurrence_match.h"

#include <gtest/gtest.h>

namespace {

using platform::locale::FromParts;

RecurrenceFacts Pattern(int type, int interval, int mask, int day_of_month, int month, int instance,
                        platform::locale::Date start, platform::locale::Date end = FromParts(4500, 8, 31)) {
  RecurrenceFacts p;
  p.type = type;
  p.interval = interval;
  p.day_of_week_mask = mask;
  p.day_of_month = day_of_month;
  p.month_of_year = month;
  p.instance = instance;
  p.pattern_start = start;
  p.pattern_end = end;
  return p;
}

// Weekday bits for the mask: Monday 2, Tuesday 4, Wednesday 8, Friday 32.
constexpr int kMonday = 2, kTuesday = 4, kWednesday = 8, kFriday = 32;

TEST(RecurrenceMatch, PatternsOfTheCalendar) {
  // Monday 5 January 2009 starts the weekly series.
  const RecurrenceFacts every_second_week = Pattern(1, 2, kMonday | kWednesday, 0, 0, 0, FromParts(2009, 1, 5, 9, 0, 0));
  // The type numbers used here follow the case names: 0 daily, 1 weekly, 2 day of month, 3 Nth
  // weekday of month, 5 day of year, 6 Nth weekday of year, and 4 unknown. For day 31, 31 March
  // recurs while 30 April does not: a month without the day is skipped rather than moved to its
  // last day.
  const RecurrenceFacts day_31 = Pattern(2, 1, 0, 31, 0, 0, FromParts(2009, 1, 31));
  // Instance 5 means the last weekday of the month. The Fridays of January 2009 are the 2nd, 9th,
  // 16th, 23rd and 30th, so only the 30th recurs.
  const RecurrenceFacts last_friday = Pattern(3, 1, kFriday, 0, 0, 5, FromParts(2009, 1, 1));
  const RecurrenceFacts second_tuesday = Pattern(3, 1, kTuesday, 0, 0, 2, FromParts(2009, 1, 1));
  // In a year without 29 February nothing recurs, not even 1 March.
  const RecurrenceFacts leap_day = Pattern(5, 1, 0, 29, 2, 0, FromParts(2008, 2, 29));
  // This is the first Monday of January every second year. 5 January 2009 and 3 January 2011
  // recur, while 4 January 2010 is a first Monday in an off year.
  const RecurrenceFacts year_nth_2 = Pattern(6, 2, kMonday, 0, 1, 1, FromParts(2009, 1, 5));
  // With interval 0 the pattern never recurs, not even on its own start day.
  const RecurrenceFacts year_nth_0 = Pattern(6, 0, kMonday, 0, 1, 1, FromParts(2009, 1, 5));
  const RecurrenceFacts ended_yesterday = Pattern(0, 1, 0, 0, 0, 0, FromParts(2009, 1, 1), FromParts(2009, 1, 4));
  // A start at 09:00 still counts for the day itself, since the day is taken as a whole.
  const RecurrenceFacts starts_today = Pattern(0, 1, 0, 0, 0, 0, FromParts(2009, 1, 5, 9, 0, 0));
  // Counting from 1 January in steps of 3 gives the 1st, 4th and 7th, so 7 January recurs and 8
  // January does not.
  const RecurrenceFacts every_third_day = Pattern(0, 3, 0, 0, 0, 0, FromParts(2009, 1, 1));
  // Type 4 recurs on no day, even with all seven mask bits and a day and month set.
  const RecurrenceFacts bad_type = Pattern(4, 1, 127, 5, 1, 1, FromParts(2009, 1, 1));
  // With a step of +2, 3 January would recur. The negative interval makes it not recur.
  const RecurrenceFacts negative_interval = Pattern(0, -2, 0, 0, 0, 0, FromParts(2009, 1, 1));
  const struct {
    const char* name;
    // Each case holds a reference to a pattern declared above in the same scope, and those
    // patterns outlive the table.
    const RecurrenceFacts& pattern;
    platform::locale::Date day;
    bool recurs;
  } cases[] = {
      {"2nd week: first Monday", every_second_week, FromParts(2009, 1, 5), true},
      {"2nd week: first Wednesday", every_second_week, FromParts(2009, 1, 7), true},
      {"2nd week: next week's Monday", every_second_week, FromParts(2009, 1, 12), false},
      {"2nd week: Monday two weeks on", every_second_week, FromParts(2009, 1, 19), true},
      {"2nd week: a Tuesday", every_second_week, FromParts(2009, 1, 20), false},
      {"day 31 in January", day_31, FromParts(2009, 3, 31), true},
      {"day 31 has no April", day_31, FromParts(2009, 4, 30), false},
      {"last Friday of January", last_friday, FromParts(2009, 1, 30), true},
      {"a Friday not the last", last_friday, FromParts(2009, 1, 23), false},
      {"second Tuesday", second_tuesday, FromParts(2009, 1, 13), true},
      {"first Tuesday", second_tuesday, FromParts(2009, 1, 6), false},
      {"29 February 2012", leap_day, FromParts(2012, 2, 29), true},
      {"1 March 2009", leap_day, FromParts(2009, 3, 1), false},
      {"year-Nth in the first year", year_nth_2, FromParts(2009, 1, 5), true},
      {"year-Nth a year on", year_nth_2, FromParts(2010, 1, 4), false},
      {"year-Nth two years on", year_nth_2, FromParts(2011, 1, 3), true},
      {"year-Nth with interval 0", year_nth_0, FromParts(2009, 1, 5), false},
      {"ended yesterday", ended_yesterday, FromParts(2009, 1, 5), false},
      {"starts today", starts_today, FromParts(2009, 1, 5), true},
      {"every third day on", every_third_day, FromParts(2009, 1, 7), true},
      {"every third day off", every_third_day, FromParts(2009, 1, 8), false},
      {"unknown type", bad_type, FromParts(2009, 1, 5), false},
      {"negative interval", negative_interval, FromParts(2009, 1, 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(RecursOn(c.pattern, c.day), c.recurs) << c.name;
}

}  // namespace
