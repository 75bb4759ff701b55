#include "platform/win/system_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win/win32_types.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() {
    temp_ = fs::temp_directory_path() / ("tv-data-" + std::to_string(::getpid()));
    fs::create_directories(temp_);
    ::setenv("TMP", temp_.c_str(), 1);
  }
  ~DataFolderTest() override {
    ::unsetenv("TMP");
    fs::remove_all(temp_);
  }
  fs::path temp_;
};

TEST_F(DataFolderTest, CreatedOwnerOnlyUnderTmp) {
  std::string folder = DataFolder();
  ASSERT_EQ(folder, (temp_ / "Tallyvane").string());
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(DataFolder(), folder);  // existing folder is reused
}

TEST_F(DataFolderTest, SymbolicLinkIsRefused) {
  fs::create_directories(temp_ / "elsewhere");
  fs::create_directory_symlink(temp_ / "elsewhere", temp_ / "Tallyvane");
  std::string why;
  EXPECT_EQ(DataFolder(&why), "");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(why.find("symbolic link"), std::string::npos);
}

TEST(SystemRootTest, EnvironmentOverridesTheDefault) {
  ::setenv("TALLYVANE_SYSROOT", "/tmp/some-root", 1);
  EXPECT_EQ(SystemRootPath("registry/HKCU.reg"), "/tmp/some-root/registry/HKCU.reg");
  ::unsetenv("TALLYVANE_SYSROOT");
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(SystemRoot(), "/tmp/xdg/tallyvane-sysroot");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace platform::win
