// Marks kept as times of the day, as the bookkeeping held them before they
// were moments, read as moments. They differ only on a day the clock goes
// back: a mark after the hour shown twice lies an hour later, and one
// within it is placed by the day's own lines (DayClock::MomentOfTimeOfDay),
// so that nothing the store holds is booked again and nothing it lacks is
// passed over.
#include <optional>
#include <string>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "platform/locale/clock_change.h"
#include "platform/locale/date_format.h"

std::optional<ImportMarks> TallyvaneDataHandler::MomentsOfOldMarks(GuardedSteps& steps, const ImportMarks& marks) {
  ImportMarks moments;
  for (const ImportMarks::Entry& entry : marks.entries()) {
    const Date day = platform::locale::FromParts(entry.day / 10000, entry.day / 100 % 100, entry.day % 100);
    const DayClock clock(platform::locale::ClockChangeOn(day));
    int32_t first_pass_end = -1;
    // A day without a file is no longer read: its mark is only kept.
    if (clock.ShownTwice(entry.mark) && GranuleFileExists(day)) {
      const std::optional<std::vector<std::string>> lines = DayLines(steps, GranuleFile(day), "read a day to place its mark");
      if (!lines) {
        steps.Trace("the mark of " + std::to_string(entry.day) + " cannot be placed: import skipped");
        return std::nullopt;
      }
      first_pass_end = FirstPassEnd(*lines, day);
    }
    moments.Set(entry.day, clock.MomentOfTimeOfDay(entry.mark, first_pass_end));
  }
  if (moments.Text() != marks.Text()) steps.Trace("marks kept as times of the day, as moments: " + moments.Text());
  return moments;
}
