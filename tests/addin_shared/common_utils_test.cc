/*
 * Checks how TallyvaneCommonUtils finds, remakes and opens files in the add-in's data folder under
 * the fixture's own temporary folder. Each test gets a fresh CommonUtilsTest whose utilities log
 * to a RecordingLog. The tests change the folder between calls, by removing it or planting a link
 * in its place, and then compare return values and log lines.
 */
#include "addin-shared/tallyvane_common_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fso/file_system_object.h"
#include "tests/addin_shared/add_in_environment.h"
#include "tests/addin_shared/recording_log.h"

namespace {

class CommonUtilsTest : public AddInEnvironment {
 protected:
  // Initialize runs after the AddInEnvironment constructor has pointed TMP at Temp(), so the data
  // folder the utilities work out lands under the fixture's root.
  CommonUtilsTest() { utils_.Initialize(&log_, "Tallyvane", "11.0.5608.0"); }
  // log_ is declared before utils_, so it is built first and destroyed last, outliving the
  // utilities that hold its address.
  RecordingLog log_;
  TallyvaneCommonUtils utils_;
};

// The folder is asked for at every call: one removed while Outlook runs is
// made again, owner-only, and one planted meanwhile meets the checks of the
// start.
TEST_F(CommonUtilsTest, ADataFolderRemovedMeanwhileIsMadeAgainWithTheSameChecks) {
  namespace fs = std::filesystem;
  const std::string folder = utils_.GetDataFolderName();
  EXPECT_EQ(folder, platform::win::JoinPath(Temp(), "Tallyvane"));
  // A data file's path is the folder name joined with "/" and the file name.
  EXPECT_EQ(utils_.GetDataFilePath("WorkLogTrace1.out"), folder + "/WorkLogTrace1.out");
  fs::remove_all(folder);
  EXPECT_EQ(utils_.GetDataFolderName(), folder);
  // Masking with fs::perms::all keeps only the mode bits, and these must be exactly owner_all
  // (0700), with no group or other access.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  fs::remove_all(folder);
  // GetDataFolder also remakes a removed folder, which is why the directory exists again right
  // after.
  EXPECT_NE(utils_.GetDataFolder(), nullptr);
  EXPECT_TRUE(fs::is_directory(folder));

  fs::remove_all(folder);
  fs::create_directory(Temp() + "/elsewhere");
  // A symbolic link to a real directory in the folder's place is refused by both calls: the name
  // comes back empty and the folder null.
  fs::create_directory_symlink(Temp() + "/elsewhere", folder);
  EXPECT_EQ(utils_.GetDataFolderName(), "");
  EXPECT_EQ(utils_.GetDataFolder(), nullptr);
}

TEST_F(CommonUtilsTest, APlantedLinkIsNoDataFolder) {
  std::filesystem::create_directory(Temp() + "/elsewhere");
  std::filesystem::create_directory_symlink(Temp() + "/elsewhere", Temp() + "/Tallyvane");
  EXPECT_EQ(utils_.GetDataFolderName(), "");
  EXPECT_EQ(utils_.GetDataFilePath("WorkLogTrace1.out"), "");
  EXPECT_EQ(utils_.OpenDataFile("TallyvaneHistory.out", true, platform::fso::ForAppending), nullptr);
  ASSERT_EQ(log_.lines.size(), 1u);
  // The one expected line starts with this prefix; the final 13 characters, a space plus
  // "OpenTextFile", name the step that failed.
  EXPECT_EQ(log_.lines[0].rfind("TallyvaneCommonUtils OpenDataFile error ", 0), 0u);
  EXPECT_EQ(log_.lines[0].substr(log_.lines[0].size() - 13), " OpenTextFile");
}

TEST_F(CommonUtilsTest, DataFilesOpenInTheirMode) {
  auto out = utils_.OpenDataFile("TallyvaneHistory.out", true, platform::fso::ForWriting);
  ASSERT_NE(out, nullptr);
  out->Write("20090105 3600");
  out->Close();
  auto in = utils_.OpenDataFile("TallyvaneHistory.out", false, platform::fso::ForReading);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->ReadAll(), "20090105 3600");
  EXPECT_EQ(utils_.OpenDataFile("missing.out", false, platform::fso::ForReading), nullptr);
  // Only the missing file's open is logged; the write and the read of the existing file add
  // nothing.
  EXPECT_EQ(log_.lines.size(), 1u);
}

}  // namespace
