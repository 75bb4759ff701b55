#include "addin/worklog/day_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::locale::ClockChange;

struct MomentCase {
  const char* name;
  std::optional<ClockChange> change;
  std::vector<int32_t> ends;     // of the lines, in file order
  std::vector<int32_t> moments;  // expected
};

TEST(DayClockTest, LinesOfTheHourShownTwiceComeAfterItsFirstPass) {
  const ClockChange back{39600, -3600};  // 11:00 back to 10:00
  const MomentCase cases[] = {
      {"no change", std::nullopt, {32700, 33000, 33000, 86400}, {32700, 33000, 33000, 86400}},
      {"both passes", back, {36300, 39600, 36300, 36600, 39600, 39900}, {36300, 39600, 39900, 40200, 43200, 43500}},
      {"first pass only from its middle", back, {32400, 39600, 39600, 36300}, {32400, 39600, 39600, 39900}},
      // Asleep through the first pass: the second reads as the first, the
      // lines keep their order.
      {"second pass only", back, {34200, 36300, 39600, 39900}, {34200, 36300, 39600, 43500}},
      {"past the change at once", back, {30000, 43200}, {30000, 46800}},
      // Before the hour shown twice, a line going back is no change of the
      // hour but the clock set back: it follows the lines before it.
      {"going back before the hour", back, {30000, 29700, 36300}, {30000, 30300, 36900}},
      // The clock set back by the user, once or twice (lines of 300
      // seconds): each stretch starts where the lines before it ended, and
      // a line of the same end as the last stays with it.
      {"clock set back", std::nullopt, {32700, 33000, 32700, 33000, 33300}, {32700, 33000, 33300, 33600, 33900}},
      {"set back twice", std::nullopt, {33000, 32700, 33000, 32400, 32400}, {33000, 33300, 33600, 33900, 33900}},
      {"same end again", std::nullopt, {33000, 33000, 33300}, {33000, 33000, 33300}},
      {"set back after the hour shown twice", back, {39600, 36300, 36000}, {39600, 39900, 40200}},
      // An hour that does not exist leaves the times in order.
      {"clock forward", ClockChange{7200, 3600}, {6900, 7200, 11100}, {6900, 7200, 11100}},
  };
  for (const MomentCase& c : cases) {
    SCOPED_TRACE(c.name);
    DayClock clock(c.change);
    std::vector<int32_t> moments;
    for (int32_t end : c.ends) moments.push_back(clock.Moment(end - 300, end));
    EXPECT_EQ(moments, c.moments);
  }
}

// Whatever granule the tracker wrote them in, or the setting says when they
// are read: the stretch's first line begins where the lines before it
// ended, and the lines after it keep their distances.
TEST(DayClockTest, AStretchAfterASetBackIsMovedOnByItsFirstLinesLength) {
  const struct {
    const char* name;
    std::vector<LineTimes> lines;
    std::vector<int32_t> moments;
  } cases[] = {
      {"granules of six minutes", {{32040, 32400}, {32400, 32760}, {32040, 32400}, {32400, 32760}},
       {32400, 32760, 33120, 33480}},
      {"a first line begun within its granule", {{32400, 32700}, {32700, 33000}, {32580, 32700}, {32700, 33000}},
       {32700, 33000, 33120, 33420}},
      {"a first line of no length", {{32400, 33000}, {32700, 32700}, {32700, 33000}}, {33000, 33001, 33301}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DayClock clock;
    std::vector<int32_t> moments;
    for (const LineTimes& line : c.lines) moments.push_back(clock.Moment(line.start, line.end));
    EXPECT_EQ(moments, c.moments);
  }
}

TEST(DayClockTest, ATimeReadOnItsOwnIsInTheFirstPassOfTheHourShownTwice) {
  const DayClock clock(ClockChange{39600, -3600});
  EXPECT_EQ(clock.MomentOf(36300), 36300);
  EXPECT_EQ(clock.MomentOf(39600), 39600);
  EXPECT_EQ(clock.MomentOf(43200), 46800);
  EXPECT_EQ(DayClock().MomentOf(43200), 43200);
}

// A mark kept as a time of the day: the hour shown twice runs from just
// after 10:00 to 11:00 itself, the end of its first pass; its marks are
// placed by the first pass's last end.
TEST(DayClockTest, AMarkKeptAsATimeOfDayIsPlacedByTheFirstPassLastEnd) {
  const DayClock back(ClockChange{39600, -3600});
  const struct {
    const char* name;
    int32_t mark;
    int32_t first_pass_end;
    int32_t moment;
  } cases[] = {
      {"before the hour", 36000, -1, 36000},
      {"within the first pass", 36300, 36600, 36300},
      {"at the first pass's last end", 36600, 36600, 36600},
      {"beyond the first pass", 36900, 36600, 40500},
      {"the first pass's end at 11:00", 39600, 39600, 39600},
      {"11:00 reached in the second pass only", 39600, 36600, 43200},
      {"after the hour", 39900, 39600, 43500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(back.MomentOfTimeOfDay(c.mark, c.first_pass_end), c.moment);
  }
  EXPECT_EQ(DayClock().MomentOfTimeOfDay(39900, -1), 39900);
  EXPECT_EQ(DayClock(ClockChange{7200, 3600}).MomentOfTimeOfDay(11100, -1), 11100);
}

}  // namespace
