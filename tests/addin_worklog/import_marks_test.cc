#include "addin/worklog/import_marks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace {

constexpr int32_t kLastDay = 20241028;

// A zone whose summer time ends on 27 October 2024, for the test's scope.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* before = ::getenv("TZ")) before_ = before;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (before_) {
      ::setenv("TZ", before_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> before_;
};

}  // namespace

TEST(ImportMarksTest, ReadsEveryWellFormedText) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"", ""},
      {"20061213_36300", "20061213_36300"},
      {"20061213_36300|20061214_01800", "20061213_36300|20061214_01800"},
      {"|20061212_64800|20061213_36300", "20061212_64800|20061213_36300"},
      {"20061213_00005|20061213_00009", "20061213_00005"},  // a day's first entry counts
      {"20061213m00005|20061213_00009", "20061213m00005"},
      {"20240311_86400|20240312_00000", "20240311_86400|20240312_00000"},  // midnight at either end
      {"20241027_90000", "20241027_90000"},  // the end of a day the clock went back
      {"20241027_99999", "20241027_99999"},  // beyond it, lines after a clock set back
      {"20241027m39900|20241028_00300", "20241027m39900|20241028_00300"},  // the form as it was read
      {"20240229_00100", "20240229_00100"},  // a leap day
      // a mark moved on past lines written after the clock was set back,
      // followed by what the clock read at it
      {"20240311_50040|20240311t49680", "20240311_50040|20240311t49680"},
      {"|20240310_00100|20240311_50040|20240311t49680|20240312_00200",
       "20240310_00100|20240311_50040|20240311t49680|20240312_00200"},
      {"20241027m99999|20241027t89000", "20241027m99999|20241027t89000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto marks = ImportMarks::Parse(c.text, kLastDay);
    ASSERT_TRUE(marks.has_value());
    EXPECT_EQ(marks->Text(), c.written);
  }
  EXPECT_EQ(ImportMarks::Parse("|20061212_64800|20061213_36300", kLastDay)->Find(20061212), 64800);
  EXPECT_EQ(ImportMarks::Parse("20241027m39900", kLastDay)->Find(20241027), 39900);
  const ImportMarks marks = *ImportMarks::Parse("20240311_50040|20240311t49680|20240312_00200", kLastDay);
  EXPECT_EQ(marks.Find(20240311), 50040);
  EXPECT_EQ(marks.FindEntry(20240311)->clock, 49680);
  EXPECT_FALSE(marks.FindEntry(20240312)->clock.has_value());
}

TEST(ImportMarksTest, RefusesAnythingElse) {
  for (const char* text : {"|", "20061213_3630", "20061213-36300", "2006121_363000", "20061213_36300|",
                           "20061213_36300||20061214_01800", "20061213_9999x", "20061213_100000", "garbage",
                           "20061213_36300\n", "\x01\x02", "20061213M36300",
                           // days that are none, or lie after the day after today
                           "99999999_00000", "20241399_00000", "20241300_00000", "20240230_00000", "20230229_00000",
                           "20241032_00000", "00000101_00000", "20241029_00000", "20061213_36300|20251027_00100",
                           // a clock reading alone, before its day's entry, after another day's, twice, or
                           // after a day's second entry (which counts for nothing)
                           "20240311t49680", "20240311t49680|20240311_50040", "20240310_00100|20240311t49680",
                           "20240311_50040|20240311t49680|20240311t49680",
                           "20240311_50040|20240311_50100|20240311t49680", "20240311_50040|20240311T49680"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ImportMarks::Parse(text, kLastDay).has_value());
  }
}

TEST(ImportMarksTest, SetMovesInPlaceAndRemoveDropsTheDay) {
  ImportMarks marks = *ImportMarks::Parse("20240309_00100|20240310_00200", kLastDay);
  marks.Set(20240309, 500);
  marks.Set(20240311, 123456);  // beyond what a mark holds: the most it holds
  EXPECT_EQ(marks.Text(), "20240309_00500|20240310_00200|20240311_99999");
  marks.Remove(20240310);
  EXPECT_EQ(marks.Text(), "20240309_00500|20240311_99999");
  EXPECT_EQ(marks.Find(20240311), 99999);
  EXPECT_FALSE(marks.Find(20240310).has_value());
  marks.Set(20240310, 7);
  EXPECT_EQ(marks.Text(), "20240309_00500|20240311_99999|20240310_00007");
}

// A mark keeps what the clock read at it only where that differs from the
// mark, and loses it when moved without one: every other entry stays in the
// form earlier builds wrote.
TEST(ImportMarksTest, AClockReadingIsKeptWhereItDiffersFromTheMark) {
  ImportMarks marks = *ImportMarks::Parse("20240310_00100", kLastDay);
  marks.Set(20240311, 50040, 49680);
  marks.Set(20240312, 300, 300);
  EXPECT_EQ(marks.Text(), "20240310_00100|20240311_50040|20240311t49680|20240312_00300");
  marks.Set(20240311, 50400);
  EXPECT_EQ(marks.Text(), "20240310_00100|20240311_50400|20240312_00300");
  marks.Set(20240311, 50400, 50040);
  marks.Remove(20240311);
  EXPECT_EQ(marks.Text(), "20240310_00100|20240312_00300");
}

// A mark set on a day the clock goes back is written as a moment, so that
// no reader takes it for a time of the day; the days around it keep the
// form every build reads.
TEST(ImportMarksTest, AMarkOfADayTheClockGoesBackSaysItIsAMoment) {
  ZoneScope zone("Europe/London");
  ImportMarks marks = *ImportMarks::Parse("20241026_36000|20241027_36000|20241028_00300", kLastDay);
  EXPECT_EQ(marks.Text(), "20241026_36000|20241027_36000|20241028_00300");
  for (int32_t day : {20241026, 20241027, 20241028}) marks.Set(day, 39900);
  EXPECT_EQ(marks.Text(), "20241026_39900|20241027m39900|20241028_39900");
}
