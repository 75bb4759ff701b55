// What another user of the machine could change, as the check before running
// code from a file or installing into a folder sees it.
#include "platform/win/trusted_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/posix_acl.h"
#include "tests/support/acl_attribute.h"
#include "tests/support/second_user.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

// Each test gets its own mkdtemp folder under the system temporary directory, removed with its
// contents when the fixture is destroyed; other_ is a second account that files and folders can be
// given to.
class TrustedPathTest : public ::testing::Test {
 protected:
  TrustedPathTest() {
    std::string pattern = (fs::temp_directory_path() / "tv-trusted-XXXXXX").string();
    base_ = ::mkdtemp(pattern.data());
  }
  ~TrustedPathTest() override { fs::remove_all(base_); }

  // A file of the user's, 0755, in a folder of the user's, 0755.
  fs::path File(const fs::path& folder, const char* name = "libAddIn.so") {
    // Only the innermost folder and the file are set to 0755, so each case starts from modes only
    // the owner can write, whatever the umask; the cases then loosen one mode or owner.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    std::ofstream(folder / name) << "code";
    ::chmod((folder / name).c_str(), 0755);
    return folder / name;
  }
  // lchown changes a link itself rather than its target, which the sticky-link case needs; a
  // failed assertion returns from this helper only.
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
         // -1 keeps the owner, so only the group changes, to the other user's group, and group
         // write then lets that group write the file.
         EXPECT_EQ(::lchown(file.c_str(), -1, other_.gid()), 0);
         ::chmod(file.c_str(), 0775);
         return file;
       },
       "their-group/libAddIn.so can be written by other users"},
      {"a file only the user's private group may write",
       [&] {
         // Same 0775 mode as above, but the file keeps the group it was made with, and this case
         // is trusted.
         const fs::path file = File(base_ / "private-group");
         ::chmod(file.c_str(), 0775);
         return file;
       },
       ""},
      {"a file in another user's folder",
       [&] {
         const fs::path file = File(base_ / "theirs");
         // Only the folder is given away while the file stays the user's, so the reason names the
         // folder.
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
         // With the sticky bit, 01777, others may add entries to the folder, yet the user's own
         // file there is still trusted.
         const fs::path file = File(base_ / "sticky" / "mine");
         ::chmod((base_ / "sticky").c_str(), 01777);
         return file;
       },
       ""},
      {"another user's folder in a sticky folder",
       [&] {
         const fs::path file = File(base_ / "sticky-theirs" / "made-first");
         ::chmod((base_ / "sticky-theirs").c_str(), 01777);
         // Inside the sticky folder the entry now belongs to another user, so the reason names
         // that entry rather than the folder.
         GiveAway(base_ / "sticky-theirs" / "made-first");
         return file;
       },
       "sticky-theirs/made-first belongs to another user"},
      {"the user's link to a file in another user's folder",
       [&] {
         const fs::path file = File(base_ / "their-target");
         GiveAway(base_ / "their-target");
         fs::create_directories(base_ / "linked");
         // The link is the user's, but the check follows it to the target, whose folder belongs to
         // another user; the reason is about the target's path.
         fs::create_symlink(file, base_ / "linked" / "libAddIn.so");
         return base_ / "linked" / "libAddIn.so";
       },
       "/their-target belongs to another user"},
      {"the user's relative link to the user's file, followed",
       [&] {
         File(base_ / "near");
         // The relative target is taken from the link's own folder, so via leads to base_/near, ..
         // leads back to base_, and the path ends at the user's file.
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
         // GiveAway uses lchown, so the link becomes the other user's while its target stays the
         // user's, and that link in a sticky folder is refused.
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
    // An empty told means trusted; otherwise only the end of the reason is compared, since its
    // start carries base_, which differs on each run.
    const bool trusted = IsTrustedPath(path.string(), &why);
    EXPECT_EQ(trusted, std::string(c.told).empty()) << why;
    if (!trusted) {
      EXPECT_TRUE(why.ends_with(c.told)) << why;
    }
  }
}

// Group write passes only where nobody else writes through it: an entry of
// the file's access-control list that lets another user or group write
// shows only as group write in the mode, and is refused.
TEST_F(TrustedPathTest, AnAccessControlEntryLettingAnotherUserWriteIsRefused) {
  TV_NEED_SECOND_USER(other_);
  using testing_support::AclNaming;
  struct Case {
    const char* what;
    std::string attribute;
    bool trusted;
  } cases[] = {
      {"another user may write", AclNaming(AclEntry::kUser, other_.uid()), false},
      {"another user's group may write", AclNaming(AclEntry::kGroup, other_.gid()), false},
      {"the user named, may write", AclNaming(AclEntry::kUser, ::geteuid()), true},
      {"another user named, but the mask lets nobody write", AclNaming(AclEntry::kUser, other_.uid(), 5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh file for each case, and the folder removed at the end of each pass, so one case's
    // list cannot carry into the next.
    const fs::path file = File(base_ / "listed");
    // SetAcl failing with EOPNOTSUPP means the file system keeps no lists and the whole test is
    // skipped; any other errno fails it.
    if (!testing_support::SetAcl(file.string(), c.attribute)) {
      ASSERT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
      GTEST_SKIP() << "the file system of " << base_ << " keeps no access-control lists: " << std::strerror(errno);
    }
    std::string why;
    EXPECT_EQ(IsTrustedPath(file.string(), &why), c.trusted) << why;
    if (!c.trusted) {
      EXPECT_TRUE(why.ends_with("listed/libAddIn.so can be written by other users")) << why;
    }
    fs::remove_all(base_ / "listed");
  }
}

// A user's private group may write; not once another user has it as
// primary group, though the group lists no member. Checked as a user of its
// own, so that no other test meets a group of the machine shared meanwhile.
TEST_F(TrustedPathTest, GroupWriteIsRefusedWhereAnotherUserHasTheGroupAsPrimaryGroup) {
  TV_NEED_SECOND_USER(other_);
  ::chmod(base_.c_str(), 0755);
  // base_ was opened to 0755 just above so that the other user, whose process runs the check, can
  // reach the file.
  const fs::path file = File(base_ / "shared-group");
  ::chmod(file.c_str(), 0775);
  // File and folder both become the other user's, so for that user only the group write bit on the
  // file is left to judge.
  ASSERT_EQ(::lchown(file.c_str(), other_.uid(), other_.gid()), 0);
  ASSERT_EQ(::lchown(file.parent_path().c_str(), other_.uid(), other_.gid()), 0);
  // Whether the check, made as the other user, trusts the file as `trusted`
  // says (refused: for the reason that names it).
  const auto judged_by_other = [&](bool trusted) {
    // EXPECT_EXIT runs the block in a child process, so taking the other user's ids there leaves
    // the test process as it was; exit 2 means the switch failed, 1 a wrong verdict.
    EXPECT_EXIT(
        {
          std::string why;
          if (::setgid(other_.gid()) != 0 || ::setuid(other_.uid()) != 0) std::_Exit(2);
          const bool passed = IsTrustedPath(file.string(), &why);
          std::_Exit(passed == trusted &&
                             (trusted || why.ends_with("shared-group/libAddIn.so can be written by other users"))
                         ? 0
                         : 1);
        },
        ::testing::ExitedWithCode(0), "");
  };
  // Before member exists the check passes the file.
  judged_by_other(true);
  // Once member exists, the same check made as the other user must refuse the file for its group
  // write.
  testing_support::SecondUser member(other_.name());
  TV_NEED_SECOND_USER(member);
  judged_by_other(false);
}

TEST(PosixAclTest, OnlyAWholeListOfKnownEntriesIsRead) {
  using testing_support::AclAttribute;
  // Two entries come back in order; the second keeps its tag, permission value 2 is read as
  // kWrite, and the id is as given.
  const auto entries = ParsePosixAcl(AclAttribute({{AclEntry::kUserObj, 6, testing_support::kAclNoId},
                                                   {AclEntry::kUser, 2, 1234}}));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].tag, AclEntry::kUser);
  EXPECT_EQ((*entries)[1].permissions, AclEntry::kWrite);
  EXPECT_EQ((*entries)[1].id, 1234u);
  // whole is a valid one-entry attribute from which the broken cases are cut: its first four bytes
  // replaced, or its last byte dropped.
  const std::string whole = AclAttribute({{AclEntry::kUser, 2, 1234}});
  struct Case {
    const char* what;
    std::string attribute;
  } refused[] = {
      {"nothing", ""},
      {"another version", std::string("\x01\0\0\0", 4) + whole.substr(4)},
      {"a torn entry", whole.substr(0, whole.size() - 1)},
      {"an unknown tag", AclAttribute({{0x40, 2, 1234}})},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // Each malformed attribute yields no result rather than a partial list.
    EXPECT_FALSE(ParsePosixAcl(c.attribute));
  }
}

TEST_F(TrustedPathTest, ARelativePathOrALoopOfLinksIsRefused) {
  std::string why;
  // A path without a leading slash is refused, and the reason quotes it.
  EXPECT_FALSE(IsTrustedPath("libAddIn.so", &why));
  EXPECT_EQ(why, "\"libAddIn.so\" is not an absolute path");
  // a and b point at each other, so following a never ends; the check must stop and say which link
  // it cannot follow.
  fs::create_symlink(base_ / "b", base_ / "a");
  fs::create_symlink(base_ / "a", base_ / "b");
  EXPECT_FALSE(IsTrustedPath((base_ / "a").string(), &why));
  EXPECT_NE(why.find("cannot follow the link"), std::string::npos) << why;
}

}  // namespace
}  // namespace platform::win
