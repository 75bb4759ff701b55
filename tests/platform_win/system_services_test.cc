/*
 * Checks the Win32 system calls the platform layer provides on Linux: the version report driven by
 * an environment variable, the running module's path, handle and icons, environment-variable
 * sizes, folder creation and entry, and temporary-file names. Each test calls the Win32 function
 * and compares its result and GetLastError with what the POSIX side shows, such as /proc/self/exe,
 * the working directory or the files on disk. The folder tests run inside a TempSystemRoot scratch
 * folder, and the fixture puts the working directory back when it is destroyed, so
 * SetCurrentDirectory calls do not carry into later tests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/win/win32.h"
#include "tests/platform_win/temp_system_root.h"

namespace {

namespace fs = std::filesystem;

TEST(GetVersionExTest, MajorVersionFollowsTheLayerSetting) {
  // Each setting is paired with the major version it must produce; when the variable is unset or
  // not a number, as with the last case, the result is 6.
  struct Case {
    const char* setting;  // null: unset
    DWORD major;
  } cases[] = {{nullptr, 6}, {"5", 5}, {"6", 6}, {"banana", 6}};
  for (const Case& c : cases) {
    // The null case gets its own label so a failure still names it in the trace.
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    if (c.setting == nullptr) {
      ::unsetenv("TALLYVANE_WINVER");
    } else {
      ::setenv("TALLYVANE_WINVER", c.setting, 1);
    }
    OSVERSIONINFO info = {};
    // The size field must hold the structure's size; the last check shows what happens when it
    // does not.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwMajorVersion, c.major);
  }
  ::unsetenv("TALLYVANE_WINVER");
  // A zeroed structure leaves dwOSVersionInfoSize at 0, and the call then fails.
  OSVERSIONINFO unsized = {};
  EXPECT_FALSE(GetVersionEx(&unsized));
}

TEST(ModuleTest, OwnExecutableAndItsIcons) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileName(nullptr, path, sizeof path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(fs::path(path), fs::read_symlink("/proc/self/exe"));

  // A 5-byte buffer holds 4 characters plus the terminator: the call fills it, returns the buffer
  // size 5 and sets ERROR_INSUFFICIENT_BUFFER, so the text equals the first 4 characters of the
  // full path.
  char small[5];
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 5u);  // cut and terminated
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), std::string(path).substr(0, 4));

  HMODULE own = GetModuleHandle(nullptr);
  ASSERT_NE(own, nullptr);
  // The own path finds the same handle as nullptr, with or without an appended .exe; a path of
  // another program finds nothing.
  EXPECT_EQ(GetModuleHandle(path), own);
  EXPECT_EQ(GetModuleHandle((std::string(path) + ".exe").c_str()), own);
  EXPECT_EQ(GetModuleHandle("/usr/bin/somewhere-else.exe"), nullptr);

  // Icons are looked up by resource number in the own module: two numbers give two distinct
  // non-null handles, and a null module yields none.
  HANDLE big = LoadImage(own, MAKEINTRESOURCE(3), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
  HANDLE little = LoadImage(own, MAKEINTRESOURCE(2), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
  EXPECT_NE(big, nullptr);
  EXPECT_NE(little, nullptr);
  EXPECT_NE(big, little);
  EXPECT_EQ(LoadImage(nullptr, MAKEINTRESOURCE(3), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR), nullptr);
}

TEST(EnvironmentTest, SizesAsDocumented) {
  ::setenv("TV_TEST_VARIABLE", "abcdef", 1);
  char buf[16];
  // The value has 6 characters: with room to spare the call returns 6, the length without the
  // terminator; a 6-byte buffer leaves no room for it, so the call returns 7, the size needed.
  EXPECT_EQ(GetEnvironmentVariable("TV_TEST_VARIABLE", buf, sizeof buf), 6u);
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(GetEnvironmentVariable("TV_TEST_VARIABLE", buf, 6), 7u);  // needed, with the terminator
  ::unsetenv("TV_TEST_VARIABLE");
  EXPECT_EQ(GetEnvironmentVariable("TV_TEST_VARIABLE", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

class FolderTest : public ::testing::Test {
 protected:
  // The destructor body runs before scratch_ is removed, so the process has left the scratch
  // folder by the time it is deleted.
  FolderTest() : previous_(fs::current_path()) {}
  ~FolderTest() override { fs::current_path(previous_); }
  platform::win::testing::TempSystemRoot scratch_;
  fs::path previous_;
};

TEST_F(FolderTest, CreateAndEnterADirectory) {
  ASSERT_TRUE(SetCurrentDirectory(scratch_.path().c_str()));
  EXPECT_TRUE(CreateDirectory("Tallyvane", nullptr));
  // Creating the same name again fails, with ERROR_ALREADY_EXISTS as the reason.
  EXPECT_FALSE(CreateDirectory("Tallyvane", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(SetCurrentDirectory("Tallyvane"));
  // Both sides are canonical because the temporary folder's path may run through a symbolic link
  // that current_path resolves.
  EXPECT_EQ(fs::current_path(), fs::canonical(scratch_.path() / "Tallyvane"));
  EXPECT_FALSE(SetCurrentDirectory("missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FolderTest, TempFileNamesAreUniqueEmptyFiles) {
  ASSERT_TRUE(SetCurrentDirectory(scratch_.path().c_str()));
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char name[MAX_PATH];
    // With 0 as the unique number the call picks one itself and creates the file: the name is the
    // prefix, one to four hex digits and .tmp, and the file is empty.
    ASSERT_NE(GetTempFileName(".", "DMP", 0, name), 0u);
    const fs::path file(name);
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("DMP[0-9A-F]{1,4}\\.tmp")))
        << file.filename();
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // Names are made canonical before counting, so 20 set entries prove 20 different files.
    names.insert(fs::canonical(file).string());
  }
  EXPECT_EQ(names.size(), 20u);

  char name[MAX_PATH];
  // A nonzero unique number is used as given and returned: 0x1A2B gives DMP1A2B.tmp, with DMPLONG
  // cut to its first three characters, and no file is created.
  EXPECT_EQ(GetTempFileName(".", "DMPLONG", 0x1A2B, name), 0x1A2Bu);  // names only
  EXPECT_EQ(fs::path(name).filename(), "DMP1A2B.tmp");
  EXPECT_FALSE(fs::exists(name));
  // A folder that does not exist, or a folder name MAX_PATH characters long, makes the call return
  // 0.
  EXPECT_EQ(GetTempFileName("missing-folder", "DMP", 0, name), 0u);
  EXPECT_EQ(GetTempFileName(std::string(MAX_PATH, 'x').c_str(), "DMP", 0, name), 0u);
}

}  // namespace
