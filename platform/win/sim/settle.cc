#include "platform/win/sim/settle.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"

namespace platform::win::sim {
namespace {

constexpr auto kPollStep = std::chrono::microseconds(200);

std::chrono::steady_clock::time_point Deadline(int timeout_ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
}

// The elapsed time a process reported in `path`; -1 when there is none, or
// the file is refused as the desktop's files are (a link, a FIFO, another
// user's file: told once), which leaves the process unsettled.
int64_t ReadElapsed(const std::string& path) {
  std::string text;
  if (!ReadDesktopFile(path, &text)) return -1;
  std::istringstream in(text);
  long long v = -1;
  return (in >> v) ? v : -1;
}

// The names of the reports of paced work (paced_work.h) in desktop/proc:
// "<pid>.<name>.idle", beside the processes' own "<pid>.idle".
std::vector<std::string> WorkReports() {
  std::vector<std::string> reports;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(ProcessFile(0, "")).parent_path();
  for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(".idle") && std::count(name.begin(), name.end(), '.') == 2) reports.push_back(it->path());
  }
  return reports;
}

// How far the process has handled the clock: its message loop's report,
// or the earliest of its paced work's when that is earlier.
int64_t IdleSince(DWORD pid, const std::vector<std::string>& work_reports) {
  int64_t idle = ReadElapsed(ProcessFile(static_cast<pid_t>(pid), ".idle"));
  const std::string own = std::filesystem::path(ProcessFile(static_cast<pid_t>(pid), ".")).filename().string();
  for (const std::string& report : work_reports) {
    if (std::filesystem::path(report).filename().string().starts_with(own)) {
      idle = std::min(idle, ReadElapsed(report));
    }
  }
  return idle;
}

}  // namespace

HWND WaitForWindow(const std::string& class_name, const std::string& title, int timeout_ms) {
  const auto deadline = Deadline(timeout_ms);
  for (;;) {
    HWND hwnd = FindWindowExA(nullptr, nullptr, class_name.c_str(), title.c_str());
    if (hwnd != nullptr || std::chrono::steady_clock::now() >= deadline) return hwnd;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<DWORD> WaitForIdle(int64_t elapsed_micros, int timeout_ms, const std::set<DWORD>& ignore) {
  const auto deadline = Deadline(timeout_ms);
  const DWORD self = static_cast<DWORD>(::getpid());
  for (;;) {
    std::set<DWORD> pending;
    const std::vector<std::string> work_reports = WorkReports();
    for (const Window& w : Snapshot()->windows) {
      if (w.simulated || w.pid == self || ignore.count(w.pid) || !IsLive(w)) continue;
      if (IdleSince(w.pid, work_reports) < elapsed_micros) pending.insert(w.pid);
    }
    if (pending.empty() || std::chrono::steady_clock::now() >= deadline) {
      return std::vector<DWORD>(pending.begin(), pending.end());
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace platform::win::sim
