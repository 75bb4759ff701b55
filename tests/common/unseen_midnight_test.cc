// A day whose tracker ended before midnight, the next one started after it,
// and the clock then set back across midnight into the day by less than a
// granule of that day's own slots: written again from its slot file, the
// day books the granule lived again as a running tracker does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/granularize.h"
#include "common/granule.h"
#include "common/settings.h"
#include "common/slot.h"
#include "common/utils.h"
#include "tests/common/test_folder.h"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

constexpr int kGranule = 120;
const char* const kDay = "tracker_slots20240311.out";
const char* const kNextDay = "tracker_slots20240312.out";

// A slot of typing in the application's window.
std::string slotLine(int start, int end, const char* app) {
  return "|StartTime:" + std::to_string(start) + "|EndTime:" + std::to_string(end) + "|AppName:" + app +
         "|KeyEntry:x|WindowText:" + app + "|\n";
}

// (granule start, application) of each line that books a granule.
using Booked = std::vector<std::pair<int, std::string>>;

Booked bookedGranules(const std::string& granules) {
  Booked booked;
  std::istringstream in(granules);
  for (std::string line; std::getline(in, line);) {
    const Slot record(line);
    const auto field = [&record](const char* key) {
      auto it = record.find(key);
      return it == record.end() ? std::string() : it->second;
    };
    if (field("AppName").empty() || field("Detail") == "1") continue;
    booked.emplace_back(leadingInt(field("EndTime")) - kGranule, field("AppName"));
  }
  return booked;
}

struct Night {
  const char* name;
  const char* now;      // the clock when the day is written again
  std::string nextDay;  // the next day's slot file; none when empty
  Booked booked;
};

// Word from 23:56 until its tracker ended at 23:59, the next tracker from
// 00:01 (Excel), the clock set back at 00:02 to 23:58, Notepad to midnight.
// Set back by four minutes, two granules: the granule from 23:58 was lived
// twice, Word's and Notepad's. Without the next day's word that the clock
// came back from it, the set-back is a correction of a minute, folded.
TEST(UnseenMidnightTest, TheDayWrittenAgainBooksTheGranuleLivedAgain) {
  const std::string day = slotLine(86160, 86280, "Word") + slotLine(86280, 86340, "Word") +
                          slotLine(86280, 86399, "Notepad");
  const Booked livedTwice = {{86160, "Word"}, {86280, "Word"}, {86280, "Notepad"}};
  const Booked corrected = {{86160, "Word"}, {86280, "Notepad"}};
  const std::string startedAfterMidnight = slotLine(60, 120, "Excel");
  const std::vector<Night> nights = {
      {"midnight passed again", "2024-03-12 00:05:00",
       startedAfterMidnight + slotLine(0, 0, "Notepad") + slotLine(0, 240, "Notepad"), livedTwice},
      {"the clock still back", "2024-03-11 23:59:50", startedAfterMidnight, livedTwice},
      {"no next day's file", "2024-03-12 08:00:00", "", corrected},
      {"the next day begun in the morning", "2024-03-12 08:05:00", slotLine(28800, 29100, "Excel"), corrected},
      {"a tracker ran over the next midnight", "2024-03-12 00:05:00",
       slotLine(0, 120, "Excel") + slotLine(0, 0, "Notepad") + slotLine(0, 240, "Notepad"), corrected},
  };
  for (const Night& night : nights) {
    SCOPED_TRACE(night.name);
    granularizerSettings = GranularizerSettings();
    forgetPreviousGranules();
    writeFile(kDay, day);
    std::filesystem::remove(kNextDay);
    if (!night.nextDay.empty()) writeFile(kNextDay, night.nextDay);
    const char* const argv[] = {"granularize", "-g", "2", "-D", night.now, "-o", "granules.out", kDay};
    ASSERT_EQ(granularize_main(8, argv), 0);
    clockOffset = 0;
    EXPECT_EQ(bookedGranules(readFile("granules.out")), night.booked);
  }
  granularizerSettings = GranularizerSettings();
}

}  // namespace
