// A past day's granule file that comes back after the import retired it:
// the clock went back into that day once a later day had begun (set back by
// hand, or summer time ending at midnight), and the tracker writes the day
// again from its whole slot file. The day's mark went with the retirement;
// the retired copy still holds every line the import took of the day.
#include <optional>
#include <string>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "platform/fso/file_system_object.h"

std::optional<int32_t> TallyvaneDataHandler::RetiredCopyMark(GuardedSteps& steps, const std::vector<std::string>& lines,
                                                             Date day) {
  if (!platform::fso::FileSystemObject().FileExists(RetiredFile(day))) return -1;
  const std::optional<std::vector<std::string>> retired = DayLines(steps, RetiredFile(day), "read the retired copy");
  if (!retired) return std::nullopt;
  // Written again from its slot file, the day begins with the slots its
  // copy began with: in the same granules, or, after the tracking period
  // changed, in others, whose first may start before the copy's first and
  // still holds its first slots. Either way all the copy holds was
  // imported. A file begun afresh (its slots gone) holds only what came
  // after, none of it imported; its first granule, on the same grid, is a
  // later one than the copy's.
  const std::vector<LineTimes> now = WholeLineTimes(lines);
  const std::vector<LineTimes> before = WholeLineTimes(*retired);
  if (now.empty() || before.empty()) return -1;
  const LineTimes& first = now.front();
  const LineTimes& first_before = before.front();
  if (first.end <= first_before.start || first_before.end <= first.start) return -1;
  return LastMoment(SlotsOf(*retired), day);
}
