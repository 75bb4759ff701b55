// The tracking period changed in the settings dialog, as the user changes
// it: the add-in, loaded from its registration, starts a new tlwatch, which
// asks the running copy to close and takes the day's files over once that
// copy has ended. The granule file then holds the day once, in whole lines.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/win/sim/settle.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/win32.h"
#include "tests/addin_shared/installed_addin_test.h"

namespace {

namespace fs = std::filesystem;
namespace sim = platform::win::sim;

constexpr char kTrayClass[] = "TallyvaneSysTrayIcon";
constexpr char kTrayTitle[] = "Tallyvane Activity Tracker";
constexpr int kWaitMs = 20000;

class TrackerRestartEndToEndTest : public InstalledAddInTest {
 protected:
  // Monday morning's slots: twelve minutes of typing in one document.
  TrackerRestartEndToEndTest() {
    const fs::path installed = root_ + "/install/tlwatch";
    fs::copy_file(std::string(TV_BINARY_DIR) + "/tracker/tlwatch", installed);
    fs::permissions(installed, fs::perms::owner_all);
    std::ofstream slots(Data("tracker_slots20240311.out"), std::ios::binary);
    for (int at = 32400; at < 33120; at += 60) {
      slots << "|StartTime:" << at << "|EndTime:" << at + 60
            << "|AppName:Microsoft Word|AppType:2|KeyEntry:x|WordDocName:Report.doc|\n";
    }
  }
  // Whatever copy a failed test left running ends with the test's root.
  ~TrackerRestartEndToEndTest() override {
    for (const sim::Window& w : sim::Snapshot()->windows) {
      if (!w.simulated && sim::IsLive(w) && w.class_name == kTrayClass) ::kill(static_cast<pid_t>(w.pid), SIGKILL);
    }
  }

  pid_t StartTracker() {
    const std::string program = root_ + "/install/tlwatch";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // The tray window of a copy other than `not_of`, and its process, waiting
  // for it; null when none came.
  static HWND TrayOfAnotherCopy(DWORD not_of, pid_t* pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    do {
      for (const sim::Window& w : sim::Snapshot()->windows) {
        if (!w.simulated && sim::IsLive(w) && w.class_name == kTrayClass && w.pid != not_of) {
          *pid = static_cast<pid_t>(w.pid);
          return platform::win::HandleFromNumber<HWND>(w.handle);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < give_up);
    return nullptr;
  }

  // Waits (bounded) until `ready` holds.
  template <typename Ready>
  static bool WaitFor(Ready ready) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!ready()) {
      if (std::chrono::steady_clock::now() >= give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  static bool Exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
  }
};

TEST_F(TrackerRestartEndToEndTest, ChangingTheTrackingPeriodHandsTheDaysFilesOver) {
  const std::string granules = Data("tracker_granules20240311.out");
  const pid_t first = StartTracker();
  ASSERT_GT(first, 0);
  ASSERT_NE(sim::WaitForWindow(kTrayClass, kTrayTitle, kWaitMs), nullptr);
  ASSERT_TRUE(WaitFor([&] { return Read(granules).find("</slot>") != std::string::npos; }));

  Play("explorer folder Tallyvane\n"
       "click \"Se&ttings...\"\n"
       "dialog pick GranuleSizeCombo \"6 minutes\"\n"
       "dialog click SaveandCloseButton\n");
  ASSERT_TRUE(WaitFor([&] { return Exited(first); })) << "the running copy was not asked to close";
  pid_t second = 0;
  const HWND tray = TrayOfAnotherCopy(static_cast<DWORD>(first), &second);
  ASSERT_NE(tray, nullptr) << "no new copy was started";
  PostMessage(tray, WM_DESTROY, 0, 0);
  // The host started it, so another process reaps it.
  ASSERT_TRUE(WaitFor([&] { return ::kill(second, 0) != 0; })) << "the new copy did not end";

  // The new copy wrote the day at the new period, every granule ended by
  // 18:00, and wrote it last.
  const std::string expected = root_ + "/expected.out";
  const std::string command = testing_support::ShellQuoted(std::string(TV_BINARY_DIR) + "/granularize/granularize") +
                              " -g 6 -o " + testing_support::ShellQuoted(expected) + " " +
                              testing_support::ShellQuoted(Data("tracker_slots20240311.out")) + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Read(granules), Read(expected));
  EXPECT_EQ(Read(granules).find('\0'), std::string::npos);
}

}  // namespace
