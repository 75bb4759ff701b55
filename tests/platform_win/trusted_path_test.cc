// What another user of the machine could change, as the check before running
// code from a file or installing into a folder sees it.
#include "platform/win/trusted_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/second_user.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

class TrustedPathTest : public ::testing::Test {
 protected:
  TrustedPathTest() {
    std::string pattern = (fs::temp_directory_path() / "tv-trusted-XXXXXX").string();
    base_ = ::mkdtemp(pattern.data());
  }
  ~TrustedPathTest() override { fs::remove_all(base_); }

  // A file of the user's, 0755, in a folder of the user's, 0755.
  fs::path File(const fs::path& folder, const char* name = "libAddIn.so") {
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    std::ofstream(folder / name) << "code";
    ::chmod((folder / name).c_str(), 0755);
    return folder / name;
  }
  void GiveAway(const fs::path& path) const { ASSERT_EQ(::lchown(path.c_str(), other_.uid(), other_.gid()), 0); }

  testing_support::SecondUser other_;
  fs::path base_;
};

TEST_F(TrustedPathTest, WhatOnlyTheUserOrRootCanChangeIsTrusted) {
  TV_NEED_SECOND_USER(other_);
  struct Case {
    const char* what;
    std::function<fs::path()> make;  // the path to check
    const char* told;                // "" when trusted; else the end of the reason
  } cases[] = {
      {"the user's file in the user's folders", [&] { return File(base_ / "own"); }, ""},
      {"another user's file",
       [&] {
         const fs::path file = File(base_ / "given");
         GiveAway(file);
         return file;
       },
       "given/libAddIn.so belongs to another user"},
      {"a file others can write",
       [&] {
         const fs::path file = File(base_ / "open-file");
         ::chmod(file.c_str(), 0757);
         return file;
       },
       "open-file/libAddIn.so can be written by other users"},
      {"a file another user's group may write",
       [&] {
         const fs::path file = File(base_ / "their-group");
         EXPECT_EQ(::lchown(file.c_str(), -1, other_.gid()), 0);
         ::chmod(file.c_str(), 0775);
         return file;
       },
       "their-group/libAddIn.so can be written by other users"},
      {"a file only the user's private group may write",
       [&] {
         const fs::path file = File(base_ / "private-group");
         ::chmod(file.c_str(), 0775);
         return file;
       },
       ""},
      {"a file in another user's folder",
       [&] {
         const fs::path file = File(base_ / "theirs");
         GiveAway(base_ / "theirs");
         return file;
       },
       "/theirs belongs to another user"},
      {"a file in a folder others can write",
       [&] {
         const fs::path file = File(base_ / "open");
         ::chmod((base_ / "open").c_str(), 0777);
         return file;
       },
       "/open can be written by other users"},
      {"a file of the user's in a sticky folder others can write, as /tmp",
       [&] {
         const fs::path file = File(base_ / "sticky" / "mine");
         ::chmod((base_ / "sticky").c_str(), 01777);
         return file;
       },
       ""},
      {"another user's folder in a sticky folder",
       [&] {
         const fs::path file = File(base_ / "sticky-theirs" / "made-first");
         ::chmod((base_ / "sticky-theirs").c_str(), 01777);
         GiveAway(base_ / "sticky-theirs" / "made-first");
         return file;
       },
       "sticky-theirs/made-first belongs to another user"},
      {"the user's link to a file in another user's folder",
       [&] {
         const fs::path file = File(base_ / "their-target");
         GiveAway(base_ / "their-target");
         fs::create_directories(base_ / "linked");
         fs::create_symlink(file, base_ / "linked" / "libAddIn.so");
         return base_ / "linked" / "libAddIn.so";
       },
       "/their-target belongs to another user"},
      {"the user's relative link to the user's file, followed",
       [&] {
         File(base_ / "near");
         fs::create_directory_symlink("near", base_ / "via");
         return base_ / "via" / ".." / "near" / "libAddIn.so";
       },
       ""},
      {"another user's link in a sticky folder",
       [&] {
         const fs::path file = File(base_ / "target");
         fs::create_directories(base_ / "sticky-link");
         ::chmod((base_ / "sticky-link").c_str(), 01777);
         fs::create_symlink(file, base_ / "sticky-link" / "libAddIn.so");
         GiveAway(base_ / "sticky-link" / "libAddIn.so");
         return base_ / "sticky-link" / "libAddIn.so";
       },
       "sticky-link/libAddIn.so belongs to another user"},
      {"a missing file", [&] { return base_ / "nowhere" / "libAddIn.so"; }, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = c.make();
    std::string why;
    const bool trusted = IsTrustedPath(path.string(), &why);
    EXPECT_EQ(trusted, std::string(c.told).empty()) << why;
    if (!trusted) {
      EXPECT_TRUE(why.ends_with(c.told)) << why;
    }
  }
}

TEST_F(TrustedPathTest, ARelativePathOrALoopOfLinksIsRefused) {
  std::string why;
  EXPECT_FALSE(IsTrustedPath("libAddIn.so", &why));
  EXPECT_EQ(why, "\"libAddIn.so\" is not an absolute path");
  fs::create_symlink(base_ / "b", base_ / "a");
  fs::create_symlink(base_ / "a", base_ / "b");
  EXPECT_FALSE(IsTrustedPath((base_ / "a").string(), &why));
  EXPECT_NE(why.find("cannot follow the link"), std::string::npos) << why;
}

}  // namespace
}  // namespace platform::win
