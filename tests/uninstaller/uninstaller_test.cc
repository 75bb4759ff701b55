#include "uninstaller/uninstaller.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/setup/install_manifest.h"
#include "platform/setup/installer.h"
#include "platform/setup/msiexec.h"
#include "platform/setup/results.h"
#include "tests/platform_win/temp_system_root.h"
#include "tests/platform_win/wait_for.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kUninstaller = TV_BINARY_DIR "/uninstaller/uninstaller";

class UninstallerTest : public ::testing::Test {
 protected:
  ~UninstallerTest() override { ::unsetenv("TALLYVANE_MSIEXEC"); }

  // Stands in for msiexec: writes the arguments it got, one per line, and
  // then a line "end".
  void InstallRecorder() {
    const fs::path script = root_.path() / "msiexec-recorder";
    const std::string record = Record().string();
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << ".new'\n"
                          << "echo end >> '" << record << ".new'\nmv '" << record << ".new' '" << record << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("TALLYVANE_MSIEXEC", script.c_str(), 1);
  }
  fs::path Record() const { return root_.path() / "msiexec-arguments"; }

  // Runs the uninstaller program and returns its exit status.
  static int RunProgram(std::vector<std::string> args) {
    args.insert(args.begin(), kUninstaller);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawn(&pid, kUninstaller.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  platform::win::testing::TempSystemRoot root_;
};

TEST_F(UninstallerTest, StartsMsiexecWithRemovalAndTheProductCodeWhateverTheCommandLine) {
  InstallRecorder();
  for (const char* command_line : {"", "/quiet", "anything at all"}) {
    SCOPED_TRACE(command_line);
    std::string text(command_line);
    EXPECT_EQ(WinMain(nullptr, nullptr, text.data(), 1), 0);
    EXPECT_EQ(platform::win::testing::WaitForFileLine(Record()), std::string("/x\n") + TV_PRODUCT_CODE + "\nend\n");
    fs::remove(Record());
  }
}

TEST_F(UninstallerTest, ExitsWithZeroWhenMsiexecCannotStartOrTheProductIsMissing) {
  ::setenv("TALLYVANE_MSIEXEC", (root_.path() / "no-such-msiexec").c_str(), 1);
  EXPECT_EQ(RunProgram({}), 0);
  ::unsetenv("TALLYVANE_MSIEXEC");
  EXPECT_EQ(RunProgram({"extra", "words"}), 0);  // nothing installed: msiexec fails, the uninstaller does not
}

TEST_F(UninstallerTest, RemovesAnInstallationThroughTheRealMsiexec) {
  platform::setup::InstallOptions options = platform::setup::DefaultInstallOptions();
  options.install_dir = (root_.path() / "Program Files/Tallyvane").string();
  options.resources_dir = (root_.path() / "no resources").string();
  std::ostringstream out, err;
  ASSERT_EQ(platform::setup::Install(options, out, err), platform::setup::kSuccess) << err.str();
  ASSERT_TRUE(fs::exists(fs::path(options.install_dir) / "uninstaller"));
  const std::string manifest = platform::setup::ManifestPath(options.product_code);
  // In the build tree msiexec does not stand beside the uninstaller as it
  // does in an installation: name it.
  ::setenv("TALLYVANE_MSIEXEC", platform::setup::MsiexecPath().c_str(), 1);

  EXPECT_EQ(RunProgram({}), 0);
  // msiexec runs on after the uninstaller; give it a generous while.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::exists(manifest) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(fs::exists(manifest));
  EXPECT_FALSE(fs::exists(options.install_dir));
}

}  // namespace
