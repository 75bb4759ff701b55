/*
 * Holds this process's registered classes and windows in one mutex-guarded table that is never
 * freed. Each lookup returns a copy, so callers work on values taken under the lock rather than on
 * the table itself.
 */
#include "platform/win/local_windows.h"

#include <unistd.h>

#include <map>
#include <mutex>

namespace platform::win {
namespace {

struct Table {
  std::mutex mu;
  std::map<std::string, WNDCLASSA> classes;
  std::map<uint32_t, LocalWindow> windows;
};

// Never destroyed: the message reader thread may use it during exit.
Table& table() {
  static Table& t = *new Table;
  return t;
}

}  // namespace

// Asks the kernel on every call, unlike GetCurrentThreadId, which caches the number per thread.
DWORD OwnThreadId() { return static_cast<DWORD>(::gettid()); }
DWORD OwnProcessId() { return static_cast<DWORD>(::getpid()); }

bool AddLocalClass(const std::string& name, const WNDCLASSA& wc) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  // The first registration of a name wins; a second one leaves the stored class as it was.
  return t.classes.emplace(name, wc).second;
}

std::optional<WNDCLASSA> FindLocalClass(const std::string& name) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.classes.find(name);
  if (it == t.classes.end()) return std::nullopt;
  return it->second;
}

void AddLocalWindow(const LocalWindow& window) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  // Adding a handle again replaces its entry.
  t.windows[NumberFromHandle(window.hwnd)] = window;
}

std::optional<LocalWindow> FindLocalWindow(HWND hwnd) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.windows.find(NumberFromHandle(hwnd));
  if (it == t.windows.end()) return std::nullopt;
  return it->second;
}

void RemoveLocalWindows(const std::vector<uint32_t>& handles) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  for (uint32_t h : handles) t.windows.erase(h);
}

void ResetLocalWindows() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.mu);
  t.classes.clear();
  t.windows.clear();
}

}  // namespace platform::win
