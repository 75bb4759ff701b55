#include "platform/win/sim/settle.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"

namespace platform::win::sim {
namespace {

constexpr auto kPollStep = std::chrono::microseconds(200);

std::chrono::steady_clock::time_point Deadline(int timeout_ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
}

int64_t IdleSince(DWORD pid) {
  std::ifstream in(ProcessFile(static_cast<pid_t>(pid), ".idle"));
  long long v = -1;
  return (in >> v) ? v : -1;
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
    for (const Window& w : Snapshot()->windows) {
      if (w.simulated || w.pid == self || ignore.count(w.pid) || !IsLive(w)) continue;
      if (IdleSince(w.pid) < elapsed_micros) pending.insert(w.pid);
    }
    if (pending.empty() || std::chrono::steady_clock::now() >= deadline) {
      return std::vector<DWORD>(pending.begin(), pending.end());
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace platform::win::sim
