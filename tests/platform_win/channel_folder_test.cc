// The socket folder of a desktop: short whatever the system root's depth,
// this user's own, and refused rather than used when it is not.
#include "platform/win/channel_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/process_channel.h"
#include "platform/win/sim/temp_desktop.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

// A fresh runtime folder (XDG_RUNTIME_DIR) for the test.
class ChannelFolderTest : public ::testing::Test {
 protected:
  ChannelFolderTest() {
    std::string pattern = (fs::temp_directory_path() / "tv-runtime-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place and creates the folder.
    runtime_ = ::mkdtemp(pattern.data());
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~ChannelFolderTest() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(runtime_);
  }

  static std::string folder() {
    std::string why;
    // Asks for the folder to be made and expects no reason for refusal.
    const std::string made = ChannelFolder(true, &why);
    EXPECT_EQ(why, "");
    return made;
  }

  fs::path runtime_;
};

TEST_F(ChannelFolderTest, ShortOwnerOnlyAndOneForEachRealRoot) {
  std::string deepFolder;
  {
    sim::TempDesktop deep(300);
    deepFolder = folder();
    EXPECT_EQ(fs::path(deepFolder).parent_path(), runtime_);
    // The folder sits directly under the runtime folder with a name under 30 characters, whatever
    // the desktop's root.
    EXPECT_LT(deepFolder.size(), runtime_.string().size() + 30);
    struct stat st;
    ASSERT_EQ(::lstat(deepFolder.c_str(), &st), 0);
    // lstat looks at the folder itself, which must be owner-only, mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const fs::path link = runtime_ / "root-link";  // another spelling of the same root
    fs::create_directory_symlink(deep.root(), link);
    ::setenv("TALLYVANE_SYSROOT", link.c_str(), 1);
    // A symlinked spelling of the root gives the same folder, so the folder follows the real root.
    EXPECT_EQ(folder(), deepFolder);
    ::setenv("TALLYVANE_SYSROOT", deep.root().c_str(), 1);
  }
  // Leaving the scope destroys the desktop, and its folder goes with it.
  EXPECT_FALSE(fs::exists(deepFolder)) << "removed with its desktop";
  sim::TempDesktop other;
  EXPECT_NE(folder(), deepFolder);
}

TEST_F(ChannelFolderTest, AFolderThatIsNotSafelyOursIsRefused) {
  sim::TempDesktop desktop;
  const std::string name = folder();
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* why;
  } cases[] = {
      {"open to others", [](const std::string& p) { fs::create_directory(p), fs::permissions(p, fs::perms(0755)); },
       " is open to other users"},
      {"a link", [](const std::string& p) { fs::create_directory_symlink("/tmp", p); }, " is a symbolic link"},
      {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }, " is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(name);
    // Plants something at the folder's own name before each case.
    c.make(name);
    for (bool create : {true, false}) {
      std::string why;
      // Both making and only looking refuse with an empty result and the same reason.
      EXPECT_EQ(ChannelFolder(create, &why), "");
      EXPECT_EQ(why, name + c.why);
    }
  }
  fs::remove(name);
}

TEST_F(ChannelFolderTest, NotMadeYetWhenOnlyLookedFor) {
  sim::TempDesktop desktop;
  std::string why;
  // Only looking for a folder that is not there yet gives an empty result without any reason.
  EXPECT_EQ(ChannelFolder(false, &why), "");
  EXPECT_EQ(why, "");
}

TEST_F(ChannelFolderTest, AnAddressTooLongIsReportedWithItsPath) {
  // A 120-character runtime path makes any socket address under it too long.
  const fs::path deepRuntime = runtime_ / std::string(120, 'r');
  fs::create_directories(deepRuntime);
  ::setenv("XDG_RUNTIME_DIR", deepRuntime.c_str(), 1);
  sim::TempDesktop desktop;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(EnsureChannel([](const Packet&) {}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // folder() still makes the folder, so the error message names the real folder path.
  EXPECT_NE(said.find("the socket address " + folder() + "/"), std::string::npos) << said;
  EXPECT_NE(said.find(" is too long ("), std::string::npos) << said;
}

}  // namespace
}  // namespace platform::win
