/*
 * Tests the clean-up of old tracker files and the work day read from calendar options.
 * CleanUpOldFiles depends on the creation dates of files in the data folder, on the folder's write
 * time and on the environment's clock. GetWorkDay depends on the version the hub reports and on
 * the values under that version's calendar key.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "addin/core/tallyvane_utils.h"
#include "platform/fso/file_times.h"
#include "platform/locale/automation_date.h"
#include "tests/addin_core/fake_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

class UtilsTest : public AddInEnvironment {
 protected:
  UtilsTest() { utils_.Initialize(&hub_.log, &hub_); }
  FakeHub hub_;
  TallyvaneUtils utils_;
};

// Now is 5 January 2009, 14:30; 62 days back is 4 November 2008.
TEST_F(UtilsTest, CleanUpCountsCalendarDaysAndOnlyTrackerFiles) {
  using platform::locale::FromParts;
  struct Case {
    const char* name;
    platform::locale::Date created;
    bool kept;
  } cases[] = {
      {"tracker_slots20081104.out", FromParts(2008, 11, 4, 0, 0, 0), true},
      {"tracker_granules20081104.out", FromParts(2008, 11, 4, 23, 59, 0), true},
      {"tracker_slots20081103.out", FromParts(2008, 11, 3, 23, 59, 59), false},
      {"tracker_granules(done)20080101.out", FromParts(2008, 1, 1, 12, 0, 0), false},
      {"Tracker_slots20080101.out", FromParts(2008, 1, 1, 12, 0, 0), true},  // capital T
      {"WorkLogTrace2.out", FromParts(2008, 1, 1, 12, 0, 0), true},
  };
  for (const Case& c : cases) {
    // Each file is written first, and only then is its creation date set to the case's date.
    WriteFile(DataFile(c.name), "x");
    platform::fso::SetDateCreated(DataFile(c.name), c.created);
  }
  // Expected: a 4 November file stays at any hour, and a 3 November file goes. An old "tracker_"
  // file goes even with "(done)" in its name, while "Tracker_" and other names stay.
  utils_.CleanUpOldFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::filesystem::exists(DataFile(c.name)), c.kept);
  }
}

// Each new item window runs the clean-up, so it lists the folder only when a
// file can have become old: on a new day, or after the folder changed. A
// recorded creation date stands in for a file that aged unseen.
TEST_F(UtilsTest, CleanUpListsTheFolderAgainOnlyOnANewDayOrAfterAChange) {
  using platform::locale::FromParts;
  const std::string old_file = DataFile("tracker_slots20081001.out");
  WriteFile(old_file, "x");
  // The first call lists the folder while the file is new. Backdating it afterwards leaves the
  // folder unchanged on the same day, so the second call must not list again.
  utils_.CleanUpOldFiles();
  platform::fso::SetDateCreated(old_file, FromParts(2008, 10, 1, 9, 0, 0));
  utils_.CleanUpOldFiles();
  EXPECT_TRUE(std::filesystem::exists(old_file)) << "same day, same folder: not listed again";

  const std::filesystem::path folder = std::filesystem::path(old_file).parent_path();
  // Moving the folder's write time an hour later makes the folder count as changed.
  std::filesystem::last_write_time(folder, std::filesystem::last_write_time(folder) + std::chrono::hours(1));
  utils_.CleanUpOldFiles();
  EXPECT_FALSE(std::filesystem::exists(old_file)) << "the folder changed";

  // Rewriting the file makes the next call list the folder while the file is still new. After
  // backdating, only the clock moving to 6 January makes the last call list again.
  WriteFile(old_file, "x");
  utils_.CleanUpOldFiles();
  platform::fso::SetDateCreated(old_file, FromParts(2008, 10, 1, 9, 0, 0));
  SetNow(2009, 1, 6, 8, 0, 0);
  utils_.CleanUpOldFiles();
  EXPECT_FALSE(std::filesystem::exists(old_file)) << "a new day";
}

TEST_F(UtilsTest, WorkDayFromOutlooksCalendarOptions) {
  struct Case {
    const char* version;  // null: unreadable
    const char* start;    // null: no value
    bool start_as_number;
    int32_t start_minutes, end_minutes, mask;
  } cases[] = {
      {"12.0.4518.1014", nullptr, false, 480, 1020, 124},
      {"12.0.4518.1014", "540", true, 540, 1080, 62},
      {"12.0.4518.1014", "540", false, 540, 1080, 62},  // stored as text
      {"12.0.4518.1014", "nine", false, 480, 1080, 62},
      {"9.0.0.2416", "420", true, 420, 1020, 124},  // another version's own key
      {nullptr, "540", true, 480, 1020, 124},
  };
  const std::string key12 = "Software\\Microsoft\\Office\\12.0\\Outlook\\Options\\Calendar";
  const std::string key9 = "Software\\Microsoft\\Office\\9.0\\Outlook\\Options\\Calendar";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.version ? c.version : "-") << " " << (c.start ? c.start : "-"));
    for (const std::string& key : {key12, key9}) {
      for (const char* name : {"CalDefStart", "CalDefEnd", "WorkDay"}) {
        // Every case starts with no value under either version's key.
        RegistryDeleteValue(HKEY_CURRENT_USER, key, name);
      }
    }
    // The case with a 9.0 version writes under the 9.0 key; every other case writes under the 12.0
    // key.
    const std::string& key = c.version && c.version[0] == '9' ? key9 : key12;
    if (c.start && c.start_as_number) PutDword(HKEY_CURRENT_USER, key, "CalDefStart", std::stoi(c.start));
    if (c.start && !c.start_as_number) RegistryWriteString(HKEY_CURRENT_USER, key, "CalDefStart", c.start);
    // End and WorkDay are written only to the 12.0 key, so the 9.0 case expects end 1020 and mask
    // 124 with its own start 420.
    if (key == key12 && c.start) {
      PutDword(HKEY_CURRENT_USER, key, "CalDefEnd", 1080);
      PutDword(HKEY_CURRENT_USER, key, "WorkDay", 62);  // Tuesday to Saturday
    }
    hub_.version_unreadable = c.version == nullptr;
    if (c.version) hub_.version = c.version;
    int32_t start = 0, end = 0, mask = 0;
    // With nothing readable the result is 480, 1020 and 124. A non-numeric text start falls back
    // alone: "nine" still reads end 1080 and mask 62. An unreadable version gives all three
    // defaults, although values were written.
    utils_.GetWorkDay(start, end, mask);
    EXPECT_EQ(start, c.start_minutes);
    EXPECT_EQ(end, c.end_minutes);
    EXPECT_EQ(mask, c.mask);
  }
  EXPECT_TRUE(hub_.log.lines.empty());  // this operation never logs
}

}  // namespace
