#include "platform/win/spawn.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <map>
#include <string>

#include "tests/platform_win/temp_system_root.h"
#include "tests/platform_win/wait_for.h"

namespace platform::win {
namespace {

TEST(SpawnDetachedTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  testing::TempSystemRoot scratch;
  const auto out = scratch.path() / "out";
  // Were this run by a shell, the ';' and the quote would split or fail it.
  const std::string tricky = "a b;c 'd' $HOME";
  DWORD pid = 0;
  ASSERT_TRUE(SpawnDetached({"/bin/sh", "-c", "printf '%s\\n' \"$1\" > \"$2\"", "sh", tricky, out.string()}, &pid));
  EXPECT_NE(pid, 0u);
  EXPECT_EQ(testing::WaitForFileLine(out), tricky + "\n");
}

// A pipe the caller holds open (even one not marked close-on-exec) does not
// reach the program, and its standard files lead nowhere: a reader of the
// caller's output is not kept waiting by it.
TEST(SpawnDetachedTest, TheProgramHoldsNoneOfTheCallersFiles) {
  testing::TempSystemRoot scratch;
  const auto out = scratch.path() / "fds";
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  // The shell's own files, listed by a command whose output alone is redirected.
  ASSERT_TRUE(SpawnDetached({"/bin/sh", "-c", "ls -l /proc/$$/fd > \"$1.part\" && mv \"$1.part\" \"$1\"", "sh",
                             out.string()}));
  testing::WaitForFileLine(out);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  // The shell keeps its own files (the redirect, a saved copy) beside them.
  std::map<std::string, std::string> files;
  std::ifstream listing(out);
  const std::regex entry(R"(.* (\d+) -> (.*))");
  for (std::string line; std::getline(listing, line);) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) files[m[1]] = m[2];
  }
  EXPECT_EQ(files["0"], "/dev/null");
  EXPECT_EQ(files["2"], "/dev/null");
  for (const auto& [fd, target] : files) EXPECT_EQ(target.rfind("pipe:", 0), std::string::npos) << fd;
}

TEST(SpawnDetachedTest, MissingProgramIsAFailure) {
  EXPECT_FALSE(SpawnDetached({"/nonexistent/program"}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SpawnDetached({"no-such-program-anywhere"}));
  EXPECT_FALSE(SpawnDetached({}));
}

}  // namespace
}  // namespace platform::win
