// Marks kept as times of the day, as the bookkeeping held them before they
// were moments, read as moments (an entry whose form says it holds a moment
// is one already). They differ only on a day the clock goes back: a mark
// after the hour shown twice lies an hour later, and one within it is placed
// by what the work log holds of that hour, or else by the day's own lines
// (DayClock::MomentOfTimeOfDay), so that nothing the store holds is booked
// again and nothing it lacks is passed over.
#include <optional>
#include <string>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "platform/locale/clock_change.h"
#include "platform/locale/date_format.h"

std::optional<ImportMarks> TallyvaneDataHandler::MomentsOfOldMarks(GuardedSteps& steps, const ImportMarks& marks) {
  ImportMarks moments;
  bool converted = false;
  for (const ImportMarks::Entry& entry : marks.entries()) {
    if (entry.moment_form) {
      moments.Set(entry.day, entry.mark, entry.clock);
      continue;
    }
    const Date day = platform::locale::FromParts(entry.day / 10000, entry.day / 100 % 100, entry.day % 100);
    const DayClock clock(platform::locale::ClockChangeOn(day));
    int32_t first_pass_end = -1;
    // A day without a file is no longer read: its mark is only kept.
    if (clock.ShownTwice(entry.mark) && GranuleFileExists(day)) {
      const std::optional<std::vector<std::string>> lines = DayLines(steps, GranuleFile(day), "read a day to place its mark");
      const MarkedPass pass = lines ? PassByItems(*lines, day, entry.mark) : MarkedPass::kUnread;
      if (pass == MarkedPass::kUnread) {
        steps.Trace("the mark of " + std::to_string(entry.day) + " cannot be placed: import skipped");
        return std::nullopt;
      }
      first_pass_end = pass == MarkedPass::kFirst    ? entry.mark
                       : pass == MarkedPass::kSecond ? -1
                                                     : FirstPassEnd(*lines, day);
    }
    const int32_t moment = clock.MomentOfTimeOfDay(entry.mark, first_pass_end);
    converted |= moment != entry.mark;
    moments.Set(entry.day, moment, entry.clock);
  }
  if (converted) steps.Trace("marks kept as times of the day, as moments: " + moments.Text());
  return moments;
}

// The lines that end at the mark in either pass are the ones the import
// that kept it took last: the work log holds the item of that line, ending
// at the mark's time. An older import could take a line of the second pass
// while lines of the first ending later were still to come into its file,
// so the lines alone do not tell.
TallyvaneDataHandler::MarkedPass TallyvaneDataHandler::PassByItems(const std::vector<std::string>& lines, Date day,
                                                                   int32_t mark) {
  const std::optional<std::vector<LoggedItem>> items = ItemsEndingAt(platform::locale::AddSeconds(day, mark));
  if (!items) return MarkedPass::kUnread;
  bool first = false, second = false;
  DayClock clock(platform::locale::ClockChangeOn(day));
  for (const std::optional<SlotFields>& slot : SlotsOf(lines)) {
    const std::optional<LineTimes> times = TimesOf(slot);
    if (!times) continue;
    const int32_t moment = clock.Moment(times->start, times->end);
    if (times->end != mark || slot->Has("Detail")) continue;
    ActivityFields fields;
    ExtractData(*slot, day, fields);
    for (const LoggedItem& logged : *items) {
      if (logged.application != fields.application ||
          (logged.description != fields.description && logged.imported != fields.description)) {
        continue;
      }
      (moment == times->end ? first : second) = true;
    }
  }
  if (first == second) return MarkedPass::kUntold;
  return second ? MarkedPass::kSecond : MarkedPass::kFirst;
}
