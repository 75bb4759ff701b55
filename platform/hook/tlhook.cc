/*
 * Keeps the list of windows the hook was installed on and turns each simulated input event into
 * notifications posted to all of them. installHooks checks the window and the fault switch,
 * registers OnInput as the input handler and adds the window once. removeHooks drops one window,
 * or all of them for NULL, then unregisters. The list is guarded by a mutex.
 */
#include "platform/hook/tlhook.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win/local_windows.h"
#include "platform/win/sim/input.h"

namespace {

using platform::win::sim::InputEvent;
using platform::win::sim::InputKind;

struct Hooked {
  std::mutex mu;
  std::vector<HWND> windows;
};

// Never destroyed: input may arrive on the message reader thread at exit.
Hooked& hooked() {
  static Hooked& h = *new Hooked;
  return h;
}

void PostTimes(const std::vector<HWND>& windows, int count, UINT msg, WPARAM wparam) {
  for (int i = 0; i < count; ++i) {
    for (HWND hwnd : windows) PostMessageA(hwnd, msg, wparam, 0);
  }
}

void OnInput(const InputEvent& event) {
  // Works on a copy of the list, so no message is posted while the lock is held, and a window
  // removed meanwhile may still get this event.
  std::vector<HWND> windows;
  {
    Hooked& h = hooked();
    std::lock_guard<std::mutex> g(h.mu);
    windows = h.windows;
  }
  using platform::hook::kKeyboardNotification;
  using platform::hook::kMouseNotification;
  switch (event.kind) {
    case InputKind::kKey:
      PostTimes(windows, event.count, kKeyboardNotification, 0);
      break;
    case InputKind::kMove:
      PostTimes(windows, event.count, kMouseNotification, WM_MOUSEMOVE);
      break;
    case InputKind::kClick:
      // For each click, the down message goes to every window before the up message goes to any.
      // With windows A and B, one click posts A down, B down, A up, B up.
      for (int i = 0; i < event.count; ++i) {
        PostTimes(windows, 1, kMouseNotification, WM_LBUTTONDOWN);
        PostTimes(windows, 1, kMouseNotification, WM_LBUTTONUP);
      }
      break;
  }
}

}  // namespace

long installHooks(HWND hwnd) {
  if (!platform::win::FindLocalWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (platform::win::sim::HookInstallFails()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  platform::win::sim::SetInputHandler(OnInput);
  if (!platform::win::sim::RegisterHook(hwnd)) return 0;
  Hooked& h = hooked();
  std::lock_guard<std::mutex> g(h.mu);
  // A window already listed is not added again, so it still gets one message per event.
  if (std::find(h.windows.begin(), h.windows.end(), hwnd) == h.windows.end()) h.windows.push_back(hwnd);
  return 1;
}

void removeHooks(HWND hwnd) {
  {
    Hooked& h = hooked();
    std::lock_guard<std::mutex> g(h.mu);
    std::erase_if(h.windows, [&](HWND w) { return hwnd == nullptr || w == hwnd; });
  }
  platform::win::sim::UnregisterHooks(hwnd);
}
