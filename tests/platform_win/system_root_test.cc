/*
 * Checks where the system root and its data folder are found and how private folders inside them
 * are guarded. DataFolder, MakePrivateFolder, UserTempFolder, SystemRoot and SystemRootPath are
 * steered through TMP, TALLYVANE_SYSROOT and XDG_DATA_HOME, which each test sets and unsets
 * itself. Cases plant links, plain files, folders open to others and folders owned by another
 * user. Each expects either a folder only its owner may use (0700) or an empty result with a
 * reason naming the path, told on standard error. Ownership cases run only as root or with a
 * second user available.
 */
#include "platform/win/system_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win/win32_types.h"
#include "tests/support/second_user.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() {
    // A folder of its own per test: what is told on standard error is told
    // once a process for each folder.
    static int serial = 0;
    // The pid and a per-process counter make the name unique, e.g. tv-data-4321-3 for the third
    // fixture in process 4321; TMP then points DataFolder there.
    temp_ = fs::temp_directory_path() / ("tv-data-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(temp_);
    ::setenv("TMP", temp_.c_str(), 1);
  }
  // TMP is unset before the folder goes, so later tests outside this fixture do not see a deleted
  // path.
  ~DataFolderTest() override {
    ::unsetenv("TMP");
    fs::remove_all(temp_);
  }
  fs::path temp_;
};

TEST_F(DataFolderTest, CreatedOwnerOnlyUnderTmp) {
  std::string folder = DataFolder();
  // The data folder is the Tallyvane folder under TMP.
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
  // Refusal gives an empty string, ERROR_ACCESS_DENIED as the last error, and the reason through
  // the optional pointer.
  EXPECT_EQ(DataFolder(&why), "");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(why.find("symbolic link"), std::string::npos);
}

TEST_F(DataFolderTest, AFolderOpenToOthersIsMadeOwnerOnlyAndThatIsToldOnce) {
  const fs::path folder = temp_ / "Tallyvane";
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DataFolder(), folder.string());
  // The second call meets 0750 and narrows it again, but the captured text must still hold only
  // one notice, since it is told once per folder and process.
  ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
  EXPECT_EQ(DataFolder(), folder.string());
  const std::string told = ::testing::internal::GetCapturedStderr();
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(told, std::string(program_invocation_short_name) + ": the data folder " + folder.string() +
                      " was open to other users; it is now its owner's only (0700)\n");
}

TEST_F(DataFolderTest, ARefusedFolderIsToldOnStandardErrorWithTheReason) {
  const fs::path folder = temp_ / "Tallyvane";
  struct Case {
    const char* reason;
    void (*plant)(const fs::path& temp, const fs::path& folder);
  } cases[] = {
      {" is a symbolic link",
       [](const fs::path& temp, const fs::path& folder) {
         fs::create_directories(temp / "elsewhere");
         fs::create_directory_symlink(temp / "elsewhere", folder);
       }},
      {" belongs to another user",
       [](const fs::path&, const fs::path& folder) {
         fs::create_directory(folder);
         // A failed chown returns only from this lambda, so the loop goes on to check DataFolder
         // anyway.
         ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The ownership case needs effective uid 0 and is skipped otherwise.
    if (std::string(c.reason) == " belongs to another user" && ::geteuid() != 0) continue;  // needs root
    // Each case starts with nothing at the folder's path.
    fs::remove_all(folder);
    c.plant(temp_, folder);
    ::testing::internal::CaptureStderr();
    std::string why;
    EXPECT_EQ(DataFolder(&why), "");
    // The reason repeats the path, e.g. ": the data folder /t/Tallyvane cannot be used:
    // /t/Tallyvane is a symbolic link".
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) + ": the data folder " + folder.string() + " cannot be used: " +
                  folder.string() + c.reason + "\n");
    // why holds only the path followed by the reason, without the program name or the lead-in.
    EXPECT_EQ(why, folder.string() + c.reason);
  }
}

// The system root's own folders (registry, profiles, desktop, installer) are
// held to the data folder's rule: a folder someone else made, or a link in
// its place, is refused with the folder and the reason; the user's own is
// made the user's alone.
TEST_F(DataFolderTest, APrivateFolderIsTheUsersAloneOrRefused) {
  // The folder lies two levels below temp_, so the plants create profiles first; removing profiles
  // before each case clears the last one.
  const fs::path folder = temp_ / "profiles" / "Default";
  struct Case {
    const char* name;
    void (*plant)(const fs::path& folder);
    const char* reason;  // empty: taken and made 0700
  } cases[] = {
      {"missing", [](const fs::path&) {}, ""},
      {"open to others",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         ::chmod(folder.c_str(), 0777);
       },
       ""},
      {"a link",
       [](const fs::path& folder) {
         // The link's target sits in temp_, beside profiles, so only the last part of the path is
         // a link.
         fs::create_directories(folder.parent_path().parent_path() / "elsewhere");
         fs::create_directories(folder.parent_path());
         fs::create_directory_symlink(folder.parent_path().parent_path() / "elsewhere", folder);
       },
       " is a symbolic link"},
      {"a file",
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path());
         std::ofstream(folder) << "x";
       },
       " is not a folder"},
      {"another user's",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         ::chmod(folder.c_str(), 0777);
         ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
       },
       " belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's" && ::geteuid() != 0) continue;  // needs root
    fs::remove_all(temp_ / "profiles");
    c.plant(folder);
    ::testing::internal::CaptureStderr();
    std::string why;
    const bool taken = MakePrivateFolder(folder.string(), "the profile folder", &why);
    ::testing::internal::GetCapturedStderr();
    // An empty reason means the folder must be taken and end at 0700. lstat reads the folder entry
    // itself, not whatever a link would point to.
    if (*c.reason == '\0') {
      EXPECT_TRUE(taken) << why;
      struct stat st {};
      ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_FALSE(taken);
      EXPECT_EQ(why, folder.string() + c.reason);
    }
  }
}

TEST(SystemRootTest, WithoutTmpTheDataFolderIsInTheSystemRoot) {
  const fs::path root = fs::temp_directory_path() / ("tv-root-" + std::to_string(::getpid()));
  ::unsetenv("TMP");
  ::setenv("TALLYVANE_SYSROOT", root.c_str(), 1);
  // With TMP unset, the user's temporary folder is tmp under TALLYVANE_SYSROOT, and the data
  // folder is made inside it.
  EXPECT_EQ(UserTempFolder(), (root / "tmp").string());
  EXPECT_EQ(DataFolder(), (root / "tmp" / "Tallyvane").string());
  ::unsetenv("TALLYVANE_SYSROOT");
  fs::remove_all(root);
}

// A folder another user made, open to all as in a shared root.
void MakeTheirs(const fs::path& folder, const testing_support::SecondUser& other) {
  // ASSERT_EQ in this void helper returns only from the helper, so the test goes on after a failed
  // chown.
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  ASSERT_EQ(::chown(folder.c_str(), other.uid(), other.gid()), 0);
}

// The system root's temporary folder, the data folder's parent when TMP is
// not set, is one of the root's own folders: in a root others may write,
// one another user made, or a link to one, is refused and nothing is made
// in it; the user's own that is open to others is closed to them. A TMP the
// user set is left as it is.
TEST(SystemRootTest, TheRootsTemporaryFolderIsTheUsersAloneOrRefused) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  const fs::path root = fs::temp_directory_path() / ("tv-root-shared-" + std::to_string(::getpid()));
  const fs::path temp = root / "tmp";
  const fs::path theirs = root / "theirs";
  struct Case {
    const char* name;
    bool tmp_set;  // TMP names the root's tmp
    void (*plant)(const fs::path& temp, const fs::path& theirs, const testing_support::SecondUser& other);
    const char* reason;  // empty: the data folder is made in it
  } cases[] = {
      {"another user's", false,
       [](const fs::path& temp, const fs::path&, const testing_support::SecondUser& other) { MakeTheirs(temp, other); },
       " belongs to another user"},
      {"a link to another user's", false,
       [](const fs::path& temp, const fs::path& theirs, const testing_support::SecondUser& other) {
         MakeTheirs(theirs, other);
         fs::create_directory_symlink(theirs, temp);
       },
       " is a symbolic link"},
      {"the user's, open to others", false,
       [](const fs::path& temp, const fs::path&, const testing_support::SecondUser&) {
         fs::create_directory(temp);
         ::chmod(temp.c_str(), 0777);
       },
       ""},
      {"another user's, set as TMP", true,
       [](const fs::path& temp, const fs::path&, const testing_support::SecondUser& other) { MakeTheirs(temp, other); },
       ""},
  };
  ::setenv("TALLYVANE_SYSROOT", root.c_str(), 1);
  // The root is rebuilt for every case with mode 01777, writable by all with the sticky bit, as a
  // shared root would be.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directory(root);
    ::chmod(root.c_str(), 01777);
    c.plant(temp, theirs, other);
    // In the last case TMP names the other user's folder directly, and the data folder must still
    // be made there, since a TMP the user set is not checked.
    if (c.tmp_set) {
      ::setenv("TMP", temp.c_str(), 1);
    } else {
      ::unsetenv("TMP");
    }
    ::testing::internal::CaptureStderr();
    std::string why;
    const std::string folder = DataFolder(&why);
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (*c.reason == '\0') {
      EXPECT_EQ(folder, (temp / "Tallyvane").string()) << why;
      // tmp's mode is checked only when the root's own tmp was used; a TMP the user set keeps its
      // mode.
      if (!c.tmp_set) {
        struct stat st {};
        ASSERT_EQ(::lstat(temp.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
      }
    } else {
      EXPECT_EQ(folder, "");
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      EXPECT_EQ(why, temp.string() + c.reason);
      EXPECT_EQ(told, std::string(program_invocation_short_name) + ": the data folder " +
                          (temp / "Tallyvane").string() + " cannot be used: " + temp.string() + c.reason + "\n");
      // Refusal must create nothing: no data folder in the other user's folder, and no entry at
      // tmp/Tallyvane, not even a dangling link that symlink_status would still see.
      EXPECT_FALSE(fs::exists(theirs / "Tallyvane"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "Tallyvane")));
    }
  }
  ::unsetenv("TMP");
  ::unsetenv("TALLYVANE_SYSROOT");
  fs::remove_all(root);
}

TEST(SystemRootTest, EnvironmentOverridesTheDefault) {
  ::setenv("TALLYVANE_SYSROOT", "/tmp/some-root", 1);
  // TALLYVANE_SYSROOT is joined with the relative path as given. Without it, the root is
  // tallyvane-sysroot under XDG_DATA_HOME.
  EXPECT_EQ(SystemRootPath("registry/HKCU.reg"), "/tmp/some-root/registry/HKCU.reg");
  ::unsetenv("TALLYVANE_SYSROOT");
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(SystemRoot(), "/tmp/xdg/tallyvane-sysroot");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace platform::win
