/*
 * Checks the date serial this locale layer uses: whole days counted from 30 December 1899, with
 * the time of day as a fraction. FromParts carries months and days that are out of range, and
 * Split reads a serial back into its parts. The Add, Diff and Weekday helpers are checked on both
 * sides of day zero, where a negative serial still carries a positive time.
 */
#include "platform/locale/automation_date.h"

#include <gtest/gtest.h>

namespace platform::locale {
namespace {

TEST(AutomationDateTest, FromPartsCarriesOver) {
  // Serials count from day 0, which is 1899-12-30. 1 January 2009 is 39814, so 5 January is 39818,
  // and month 13 of 2009 is 1 January 2010, which is 39814 + 365 = 40179.
  const struct {
    int y, m, d;
    double expected;
  } cases[] = {
      {1899, 12, 30, 0},  {1900, 1, 1, 2},          {2009, 1, 5, 39818},
      {2009, 0, 5, 39787},  // month 0: December of the year before
      {2009, 4, 31, 39934},  // 31 April: 1 May
      {2009, 3, 0, 39872},   // day 0: last day of February
      {2008, 2, 29, 39507},  {2009, 13, 1, 40179},  {1899, 12, 29, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(FromParts(c.y, c.m, c.d), c.expected);
  }
  // 31 April carries over to 1 May, so the split month is 5, not 4.
  EXPECT_EQ(Split(FromParts(2009, 4, 31)).month, 5);
}

TEST(AutomationDateTest, SplitReadsTimeAsFractionAlsoBeforeDayZero) {
  // -1.25 is day -1 plus 0.25 of a day, which is 06:00, because the fraction's magnitude is read
  // as the time. 0.999999999 of a day is 86399.9999 seconds; that rounds to 86400 and carries into
  // the next day.
  const struct {
    double date;
    DateParts parts;
  } cases[] = {
      {39818.375, {2009, 1, 5, 9, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0}},  // negative dates keep a positive time
      {39818.999999999, {2009, 1, 6, 0, 0, 0}},  // rounds to the second, carries
      {0.5, {1899, 12, 30, 12, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    DateParts p = Split(c.date);
    EXPECT_EQ(p.year, c.parts.year);
    EXPECT_EQ(p.month, c.parts.month);
    EXPECT_EQ(p.day, c.parts.day);
    EXPECT_EQ(p.hour, c.parts.hour);
    EXPECT_EQ(p.minute, c.parts.minute);
    EXPECT_EQ(p.second, c.parts.second);
  }
  EXPECT_DOUBLE_EQ(FromParts(1899, 12, 29, 6, 0, 0), -1.25);
}

TEST(AutomationDateTest, ArithmeticKeepsTheTimeAcrossDayZero) {
  // Day 0 at 06:00 minus one day is day -1 at 06:00, which is encoded as -1.25 and not -0.75.
  // Adding 1440 minutes undoes it.
  EXPECT_DOUBLE_EQ(AddDays(0.25, -1), -1.25);
  EXPECT_DOUBLE_EQ(AddMinutes(-1.25, 24 * 60), 0.25);
  EXPECT_DOUBLE_EQ(AddMinutes(FromParts(2009, 1, 5, 23, 50, 0), 15), FromParts(2009, 1, 6, 0, 5, 0));
  EXPECT_DOUBLE_EQ(AddSeconds(FromParts(2009, 1, 5), 3600), FromParts(2009, 1, 5, 1, 0, 0));
}

TEST(AutomationDateTest, DifferencesCountBoundaries) {
  // These are two seconds apart but on either side of midnight, so DiffDays, which counts crossed
  // day boundaries, gives 1. The sign follows the order of the arguments.
  Date late_monday = FromParts(2009, 1, 5, 23, 59, 59);
  Date early_tuesday = FromParts(2009, 1, 6, 0, 0, 1);
  EXPECT_EQ(DiffDays(late_monday, early_tuesday), 1);
  EXPECT_EQ(DiffDays(early_tuesday, late_monday), -1);
  EXPECT_EQ(DiffMinutes(FromParts(2009, 1, 5, 9, 0, 59), FromParts(2009, 1, 5, 9, 1, 0)), 1);
  EXPECT_EQ(DiffMinutes(FromParts(2009, 1, 5, 9, 0, 0), FromParts(2009, 1, 5, 9, 0, 59)), 0);
  // Sundays after the start up to the day: Sat 3 Jan -> Sun 4 Jan is one.
  EXPECT_EQ(DiffWeeks(FromParts(2009, 1, 3), FromParts(2009, 1, 4)), 1);
  // From Sunday the 4th to Saturday the 10th no Sunday follows the start, so the result is 0.
  // Reaching Sunday the 11th makes it 1.
  EXPECT_EQ(DiffWeeks(FromParts(2009, 1, 4), FromParts(2009, 1, 10)), 0);
  EXPECT_EQ(DiffWeeks(FromParts(2009, 1, 4), FromParts(2009, 1, 11)), 1);
  EXPECT_EQ(DiffMonths(FromParts(2008, 12, 31), FromParts(2009, 1, 1)), 1);
  EXPECT_EQ(DiffYears(FromParts(2008, 12, 31), FromParts(2009, 1, 1)), 1);
}

TEST(AutomationDateTest, WeekdayStartsOnSunday) {
  EXPECT_EQ(Weekday(FromParts(2009, 1, 4)), 1);  // a Sunday
  EXPECT_EQ(Weekday(FromParts(2009, 1, 5)), 2);
  EXPECT_EQ(Weekday(0), 7);   // day zero was a Saturday
  EXPECT_EQ(Weekday(-1), 6);
  EXPECT_EQ(Weekday(FromParts(2009, 1, 5), 2), 1);  // Monday first
}

TEST(AutomationDateTest, MinutesDropSeconds) {
  EXPECT_EQ(ToMinutes(FromParts(2009, 1, 5, 9, 5, 59)), ToMinutes(FromParts(2009, 1, 5, 9, 5, 0)));
  EXPECT_EQ(FromMinutes(ToMinutes(FromParts(2009, 1, 5, 9, 5, 0))), FromParts(2009, 1, 5, 9, 5, 0));
  // 2008 is a leap year. 1900 is not, because it is divisible by 100 but not by 400.
  EXPECT_EQ(DaysInMonth(2008, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2009, 12), 31);
}

}  // namespace
}  // namespace platform::locale
