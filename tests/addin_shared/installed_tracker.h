// The tracker beside the installed add-in: tlwatch copied into the
// installation of a test's system root, as the setup puts it there, and
// started as the user's session starts it. For tests built with
// TV_BINARY_DIR, after InstalledAddInTest has made the root.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win/sim/shared_desktop.h"

inline constexpr char kTrayClass[] = "TallyvaneSysTrayIcon";
inline constexpr char kTrayTitle[] = "Tallyvane Activity Tracker";
// How long a test waits for the tracker to come, write or end.
inline constexpr int kTrackerWaitMs = 20000;

// Copies tlwatch into `root`'s installation, once.
inline void InstallTracker(const std::string& root) {
  const std::filesystem::path installed = root + "/install/tlwatch";
  if (std::filesystem::exists(installed)) return;
  std::filesystem::copy_file(std::string(TV_BINARY_DIR) + "/tracker/tlwatch", installed);
  std::filesystem::permissions(installed, std::filesystem::perms::owner_all);
}

// Starts the installed tlwatch; its process, which the caller reaps.
inline pid_t StartTracker(const std::string& root) {
  InstallTracker(root);
  const std::string program = root + "/install/tlwatch";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits (bounded by kTrackerWaitMs) until `ready` holds; false when it
// never did.
template <typename Ready>
bool WaitUntil(Ready ready) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTrackerWaitMs);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Ends whatever copy a failed test left running, before its root goes.
inline void KillTrackersLeftRunning() {
  for (const platform::win::sim::Window& w : platform::win::sim::Snapshot()->windows) {
    if (!w.simulated && platform::win::sim::IsLive(w) && w.class_name == kTrayClass) {
      ::kill(static_cast<pid_t>(w.pid), SIGKILL);
    }
  }
}
