// What only the creating process knows of its windows: the registered
// classes, each window's procedure and creating thread. The shared part of a
// window (class name, title, owner, rectangle ...) is on the desktop.
// Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/win32_user.h"

namespace platform::win {

struct LocalWindow {
  HWND hwnd = nullptr;
  WNDPROC proc = nullptr;
  DWORD tid = 0;
};

// The calling thread's and process's ids, as the desktop records them.
DWORD OwnThreadId();
DWORD OwnProcessId();

// Registers a class of this process; false when the name is taken.
bool AddLocalClass(const std::string& name, const WNDCLASSA& wc);
std::optional<WNDCLASSA> FindLocalClass(const std::string& name);

void AddLocalWindow(const LocalWindow& window);
std::optional<LocalWindow> FindLocalWindow(HWND hwnd);
void RemoveLocalWindows(const std::vector<uint32_t>& handles);

// Forgets every class and window of this process (between tests).
void ResetLocalWindows();

}  // namespace platform::win
