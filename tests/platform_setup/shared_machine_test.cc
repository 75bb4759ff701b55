// A system root on a shared machine: a folder every user may write, sticky,
// as a shared temporary folder is. What another user made or changed there
// is met by the setup program, outlook-host and the add-in, each run as a
// program by the user who installs; none of it may be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/acl_attribute.h"
#include "tests/support/second_user.h"
#include "tests/support/shell_quote.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ShellQuoted;

const std::string kSetup = ShellQuoted(TV_BINARY_DIR "/platform/setup/tallyvane-setup");
const std::string kHost = ShellQuoted(TV_BINARY_DIR "/platform/host/outlook-host");
const std::string kMsiexec = ShellQuoted(TV_BINARY_DIR "/platform/setup/msiexec");
constexpr int kFailed = 1603 & 0xff;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SharedMachineTest : public ::testing::Test {
 protected:
  SharedMachineTest() {
    std::string pattern = (fs::temp_directory_path() / "tv-shared-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::chmod(root_.c_str(), 01777);
    outside_ = root_.string() + "-outside";
    fs::create_directories(outside_);
    ::setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
    ::setenv("TMP", (root_ / "tmp").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("TALLYVANE_CLOCK", "manual:1710180000", 1);  // 2024-03-11 18:00 UTC
    ::unsetenv("TALLYVANE_MSIEXEC");
  }
  ~SharedMachineTest() override {
    for (const char* name : {"TALLYVANE_SYSROOT", "TMP", "TALLYVANE_CLOCK"}) ::unsetenv(name);
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove_all(outside_, ec);
    fs::remove(Log(), ec);
  }

  // Runs a shell command line; its exit code, and what it wrote in Output().
  int Run(const std::string& command) {
    const int status = std::system((command + " >" + ShellQuoted(Log()) + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Host(const std::string& script) {
    std::ofstream(root_ / "session.txt") << script;
    return Run(kHost + " --script " + ShellQuoted((root_ / "session.txt").string()));
  }
  std::string Output() const { return ReadFile(Log()); }
  std::string Log() const { return root_.string() + ".log"; }

  fs::path Installed(const std::string& name = "") const {
    const fs::path folder = root_ / "Program Files/Tallyvane";
    return name.empty() ? folder : folder / name;
  }
  // Makes `path`, and what is in it, another user's (`to` the other user),
  // or the user's again.
  void GiveAway(const fs::path& path, bool to_other = true) const {
    const uid_t uid = to_other ? other_.uid() : ::geteuid();
    const gid_t gid = to_other ? other_.gid() : ::getegid();
    if (fs::is_directory(fs::symlink_status(path))) {
      for (const auto& entry : fs::recursive_directory_iterator(path)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0);
      }
    }
    ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0);
  }
  void TakeBack(const fs::path& path) const { GiveAway(path, false); }

  testing_support::SecondUser other_;
  fs::path root_, outside_;
};

// Install refuses an installation folder, or a folder on the way to it or
// to the system's msiexec, that another user made first, that others can
// write, or that is a link (which would put the installation where removal
// never reaches): it names the folder, and nothing is left installed.
TEST_F(SharedMachineTest, InstallRefusesFoldersAnotherUserCouldChange) {
  TV_NEED_SECOND_USER(other_);
  const auto folder = [&](const char* relative) {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  };
  const auto link = [&](const char* relative) {
    fs::create_directories((root_ / relative).parent_path());
    fs::create_directory_symlink(outside_, root_ / relative);
  };
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string told;
  } cases[] = {
      {"Program Files made first by another user", [&] { GiveAway(folder("Program Files")); },
       "Program Files belongs to another user"},
      {"Tallyvane made first by another user", [&] { GiveAway(folder("Program Files/Tallyvane")); },
       "Tallyvane belongs to another user"},
      {"Windows made first by another user", [&] { GiveAway(folder("Windows")); }, "Windows belongs to another user"},
      {"Program Files open to everyone", [&] { ::chmod(folder("Program Files").c_str(), 0777); },
       "Program Files can be written by other users"},
      {"a link at Program Files", [&] { link("Program Files"); }, "Program Files is a symbolic link"},
      {"a link at Program Files/Tallyvane", [&] { link("Program Files/Tallyvane"); }, "Tallyvane is a symbolic link"},
      {"a link at Windows", [&] { link("Windows"); }, "Windows is a symbolic link"},
      {"a link at Windows/System32", [&] { link("Windows/System32"); }, "System32 is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    EXPECT_EQ(Run(kSetup + " install"), kFailed) << Output();
    EXPECT_NE(Output().find(c.told), std::string::npos) << Output();
    EXPECT_TRUE(fs::is_empty(outside_)) << "written through a link";
    EXPECT_FALSE(fs::exists(root_ / "installer" / (std::string(TV_PRODUCT_CODE) + ".manifest")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "Program Files/Tallyvane/tlwatch")));
    for (const char* planted : {"Program Files", "Windows"}) fs::remove_all(root_ / planted);
  }
  // The same root, nothing planted: installed and removed.
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  EXPECT_EQ(Run(kMsiexec + " /x " + TV_PRODUCT_CODE), 0) << Output();
}

// outlook-host loads no add-in library another user could have written or
// put in the user's way, says so, plays the session without it, and ends
// with a failure status.
TEST_F(SharedMachineTest, TheHostLoadsNoAddInAnotherUserCouldChange) {
  TV_NEED_SECOND_USER(other_);
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  const fs::path library = Installed("libTallyvane.so");
  // The first add-in refused is named (Mailsnap, where both are).
  const std::string refused = "Cannot load the add-in ";
  struct Case {
    const char* what;
    std::function<void()> change, undo;
    std::string told;
  } cases[] = {
      {"another user's library", [&] { GiveAway(library); }, [&] { TakeBack(library); },
       library.string() + " belongs to another user"},
      {"a library others can write", [&] { ::chmod(library.c_str(), 0777); }, [&] { ::chmod(library.c_str(), 0755); },
       library.string() + " can be written by other users"},
      {"the installation folder swapped for another user's copy",
       [&] {
         fs::rename(Installed(), outside_ / "Tallyvane");
         fs::copy(outside_ / "Tallyvane", Installed(), fs::copy_options::recursive);
         GiveAway(Installed());
       },
       [&] {
         fs::remove_all(Installed());
         fs::rename(outside_ / "Tallyvane", Installed());
       },
       Installed().string() + " belongs to another user"},
      {"a library an access-control entry lets another user write",
       [&] {
         ASSERT_TRUE(testing_support::SetAcl(library.string(),
                                             testing_support::AclNaming(platform::win::AclEntry::kUser, other_.uid())))
             << std::strerror(errno);
       },
       [&] {
         ::removexattr(library.c_str(), "system.posix_acl_access");
         ::chmod(library.c_str(), 0755);
       },
       library.string() + " can be written by other users"},
      {"the library in another user's folder open to everyone",
       [&] {
         ::lchown((root_ / "Program Files").c_str(), other_.uid(), other_.gid());
         ::chmod((root_ / "Program Files").c_str(), 0777);
       },
       [&] {
         ::lchown((root_ / "Program Files").c_str(), 0, 0);
         ::chmod((root_ / "Program Files").c_str(), 0755);
       },
       (root_ / "Program Files").string() + " belongs to another user"},
  };
  // The line after the start runs all the same: it fails as it must.
  const std::string session = "! click \"No Such Command\"\nquit\n";
  const std::string played = "line 1: failed as expected";
  ASSERT_EQ(Host(session), 0) << Output();
  ASSERT_EQ(Output().find(refused), std::string::npos) << Output();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_NE(Host(session), 0);
    EXPECT_NE(Output().find("the add-in Tallyvane.Connect was not loaded: " + refused), std::string::npos) << Output();
    EXPECT_NE(Output().find(".Connect: " + c.told + " (error 440)"), std::string::npos) << Output();
    EXPECT_NE(Output().find(played), std::string::npos) << Output();
    c.undo();
    EXPECT_EQ(Host(session), 0) << Output();
  }
}

// A session that looks for an add-in's folder when no add-in came up says
// why: the registered ones were refused, or none is registered.
TEST_F(SharedMachineTest, TheHostTellsWhyNoAddInCameUp) {
  TV_NEED_SECOND_USER(other_);
  const std::string session = "explorer folder Tallyvane\nquit\n";
  const std::string lookup = "no folder named \"Tallyvane\"; no add-in was loaded from the system root " + root_.string();
  // Nothing installed.
  EXPECT_NE(Host(session), 0);
  EXPECT_NE(Output().find(lookup + " (none is registered there)"), std::string::npos) << Output();
  // Both add-ins installed, in a folder of another user's.
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  ::lchown((root_ / "Program Files").c_str(), other_.uid(), other_.gid());
  EXPECT_NE(Host(session), 0);
  EXPECT_NE(Output().find(lookup + " (those registered there were refused, as told at the start)"), std::string::npos)
      << Output();
  EXPECT_EQ(Output().find("none is registered"), std::string::npos) << Output();
  ::lchown((root_ / "Program Files").c_str(), 0, 0);
}

// What another user put in the registry's way, a file where its folder
// goes or a FIFO as a hive's lock, is told once, naming the path and why,
// however often the programs read or write the registry.
TEST_F(SharedMachineTest, WhatStandsInTheRegistrysWayIsToldOnceNamingIt) {
  const fs::path registry = root_ / "registry";
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::function<int()> run;
    std::string told;
  } cases[] = {
      {"a file where the registry folder goes", [&] { std::ofstream(registry) << "planted"; },
       [&] { return Run(kSetup + " install"); },
       "registry: the hive " + (registry / "HKLM.reg").string() + " cannot be read: Not a directory"},
      {"a FIFO as the lock of HKEY_CURRENT_USER",
       [&] {
         ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
         fs::remove(registry / "HKCU.reg.lock");
         ASSERT_EQ(::mkfifo((registry / "HKCU.reg.lock").c_str(), 0666), 0);
       },
       [&] { return Host("start\nexplorer folder Tallyvane\nquit\n"); },
       "registry: " + (registry / "HKCU.reg").string() + ": cannot lock the hive: " +
           (registry / "HKCU.reg.lock").string() + " is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    c.run();
    const std::string output = Output();
    const size_t first = output.find(c.told);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(c.told, first + 1), std::string::npos) << "told more than once: " << output;
    fs::remove_all(registry);
  }
}

// A profiles folder another user made first is not used: no profile is
// made in it, where that user could move it aside and put another there.
TEST_F(SharedMachineTest, TheHostOpensNoProfileInAnotherUsersProfilesFolder) {
  TV_NEED_SECOND_USER(other_);
  fs::create_directories(root_ / "profiles");
  ::chmod((root_ / "profiles").c_str(), 0777);
  GiveAway(root_ / "profiles");
  EXPECT_NE(Host("quit\n"), 0);
  EXPECT_NE(Output().find((root_ / "profiles").string() + " belongs to another user"), std::string::npos) << Output();
  EXPECT_TRUE(fs::is_empty(root_ / "profiles"));
}

// A desktop folder another user made first is not used: outlook-host names
// it and ends with a failure status, as tlwatch does, without playing the
// session and without touching the folder; no other line blames the folder.
TEST_F(SharedMachineTest, TheHostEndsOnADesktopFolderOfAnotherUser) {
  TV_NEED_SECOND_USER(other_);
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  const fs::path desktop = root_ / "desktop";
  fs::create_directories(desktop);
  ::chmod(desktop.c_str(), 0777);
  GiveAway(desktop);
  EXPECT_EQ(Host("! click \"No Such Command\"\nquit\n"), 1) << Output();
  EXPECT_NE(Output().find("outlook-host: the desktop folder cannot be used: " + desktop.string() +
                          " belongs to another user"),
            std::string::npos)
      << Output();
  EXPECT_EQ(Output().find("line 1"), std::string::npos) << "the session was played: " << Output();
  EXPECT_EQ(Output().find("cannot create"), std::string::npos) << Output();
  EXPECT_TRUE(fs::is_empty(desktop));
}

// The add-in starts tlwatch from the installation after a change of granule
// size; one another user could have written or swapped is not started,
// and the shell says so.
TEST_F(SharedMachineTest, TheAddInStartsNoTrackerAnotherUserCouldChange) {
  TV_NEED_SECOND_USER(other_);
  ASSERT_EQ(Run(kSetup + " install"), 0) << Output();
  const fs::path tracker = Installed("tlwatch");
  const fs::path started = root_ / "tlwatch-started";
  fs::remove(tracker);
  std::ofstream(tracker) << "#!/bin/sh\necho started >" << ShellQuoted(started.string()) << "\n";
  ::chmod(tracker.c_str(), 0755);
  const std::string change_granule =
      "click \"Se&ttings...\"\n"
      "dialog pick GranuleSizeCombo \"6 minutes\"\n"
      "dialog click SaveandCloseButton\n"
      "click \"Se&ttings...\"\n"
      "dialog pick GranuleSizeCombo \"5 minutes\"\n"
      "dialog click SaveandCloseButton\n";

  GiveAway(tracker);
  ASSERT_EQ(Host(change_granule), 0) << Output();
  EXPECT_NE(Output().find("the program " + tracker.string() + " was not started: " + tracker.string() +
                          " belongs to another user"),
            std::string::npos)
      << Output();
  EXPECT_FALSE(fs::exists(started));

  // The user's own is started: the shell's refusal above was the only reason.
  TakeBack(tracker);
  ASSERT_EQ(Host(change_granule), 0) << Output();
  while (!fs::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Output().find("was not started"), std::string::npos) << Output();
}

}  // namespace
