#include "common/midnight_depth.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/test_folder.h"

namespace {

// A slot line as the tracker writes it.
std::string slotLine(int start, int end, const char* app) {
  return "|StartTime:" + std::to_string(start) + "|EndTime:" + std::to_string(end) + "|AppName:" + app + "|\n";
}

// Seconds [from, to) sampled one a line, as the tracker writes them.
std::string sampled(int from, int to, const char* app) {
  std::string text;
  for (int t = from; t < to; ++t) text += slotLine(t, t + 1, app);
  return text;
}

struct DepthCase {
  const char* name;
  std::string nextDay;
  std::optional<int64_t> depth;
};

// The next day's slot file as the tracker leaves it after each way the
// clock can pass midnight: the depth is how far it had gone past midnight
// before it went back, whatever follows the clock's return.
TEST(MidnightDepthTest, ReadsHowFarTheClockHadGonePastMidnight) {
  const std::vector<DepthCase> cases = {
      {"an empty file", "", std::nullopt},
      {"no line a slot", "garbage\n|AppName:Word|\n", std::nullopt},
      {"midnight passed once, the application changed on it",
       slotLine(0, 0, "Word") + sampled(0, 300, "Excel"), 300},
      {"midnight passed once, the tracker started after it", sampled(60, 200, "Excel"), 200},
      {"set back on midnight itself, midnight again",
       slotLine(0, 0, "Word") + slotLine(0, 0, "Notepad") + sampled(0, 600, "Excel"), 0},
      {"set back on midnight itself, still back", slotLine(0, 0, "Word"), 0},
      {"set back from 00:05:20, midnight again",
       slotLine(0, 0, "Word") + sampled(0, 320, "Word") + slotLine(0, 0, "Notepad") + sampled(0, 90, "Notepad"),
       320},
      {"set back from 00:05:20, still back", slotLine(0, 0, "Word") + sampled(0, 320, "Word"), 320},
      {"set back from 00:02 after the application changed on midnight, midnight again",
       slotLine(0, 0, "Word") + sampled(0, 120, "Excel") + slotLine(0, 0, "Notepad") + sampled(0, 120, "Notepad"),
       120},
      {"the tracker started after midnight again",
       sampled(0, 120, "Excel") + sampled(30, 90, "Notepad"), 120},
      {"a line cut short and one out of the day pass",
       sampled(0, 10, "Excel") + "|StartTime:5|End\n" + slotLine(90000, 90001, "Word") + sampled(10, 20, "Excel"),
       20},
      {"a last line without its end is not read yet", sampled(0, 10, "Excel") + "|StartTime:0|EndTime:0|", 10},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.nextDay);
    EXPECT_EQ(depthPastMidnight(in), c.depth);
  }
}

// Without the next day's file the depth is not known.
TEST(MidnightDepthTest, AbsentFileTellsNothing) {
  EXPECT_EQ(depthPastMidnightOf("tracker_slots20240399.out"), std::nullopt);
  const std::string name = "tracker_slots20240312.out";
  testing_support::writeFile(name, slotLine(0, 0, "Word") + sampled(0, 45, "Word"));
  EXPECT_EQ(depthPastMidnightOf(name), 45);
}

struct UnseenCase {
  const char* name;
  std::string nextDay;
  bool clockStillBack;
  std::optional<int64_t> depth;
};

// Where no tracker ran over midnight, the next day's file tells that the
// clock went back across it only by a slot at midnight again after its
// first stay, or while the clock is still back; a next day begun at 0, or
// only begun, tells nothing of a set-back in the day before.
TEST(MidnightDepthTest, ReadsAMidnightNoTrackerRanOver) {
  const std::vector<UnseenCase> cases = {
      {"started after midnight, set back from 00:02, midnight again",
       sampled(60, 120, "Excel") + slotLine(0, 0, "Notepad") + sampled(0, 240, "Notepad"), false, 120},
      {"started after midnight, set back from 00:02, still back", sampled(60, 120, "Excel"), true, 120},
      {"started after midnight, set back, the tracker ended before midnight came again",
       sampled(60, 120, "Excel") + sampled(28800, 28900, "Word"), false, std::nullopt},
      {"started in the morning, the clock corrected later",
       sampled(28800, 28900, "Word") + sampled(28890, 29000, "Word"), false, std::nullopt},
      {"started in the morning, nothing went back", sampled(28800, 28900, "Word"), false, std::nullopt},
      {"a tracker ran over midnight, set back from 00:02, midnight again",
       slotLine(0, 0, "Word") + sampled(0, 120, "Excel") + slotLine(0, 0, "Notepad") + sampled(0, 60, "Notepad"),
       false, std::nullopt},
      {"a tracker ran over midnight, still back", slotLine(0, 0, "Word") + sampled(0, 120, "Excel"), true,
       std::nullopt},
      {"an empty file, the clock back", "", true, std::nullopt},
  };
  for (const UnseenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.nextDay);
    EXPECT_EQ(depthPastUnseenMidnight(in, c.clockStillBack), c.depth);
  }
  EXPECT_EQ(depthPastUnseenMidnightOf("tracker_slots20240399.out", true), std::nullopt);
}

struct LatestCase {
  const char* name;
  std::string slots;
  std::optional<int64_t> latest;
};

// How far the clock went into a day reads every slot of its file, also
// those after the clock came back to midnight.
TEST(MidnightDepthTest, ReadsTheLatestEndOfADay) {
  const std::vector<LatestCase> cases = {
      {"an empty file", "", std::nullopt},
      {"no line a slot", "garbage\n|AppName:Word|\n", std::nullopt},
      {"midnight passed once", slotLine(0, 0, "Word") + sampled(0, 40, "Word"), 40},
      {"set back from 00:00:40, midnight again to 00:01:30",
       slotLine(0, 0, "Word") + sampled(0, 40, "Word") + sampled(0, 90, "Notepad"), 90},
      {"set back from 00:06 to 00:02 within the day", sampled(0, 360, "Word") + sampled(120, 200, "Notepad"), 360},
      {"a line out of the day passes", sampled(0, 10, "Excel") + slotLine(90000, 90001, "Word"), 10},
  };
  const std::string name = "tracker_slots20240313.out";
  for (const LatestCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::writeFile(name, c.slots);
    EXPECT_EQ(latestEndOf(name), c.latest);
  }
  EXPECT_EQ(latestEndOf("tracker_slots20240399.out"), std::nullopt);
}

}  // namespace
