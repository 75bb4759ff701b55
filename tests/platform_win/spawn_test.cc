#include "platform/win/spawn.h"

#include <gtest/gtest.h>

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

TEST(SpawnDetachedTest, MissingProgramIsAFailure) {
  EXPECT_FALSE(SpawnDetached({"/nonexistent/program"}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SpawnDetached({"no-such-program-anywhere"}));
  EXPECT_FALSE(SpawnDetached({}));
}

}  // namespace
}  // namespace platform::win
