// The uninstaller as a user meets it: installed by the setup program into a
// fresh system root and started from the installation folder, with no
// setting to say where the installer service is.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/setup/install_manifest.h"
#include "platform/win/registry_store.h"
#include "platform/win/system_root.h"
#include "tests/platform_win/temp_system_root.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace reg = platform::win::registry;

// Runs a program with this process's environment; its exit status.
int RunProgram(std::vector<std::string> argv) {
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid;
  if (::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProductKeyExists() {
  DWORD status = 0;
  const auto machine = reg::ReadHive(reg::Root::kLocalMachine, &status);
  return machine == nullptr || machine->Find("Software\\hollowMeridian\\Tallyvane") != nullptr;
}

TEST(InstalledUninstaller, RemovesWhatWasInstalledThroughTheSystemsMsiexec) {
  platform::win::testing::TempSystemRoot root;
  ::unsetenv("TALLYVANE_MSIEXEC");
  // In the system root, and in a folder of the user's choosing outside it.
  const fs::path outside = root.path().string() + "-chosen";
  for (const fs::path& folder : {root.path() / "Program Files" / "Tallyvane", outside / "Tallyvane"}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(RunProgram({TV_BINARY_DIR "/platform/setup/tallyvane-setup", "install", "--prefix", folder.string()}), 0);
    ASSERT_TRUE(fs::is_regular_file(folder / "uninstaller"));
    ASSERT_FALSE(fs::exists(folder / "msiexec")) << "the installer service is the system's, not the installation's";
    ASSERT_TRUE(fs::is_regular_file(fs::path(platform::win::SystemProgramsFolder()) / "msiexec"));
    ASSERT_TRUE(ProductKeyExists());

    EXPECT_EQ(RunProgram({(folder / "uninstaller").string()}), 0);
    // msiexec runs on after the uninstaller and drops the installation's
    // record once everything in it is gone.
    const std::string manifest = platform::setup::ManifestPath(TV_PRODUCT_CODE);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fs::exists(manifest) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(fs::exists(manifest));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(ProductKeyExists());
  }
  EXPECT_FALSE(fs::exists(outside)) << "made by the install, so taken back with it";
  fs::remove_all(outside);
}

}  // namespace
