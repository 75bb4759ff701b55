#include "tracker/kept_back_granules.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/granularize.h"
#include "common/granule.h"
#include "common/granule_file_draft.h"
#include "common/midnight_depth.h"
#include "common/settings.h"
#include "common/trace.h"
#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(kept_back_granules_cc)

namespace tracker {
namespace {

constexpr int64_t kDayEnd = 86400;

std::string slotFile(int day) { return "tracker_slots" + intToString(day) + ".out"; }
std::string granuleFile(int day) { return "tracker_granules" + intToString(day) + ".out"; }

// Whether a day's files are there to be completed: a granule file's name
// taken by something else (a link whose target is gone among them) is tried
// too, so that its refusal is traced rather than passed over.
bool pending(int day) {
  std::error_code error;
  return std::filesystem::exists(slotFile(day), error) &&
         std::filesystem::exists(std::filesystem::symlink_status(granuleFile(day), error));
}

// Whether a failed completion of the day may hold today's granule file
// back: not when its granule file's name or its slot file's holds something
// other than a file, which no import reads and no retry mends.
bool worthWaitingFor(int day) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(granuleFile(day), error)) &&
         std::filesystem::is_regular_file(std::filesystem::symlink_status(slotFile(day), error));
}

// Writes the granules of a day whose slot file and granule file are there
// anew, and puts them in place of the old ones when they differ. False when
// that failed and is worth trying again.
bool rewriteDay(int day, const TraceFunction& traceFunction_) {
  const std::string slots = slotFile(day);
  const std::string granules = granuleFile(day);
  const std::string written = granuleFileDraftName(granules);
  const char* const argv[] = {"granularize", "-o", written.c_str(), slots.c_str(), nullptr};
  const int result = granularize_main(4, argv, KeyTableChoice::kKeepCurrent);
  // Today's first granule continues nothing of that day.
  forgetPreviousGranules();
  if (result != 0) {
    TRACE(3, "could not write the granules of " << day << " again, rc=" << result);
    DeleteFile(written.c_str());
    return !worthWaitingFor(day);
  }
  std::string why;
  switch (putGranuleFileDraft(written, granules, &why)) {
    case DraftOutcome::kSame:
      TRACE(2, "the granules of " << day << " are complete");
      return true;
    case DraftOutcome::kReplaced:
      TRACE(2, "completed the granules of " << day);
      return true;
    case DraftOutcome::kFailed:
      TRACE(3, "could not complete the granules of " << day << ": " << why);
      break;
  }
  return !worthWaitingFor(day);
}

// Whether the clock, set back across midnight from `day` by no more than a
// granule, is to come back into the day's first granule, which holds all of
// its slots: it folds the seconds to come as the correction they are, so
// the granule's period still runs. The day is written when the clock is
// there again, or at a start after that; its file stays as the copy that
// saw the set-back left it. Set back further, the clock left the granule
// with the step back, and the day is written whole.
bool firstGranuleStillRuns(int day) {
  const int64_t now = platform::win::clock::Time();
  if (day != nextDate(dateOf(now))) return false;
  const int64_t G = granularizerSettings.granuleSize;
  const std::optional<int64_t> latest = latestEndOf(slotFile(day));
  return latest && *latest < G && kDayEnd - secondsSinceMidnight(now) + *latest <= G;
}

}  // namespace

bool completeEarlierDays() {
  TRACE_FUNCTION("[tracker]", "completeEarlierDays");
  bool complete = true;
  // A day whose slots the writer has still to write (its writes failed
  // across midnight), and the days after it, are written by the run, which
  // keeps to that day until its slots are all in.
  const int writerDay = slotWriterDay();
  int day = dateOf(platform::win::clock::Time());
  for (int back = 0; back < granularizerSettings.cleanupSlotsThreshold; ++back) {
    day = previousDate(day);
    if (pending(day) && (writerDay == 0 || day < writerDay) && !rewriteDay(day, traceFunction_)) complete = false;
  }
  return complete;
}

void completeLaterDays() {
  TRACE_FUNCTION("[tracker]", "completeLaterDays");
  int day = dateOf(platform::win::clock::Time());
  for (int ahead = 0; ahead < granularizerSettings.cleanupSlotsThreshold; ++ahead) {
    day = nextDate(day);
    if (pending(day) && !firstGranuleStillRuns(day)) (void)rewriteDay(day, traceFunction_);
  }
}

}  // namespace tracker
