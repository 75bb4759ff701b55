// The desktop's own files in its folder: what the stand-in writes there is
// always a file it made, never one found at the name.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32_kernel.h"
#include "platform/win/win32_shell.h"
#include "tests/support/planted_path.h"
#include "tests/support/second_user.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::win;

std::string ContentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A link planted where the next write makes its temporary file leads
// nowhere: the file it names keeps its content, and the state is written.
TEST(DesktopFiles, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  sim::TempDesktop desktop;
  const fs::path victim = fs::path(desktop.root()) / "victim";
  std::ofstream(victim) << "the user's own";
  ASSERT_TRUE(sim::MakeDesktopFolder());
  const std::string temporary =
      sim::DesktopPath("state.new." + std::to_string(::getpid()) + "." + std::to_string(::gettid()));
  fs::create_symlink(victim, temporary);
  sim::AddProcess({1200, "C:\\Office\\WINWORD.EXE", "", false, false, false});
  EXPECT_EQ(ContentsOf(victim), "the user's own");
  EXPECT_NE(ContentsOf(sim::DesktopPath("state")).find("WINWORD.EXE"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
}

// What another user left in the desktop folder while it was open to others
// (the folder is closed at its next use, its content stays): a file of the
// desktop's, given to that user.
void GiveToOtherUser(const std::string& path, const testing_support::SecondUser& other) {
  std::ofstream(path) << "the other user's\n";
  ASSERT_EQ(::chown(path.c_str(), other.uid(), other.gid()), 0) << path;
}

// The desktop lock is waited on by every writer of the desktop: another
// user's lock file, which that user could hold for good, is not taken, and
// the desktop is left unwritten rather than every program made to wait.
TEST(DesktopFiles, ALockFileOfAnotherUserIsNotTaken) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  sim::TempDesktop desktop;
  ASSERT_TRUE(sim::MakeDesktopFolder());
  GiveToOtherUser(sim::DesktopPath("state.lock"), other);
  sim::AddProcess({1200, "C:\\Office\\WINWORD.EXE", "", false, false, false});
  EXPECT_FALSE(fs::exists(sim::DesktopPath("state")));
  EXPECT_EQ(ContentsOf(sim::DesktopPath("state.lock")), "the other user's\n");
}

// A named mutex's file is locked by whoever holds the mutex: one of another
// user's is refused, never waited on.
TEST(DesktopFiles, ANamedMutexFileOfAnotherUserIsRefused) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  sim::TempDesktop desktop;
  ASSERT_TRUE(sim::MakeDesktopFolder());
  fs::create_directories(sim::DesktopPath("objects"));
  GiveToOtherUser(sim::DesktopPath("objects/Local%5CDesktopFilesTest"), other);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\DesktopFilesTest");
  EXPECT_EQ(mutex, nullptr);
  if (mutex != nullptr) CloseHandle(mutex);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A recorder's log that is not a regular file of the user's is neither
// written nor waited on: opening a FIFO for writing waits for a reader, for
// good when none comes. The test reads the FIFO itself, so that a writer
// that takes it writes there instead of waiting.
TEST(DesktopFiles, ARecorderLogThatIsAFifoIsNeitherWrittenNorWaitedOn) {
  sim::TempDesktop desktop;
  ASSERT_TRUE(sim::MakeDesktopFolder());
  const std::string log = sim::DesktopPath("shell.log");
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL);
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO was written";
  ::close(reader);
}

TEST(DesktopFiles, ARecorderLogOfAnotherUserIsNotWritten) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  sim::TempDesktop desktop;
  ASSERT_TRUE(sim::MakeDesktopFolder());
  GiveToOtherUser(sim::DesktopPath("shell.log"), other);
  ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_EQ(ContentsOf(sim::DesktopPath("shell.log")), "the other user's\n");
}

// The desktop's process and named-object folders are the user's alone: one
// another user made, or a link to one, is refused with the folder and why,
// and nothing of the user's is made in it.
TEST(DesktopFiles, AProcessOrObjectFolderOfAnotherUserIsNotUsed) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  struct Case {
    const char* folder;
    bool link;  // a link to the other user's folder, else that folder itself
    bool (*use)();
  } cases[] = {
      {"proc", false, [] { return EnsureChannel(nullptr); }},
      {"proc", true, [] { return EnsureChannel(nullptr); }},
      {"objects", false, [] { return CreateMutexA(nullptr, FALSE, "Local\\DesktopFilesTest") != nullptr; }},
      {"objects", true, [] { return CreateMutexA(nullptr, FALSE, "Local\\DesktopFilesTest") != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.link ? " as a link" : ""));
    sim::TempDesktop desktop;
    ASSERT_TRUE(sim::MakeDesktopFolder());
    const fs::path folder = sim::DesktopPath(c.folder);
    const fs::path theirs = fs::path(desktop.root()) / "theirs";
    fs::create_directory(theirs);
    ::chmod(theirs.c_str(), 0777);
    ASSERT_EQ(::chown(theirs.c_str(), other.uid(), other.gid()), 0);
    if (c.link) {
      fs::create_directory_symlink(theirs, folder);
    } else {
      fs::rename(theirs, folder);
    }
    const fs::path used = c.link ? theirs : folder;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(c.use());
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("the desktop's " + std::string(c.folder) + " folder cannot be used: " + folder.string() +
                        (c.link ? " is a symbolic link" : " belongs to another user")),
              std::string::npos)
        << told;
    EXPECT_TRUE(fs::is_empty(used)) << "something was made in the other user's folder";
  }
}

// The desktop's change counter that is a FIFO, or another user's file, is
// neither mapped nor waited on: the desktop is refused, and that is told
// naming the file.
TEST(DesktopFiles, AChangeCounterThatIsAFifoOrAnotherUsersIsRefused) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  struct Case {
    const char* name;
    void (*plant)(const std::string& path, const testing_support::SecondUser& other);
  } cases[] = {
      {"a FIFO", [](const std::string& path, const testing_support::SecondUser&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"another user's", [](const std::string& path, const testing_support::SecondUser& other) { GiveToOtherUser(path, other); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::TempDesktop desktop;
    ASSERT_TRUE(sim::MakeDesktopFolder());
    const std::string counter = sim::DesktopPath("generation");
    ::unlink(counter.c_str());
    c.plant(counter, other);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(sim::DesktopFolderRefused());
    EXPECT_FALSE(sim::MakeDesktopFolder());
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("the desktop cannot be used: its change counter " + counter), std::string::npos) << told;
  }
}

}  // namespace

namespace {

// The desktop's shell log, which every outlook-host session step reads,
// planted by another user while the folder was open to others: a FIFO is
// not waited on and that user's file is not read; the log reads as empty.
TEST(DesktopFiles, AShellLogThatIsAFifoOrAnotherUsersIsNeitherWaitedOnNorRead) {
  testing_support::SecondUser other;
  TV_NEED_SECOND_USER(other);
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "another user's file");
    sim::TempDesktop desktop;
    ASSERT_TRUE(sim::MakeDesktopFolder());
    const std::string log = sim::DesktopPath("shell.log");
    ::unlink(log.c_str());
    if (fifo) {
      ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
      ASSERT_EQ(::chown(log.c_str(), other.uid(), other.gid()), 0);
    } else {
      std::ofstream(log) << "1\t2\topen\tC:\\planted.exe\t\t\t1\n";
      ASSERT_EQ(::chown(log.c_str(), other.uid(), other.gid()), 0);
    }
    const std::optional<size_t> calls =
        testing_support::ReadWithoutWaitingOn(log, [] { return sim::ShellCalls().size(); });
    ASSERT_TRUE(calls.has_value()) << "the shell log " << log << " was waited on";
    EXPECT_EQ(*calls, 0u) << "the other user's shell log was read";
  }
}


// Root, who runs the tests, may open whatever is left in the desktop folder;
// a user may not open another user's file of mode 0600, nor a FIFO with
// nobody reading it for writing. What the open itself refuses is refused
// and told all the same, naming the file, and neither used nor changed;
// with nothing left at the name the desktop takes the call untold. Each
// case runs in a child that becomes the second user, in a desktop of that
// user's where root left the file.
TEST(DesktopFiles, AFileThisUserMayNotEvenOpenIsRefusedAndTold) {
  testing_support::SecondUser user;
  TV_NEED_SECOND_USER(user);
  enum Left { kNothing, kRootsFile, kFifo };
  // Each call that uses one of the files, and whether the desktop took it.
  const auto write_state = [] {
    sim::AddProcess({1200, "C:\\Office\\WINWORD.EXE", "", false, false, false});
    return fs::exists(sim::DesktopPath("state"));
  };
  const auto make_mutex = [] { return CreateMutexA(nullptr, FALSE, "Local\\DesktopFilesTest") != nullptr; };
  const auto record_shell_call = [] {
    ShellExecuteA(nullptr, "open", "https://example.com/", nullptr, nullptr, SW_SHOWNORMAL);
    const std::string log = sim::DesktopPath("shell.log");
    struct stat st {};
    return ::lstat(log.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ContentsOf(log).find("example.com") != std::string::npos;
  };
  const std::string mutex = "objects/Local%5CDesktopFilesTest";
  const struct {
    const char* file;
    Left left;
    bool (*use)();
  } cases[] = {
      {"state.lock", kNothing, write_state},      {"state.lock", kRootsFile, write_state},
      {mutex.c_str(), kNothing, make_mutex},      {mutex.c_str(), kRootsFile, make_mutex},
      {"shell.log", kNothing, record_shell_call}, {"shell.log", kRootsFile, record_shell_call},
      {"shell.log", kFifo, record_shell_call},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.left == kNothing ? " not there" : c.left == kFifo ? " as a FIFO" : " as root's"));
    sim::TempDesktop desktop;
    const std::string planted = sim::DesktopPath(c.file);
    fs::create_directory(sim::DesktopPath("objects"));
    ASSERT_EQ(::chmod(sim::DesktopPath("objects").c_str(), 0700), 0);
    ::unlink(planted.c_str());
    const auto give_root_to = [&](uid_t uid, gid_t gid) {
      ASSERT_EQ(::chown(desktop.root().c_str(), uid, gid), 0);
      for (const auto& entry : fs::recursive_directory_iterator(desktop.root())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
      }
    };
    give_root_to(user.uid(), user.gid());
    if (c.left == kRootsFile) {
      std::ofstream(planted) << "root's\n";
      ASSERT_EQ(::chmod(planted.c_str(), 0600), 0);
    } else if (c.left == kFifo) {
      ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
      ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    }
    const std::string refusal = "the desktop file " + planted + " is not used: ";
    EXPECT_EXIT(
        {
          if (::setgid(user.gid()) != 0 || ::setuid(user.uid()) != 0) std::_Exit(2);
          // The death test reads standard error itself: what the call tells
          // goes to a file of the child's instead.
          const std::string errors = desktop.root() + "/told";
          const int to = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
          const int saved = ::dup(STDERR_FILENO);
          if (to < 0 || saved < 0 || ::dup2(to, STDERR_FILENO) < 0) std::_Exit(3);
          const bool taken = c.use();
          ::dup2(saved, STDERR_FILENO);
          const std::string told = ContentsOf(errors);
          const size_t first = told.find(refusal);
          const bool ok = c.left == kNothing ? taken && told.empty()
                                             : !taken && first != std::string::npos &&
                                                   told.find(refusal, first + 1) == std::string::npos;
          if (!ok) std::fprintf(stderr, "taken: %d, told: %s\n", taken, told.c_str());
          std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (c.left == kRootsFile) {
      EXPECT_EQ(ContentsOf(planted), "root's\n");
    }
    give_root_to(0, 0);
  }
}

}  // namespace
