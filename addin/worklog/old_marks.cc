// Marks kept as times of the day, as the bookkeeping held them before they
// were moments, read as moments (an entry whose form says it holds a moment
// is one already). They differ only on a day the clock goes back: a mark
// after the hour shown twice lies an hour later, and one within it is placed
// by what the work log holds of that hour, or else by the day's own lines
// (DayClock::MomentOfTimeOfDay), so that nothing the store holds is booked
// again and nothing it lacks is passed over.
//
// Earlier builds also kept moments in the plain form, and the bookkeeping
// is shared by every profile on the data folder: a mark after the hour
// shown twice may be a moment as well as a time of the day. The work log's
// items ending at either tell which; else the day's lines do, a mark lying
// where a line ends.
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
    const int32_t as_time = clock.MomentOf(entry.mark);
    const bool shown_twice = clock.ShownTwice(entry.mark);
    int32_t moment = clock.MomentOfTimeOfDay(entry.mark, -1);
    // A day without a file is no longer read: its mark is only kept.
    if ((shown_twice || as_time != entry.mark) && GranuleFileExists(day)) {
      const std::optional<std::vector<std::string>> lines = DayLines(steps, GranuleFile(day), "read a day to place its mark");
      std::optional<int32_t> placed;
      if (lines && shown_twice) {
        const MarkedPass pass = PassByItems(*lines, day, entry.mark);
        if (pass != MarkedPass::kUnread) {
          const int32_t first_pass_end = pass == MarkedPass::kFirst    ? entry.mark
                                         : pass == MarkedPass::kSecond ? -1
                                                                       : FirstPassEnd(*lines, day);
          placed = clock.MomentOfTimeOfDay(entry.mark, first_pass_end);
        }
      } else if (lines) {
        placed = MomentOfPlainMark(*lines, day, entry.mark, as_time);
      }
      if (!placed) {
        steps.Trace("the mark of " + std::to_string(entry.day) + " cannot be placed: import skipped");
        return std::nullopt;
      }
      moment = *placed;
    }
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

// The mark as a moment is `mark` itself; as a time of the day after the
// hour shown twice it is `later`, and the moment `mark` is that time of the
// day an hour earlier (in the hour's second pass or after it). Each reading
// is held when the work log holds the item of a line of the second pass
// ending at its time of the day.
std::optional<int32_t> TallyvaneDataHandler::MomentOfPlainMark(const std::vector<std::string>& lines, Date day,
                                                               int32_t mark, int32_t later) {
  const MarkedPass as_time = PassByItems(lines, day, mark);
  const MarkedPass as_moment = PassByItems(lines, day, mark - (later - mark));
  if (as_time == MarkedPass::kUnread || as_moment == MarkedPass::kUnread) return std::nullopt;
  const bool time_held = as_time == MarkedPass::kSecond, moment_held = as_moment == MarkedPass::kSecond;
  if (time_held != moment_held) return time_held ? later : mark;
  return MomentEndingALine(lines, day, mark, later);
}

// The earlier when both or neither end a line: a granule imported twice
// shows in the work log and can be deleted, one passed over is lost
// without a word.
int32_t TallyvaneDataHandler::MomentEndingALine(const std::vector<std::string>& lines, Date day, int32_t earlier,
                                                int32_t later) {
  DayClock clock(platform::locale::ClockChangeOn(day));
  bool ends_earlier = false, ends_later = false;
  for (const LineTimes& line : WholeLineTimes(lines)) {
    const int32_t moment = clock.Moment(line.start, line.end);
    ends_earlier |= moment == earlier;
    ends_later |= moment == later;
  }
  return ends_later && !ends_earlier ? later : earlier;
}
