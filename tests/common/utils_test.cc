/*
 * Tests the date and number helpers: leadingInteger, yyyymmdd day numbers with their next,
 * previous, validity and difference, and the time offset that shifts day numbers while the clock
 * runs on. It also covers deletion of old dated files and openNextDatedFile stepping a cursor
 * toward today. Day tests set the clock by hand in microseconds and put it back afterwards.
 */
#include "common/utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/clock.h"
#include "tests/common/test_folder.h"

namespace {

namespace clock = platform::win::clock;
using testing_support::writeFile;

// Local time of a day number and time of day, as the platform clock counts.
int64_t localTime(int day, int hour, int minute = 0, int second = 0) {
  // The day number is split by division: day / 10000 is the year, day / 100 % 100 the month and
  // day % 100 the day of the month. tm_isdst -1 lets mktime decide daylight saving.
  std::tm f{};
  f.tm_year = day / 10000 - 1900;
  f.tm_mon = day / 100 % 100 - 1;
  f.tm_mday = day % 100;
  f.tm_hour = hour;
  f.tm_min = minute;
  f.tm_sec = second;
  f.tm_isdst = -1;
  return std::mktime(&f);
}

TEST(LeadingIntegerTest, ReadsTheLeadingDigitsAndSaturates) {
  struct Case {
    const char* text;
    int64_t value;
  };
  // Leading blanks and tabs are skipped, and one sign may stand directly before the digits. Values
  // past the 64-bit range saturate at INT64_MAX or INT64_MIN instead of wrapping.
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"  \t42x", 42},
      {"-17", -17},
      {"+8", 8},
      {"- 8", 0},
      {"999999999999999999", 999999999999999999},    // 18 digits
      {"9223372036854775807", INT64_MAX},             // 19 digits, the largest
      {"9223372036854775808", INT64_MAX},             // one more saturates
      {"-9223372036854775808", INT64_MIN},
      {"-99999999999999999999", INT64_MIN},
      {"000000000000000000000012", 12},               // leading zeros are digits too
  };
  for (const Case& c : cases) EXPECT_EQ(leadingInteger(c.text), c.value) << '"' << c.text << '"';
}

class DayTest : public ::testing::Test {
 protected:
  ~DayTest() override {
    // Resets the offset and the real clock so a manual clock cannot leak into later tests.
    clockOffset = 0;
    clock::UseReal();
  }
};

TEST_F(DayTest, NextAndPreviousDay) {
  // The pairs cross month and year ends and February in leap, common and century years; a century
  // year is a leap year only when divisible by 400.
  const std::pair<int, int> days[] = {{20081231, 20090101}, {20080228, 20080229}, {20070228, 20070301},
                                      {20000228, 20000229}, {21000228, 21000301}, {20080430, 20080501},
                                      {20080229, 20080301}, {20081130, 20081201}};
  for (const auto& [day, next] : days) {
    SCOPED_TRACE(day);
    EXPECT_EQ(nextDate(day), next);
    EXPECT_EQ(previousDate(next), day);
  }
}

TEST_F(DayTest, ValidDays) {
  for (int day : {19000101, 22001231, 20080229, 20000229}) EXPECT_TRUE(isValidDate(day)) << day;
  // Rejected: years outside the accepted span, February 29 in a common year, the 31st of a 30-day
  // month, month 13, day 0, and 0 itself.
  for (int day : {18991231, 22010101, 20070229, 20080431, 21000229, 20081301, 20080100, 0}) {
    EXPECT_FALSE(isValidDate(day)) << day;
  }
}

TEST_F(DayTest, DaysBetweenCountsCalendarDays) {
  // The result is the first day minus the second, with a leap year counting 366.
  EXPECT_EQ(daysBetween(20080310, 20080301), 9);
  EXPECT_EQ(daysBetween(20081101, 20081025), 7);
  EXPECT_EQ(daysBetween(20080301, 20080301), 0);
  EXPECT_EQ(daysBetween(20090101, 20080101), 366);
  EXPECT_EQ(intToString(-12), "-12");
}

TEST_F(DayTest, TimeOffsetMovesDayNumbersButNotTheClock) {
  // UseManual takes microseconds, hence the factor 1000000.
  clock::UseManual(localTime(20240105, 9) * 1000000);
  EXPECT_EQ(dateOf(clock::Time()), 20240105);
  EXPECT_EQ(secondsSinceMidnight(clock::Time()), 9 * 3600);
  ASSERT_TRUE(setTimeOffset("2006-06-30 15:45:21"));
  clock::Advance(10 * 1000000);
  // The offset moves the date reading while clock::Time runs on from its manual value. The
  // offset's time of day is 15*3600 + 45*60 + 21 = 56721, and the 10 seconds advanced give 56731.
  EXPECT_EQ(dateString(clock::Time()), "20060630");
  // Both moments lie in the same daylight-saving state only in zones
  // without it; the day stays right either way.
  EXPECT_NEAR(secondsSinceMidnight(clock::Time()), 56731, 3600);
  // A date without a time of day is refused.
  EXPECT_FALSE(setTimeOffset("2006-06-30"));
}

TEST_F(DayTest, CleanupDeletesOnlyOldNamesOfTheExactForm) {
  const char* kept[] = {"tracker_slots20080102.out", "tracker_slots2008010.out", "tracker_slots20080101.out.bak",
                        "tracker_slots20081301.out", "Tracker_slots20080101.out", "tracker_slots(done)20080101.out"};
  for (const char* name : kept) writeFile(name, "x");
  writeFile("tracker_slots20080101.out", "x");
  std::filesystem::create_directory("tracker_slots20070101.out");
  // Only files with the exact prefix, a valid eight-digit day and .out, older than 10 days, are
  // deleted. The file 11 days back goes, while the one exactly 10 days back stays, as do the
  // directory, the wrongly cased, suffixed or malformed names.
  cleanupOldFiles(20080112, 10, "tracker_slots");
  EXPECT_FALSE(std::filesystem::exists("tracker_slots20080101.out"));
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::exists("tracker_slots20070101.out"));
}

TEST_F(DayTest, NextDatedFileCatchesUpDayByDay) {
  clock::UseManual(localTime(20240110, 12) * 1000000);
  writeFile("follow20240108.out", "x");
  std::ifstream stream;
  std::string name;
  int cursor = 20240107;
  // The clock stands at noon three days after the cursor. The first call steps one day onto the
  // existing file and opens it.
  EXPECT_TRUE(openNextDatedFile(stream, cursor, "follow", name));
  EXPECT_TRUE(stream.is_open());
  EXPECT_EQ(cursor, 20240108);
  EXPECT_EQ(name, "follow20240108.out");

  // With the next day's file missing, the cursor steps only one day and the stream is closed, yet
  // the name already points at today's file.
  EXPECT_TRUE(openNextDatedFile(stream, cursor, "follow", name));  // yesterday and today missing
  EXPECT_FALSE(stream.is_open());
  EXPECT_EQ(cursor, 20240109);
  EXPECT_EQ(name, "follow20240110.out");

  writeFile("follow20240110.out", "x");
  EXPECT_TRUE(openNextDatedFile(stream, cursor, "follow", name));
  EXPECT_TRUE(stream.is_open());
  EXPECT_EQ(cursor, 20240110);
  // Once the cursor reaches today, there is nothing left to step to.
  EXPECT_FALSE(openNextDatedFile(stream, cursor, "follow", name));

  cursor = 20240111;  // the clock went back
  // A cursor past today is brought back to today.
  EXPECT_TRUE(openNextDatedFile(stream, cursor, "follow", name));
  EXPECT_EQ(cursor, 20240110);
}

}  // namespace
