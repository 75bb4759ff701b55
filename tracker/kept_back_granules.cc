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

// Whether all the slots of a later day lie in its first granule: the clock
// was set back from it before that granule's end, and comes back to the
// day at midnight, a step back of less than a granule from the latest
// second it reached there, however far back it went from that day. The
// seconds sampled then fold into that granule as a correction's do, so its
// period still runs: the day is written when the clock is there again, or
// at a start after that; its file stays as the copy that saw the set-back
// left it. A day the clock left later than its first granule steps back on
// its return, and is written whole.
bool firstGranuleStillRuns(int day) {
  const std::optional<int64_t> latest = latestEndOf(slotFile(day));
  return latest && *latest < granularizerSettings.granuleSize;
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
