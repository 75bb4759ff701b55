#include "tracker/earlier_day.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/granularize.h"
#include "common/granule.h"
#include "common/settings.h"
#include "common/trace.h"
#include "common/utils.h"
#include "platform/win/clock.h"
#include "platform/win/win32.h"
#include "platform/win/writable_file.h"

TV_VERSION_RECORD(earlier_day_cc)

namespace tracker {
namespace {

std::string contentsOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void completeEarlierDay() {
  TRACE_FUNCTION("[tracker]", "completeEarlierDay");
  int day = dateOf(platform::win::clock::Time());
  for (int back = 0; back < granularizerSettings.cleanupSlotsThreshold; ++back) {
    day = previousDate(day);
    const std::string slots = "tracker_slots" + intToString(day) + ".out";
    if (!std::filesystem::exists(slots)) continue;
    const std::string granules = "tracker_granules" + intToString(day) + ".out";
    if (!std::filesystem::exists(granules)) return;
    const std::string written = platform::win::UnguessableName(granules + ".");
    const char* const argv[] = {"granularize", "-o", written.c_str(), slots.c_str(), nullptr};
    const int result = granularize_main(4, argv, KeyTableChoice::kKeepCurrent);
    // Today's first granule continues nothing of that day.
    previousPrimaries().clear();
    std::string why;
    if (result != 0) {
      TRACE(3, "could not write the granules of " << day << " again, rc=" << result);
    } else if (contentsOf(written) == contentsOf(granules)) {
      TRACE(2, "the granules of " << day << " are complete");
    } else if (platform::win::ReplaceFile(written, granules, &why)) {
      TRACE(2, "completed the granules of " << day);
      return;
    } else {
      TRACE(3, "could not complete the granules of " << day << ": " << why);
    }
    DeleteFile(written.c_str());
    return;
  }
}

}  // namespace tracker
