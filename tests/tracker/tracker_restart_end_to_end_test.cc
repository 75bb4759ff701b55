// The tracking period changed in the settings dialog, as the user changes
// it: the add-in, loaded from its registration, starts a new tlwatch, which
// asks the running copy to close and takes the day's files over once that
// copy has ended. The granule file then holds the day once, in whole lines.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "platform/win/sim/settle.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/win32.h"
#include "tests/addin_shared/installed_addin_test.h"
#include "tests/addin_shared/installed_tracker.h"

namespace {

namespace sim = platform::win::sim;

class TrackerRestartEndToEndTest : public InstalledAddInTest {
 protected:
  // Monday morning's slots: twelve minutes of typing in one document.
  TrackerRestartEndToEndTest() {
    std::ofstream slots(Data("tracker_slots20240311.out"), std::ios::binary);
    for (int at = 32400; at < 33120; at += 60) {
      slots << "|StartTime:" << at << "|EndTime:" << at + 60
            << "|AppName:Microsoft Word|AppType:2|KeyEntry:x|WordDocName:Report.doc|\n";
    }
  }
  ~TrackerRestartEndToEndTest() override { KillTrackersLeftRunning(); }

  // The tray window of a copy other than `not_of`, and its process, waiting
  // for it; null when none came.
  static HWND TrayOfAnotherCopy(DWORD not_of, pid_t* pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTrackerWaitMs);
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

  static bool Exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
  }
};

TEST_F(TrackerRestartEndToEndTest, ChangingTheTrackingPeriodHandsTheDaysFilesOver) {
  const std::string granules = Data("tracker_granules20240311.out");
  const pid_t first = StartTracker(root_);
  ASSERT_GT(first, 0);
  ASSERT_NE(sim::WaitForWindow(kTrayClass, kTrayTitle, kTrackerWaitMs), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Read(granules).find("</slot>") != std::string::npos; }));

  Play("explorer folder Tallyvane\n"
       "click \"Se&ttings...\"\n"
       "dialog pick GranuleSizeCombo \"6 minutes\"\n"
       "dialog click SaveandCloseButton\n");
  ASSERT_TRUE(WaitUntil([&] { return Exited(first); })) << "the running copy was not asked to close";
  pid_t second = 0;
  const HWND tray = TrayOfAnotherCopy(static_cast<DWORD>(first), &second);
  ASSERT_NE(tray, nullptr) << "no new copy was started";
  PostMessage(tray, WM_DESTROY, 0, 0);
  // The host started it, so another process reaps it.
  ASSERT_TRUE(WaitUntil([&] { return ::kill(second, 0) != 0; })) << "the new copy did not end";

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
