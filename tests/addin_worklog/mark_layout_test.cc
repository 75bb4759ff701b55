#include "addin/worklog/mark_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Seconds of the day at hh:mm.
constexpr int32_t At(int32_t hours, int32_t minutes) { return hours * 3600 + minutes * 60; }

// Lines of `size` minutes from `from` to `to`, in file order.
void Granules(std::vector<LineTimes>& lines, int32_t from, int32_t to, int32_t size) {
  for (int32_t start = from; start < to; start += size * 60) lines.push_back({start, start + size * 60});
}

// The day of the work log's test: work from 13:00 to 13:40, the clock set
// back to 13:34, work on to 14:12 of the clock.
std::vector<LineTimes> InTwoMinutes() {
  // More than a granule: the tracker writes the granules lived again after
  // the first pass, and the import moves them on past it.
  std::vector<LineTimes> lines;
  Granules(lines, At(13, 0), At(13, 40), 2);
  Granules(lines, At(13, 34), At(14, 12), 2);
  return lines;
}

std::vector<LineTimes> InSixMinutes() {
  // A granule at most: the set-back's seconds fold into the granule in
  // progress, and the day's times go on without going back.
  std::vector<LineTimes> lines;
  Granules(lines, At(13, 0), At(14, 12), 6);
  return lines;
}

std::vector<LineTimes> InTenMinutes() {
  std::vector<LineTimes> lines;
  Granules(lines, At(13, 0), At(14, 10), 10);
  return lines;
}

}  // namespace

// The moments of the two-minute day: the lines after the set-back moved on
// by the six minutes from 13:34 to 13:40, so 13:48 of the clock is 13:54.
// A mark stands where its line still ends; else it is placed by what the
// clock read at it.
TEST(MarkLayoutTest, AMarkIsPlacedByWhatTheClockReadWhereItsLineNoLongerEnds) {
  const struct {
    const char* name;
    std::vector<LineTimes> lines;
    int32_t mark;
    std::optional<int32_t> clock;
    int32_t placed;
  } cases[] = {
      {"before the set-back", InTwoMinutes(), At(13, 40), std::nullopt, At(13, 40)},
      {"after it, where the clock read 13:48", InTwoMinutes(), At(13, 54), At(13, 48), At(13, 54)},
      {"an earlier build's mark after it", InTwoMinutes(), At(13, 54), std::nullopt, At(13, 54)},
      {"a day without a set-back", InSixMinutes(), At(13, 48), std::nullopt, At(13, 48)},
      {"a mark the file no longer reaches", InSixMinutes(), At(15, 0), std::nullopt, At(15, 0)},
      {"no lines", {}, At(13, 54), At(13, 48), At(13, 54)},
      // Imported in two minutes to 13:48 of the clock, after the set-back:
      // in six, whose times no longer go back, 13:48 itself, so that Word's
      // 13:48-13:54 is imported, not passed over.
      {"two minutes, then six", InSixMinutes(), At(13, 54), At(13, 48), At(13, 48)},
      // Only part of the stretch after the set-back imported: the rest of
      // the granule that folded it in is imported from there.
      {"two minutes to 13:36 of the clock, then six", InSixMinutes(), At(13, 42), At(13, 36), At(13, 36)},
      // A mark the clock read as it is, that no line ends at: in the first
      // stretch that reaches it, which past the first pass is the one after
      // the set-back.
      {"past the first pass", InTwoMinutes(), At(13, 50) + 1, std::nullopt, At(13, 56) + 1},
      {"within the first pass", InTwoMinutes(), At(13, 30) + 1, std::nullopt, At(13, 30) + 1},
      {"a layout without a set-back", InTenMinutes(), At(13, 45), At(13, 45) + 1, At(13, 45) + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkInLayout(c.lines, std::nullopt, c.mark, c.clock), c.placed);
  }
}

// The day summer time ends at 11:00 (back to 10:00): Outlook 10:54-11:00 of
// summer time in two-minute granules, the clock set back at 11:00 to 10:55
// of summer time, Notepad from there, on past the change to 10:02. The file
// can be read as summer time ending at 11:00 and the clock set back at 11:00
// of standard time: the Notepad lines of 10:54-11:00 in the hour shown again,
// the line of 10:00-10:02 moved on past them. Imported to 10:02, the mark is
// that line's; read again with that line cut, the mark stays where it was,
// not at what the clock read then in the stretch before, whose readings leap
// from 11:00 of summer time to 10:56 of standard time: the Notepad lines of
// 10:54-11:00 were imported already.
TEST(MarkLayoutTest, AMarkStaysWhereItsLineIsCutOnTheDaySummerTimeEnds) {
  const platform::locale::ClockChange change{At(11, 0), -3600};
  std::vector<LineTimes> whole;
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t end = At(10, 56); end <= At(11, 0); end += 120) whole.push_back({At(10, 54), end});
  }
  std::vector<LineTimes> cut = whole;
  whole.push_back({At(10, 0), At(10, 2)});
  const int32_t mark = At(12, 2);  // moved on past the lines of the hour shown again
  const int32_t clock = At(11, 2);
  const struct {
    const char* name;
    std::vector<LineTimes> lines;
    int32_t placed;
  } cases[] = {
      {"its line whole", whole, mark},
      {"its line cut", cut, mark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkInLayout(c.lines, change, mark, clock), c.placed);
  }
}
