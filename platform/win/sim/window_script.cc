// Scripting the windows of simulated programs, the foreground and the cursor.
#include <algorithm>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"

namespace platform::win::sim {
namespace {

// Runs `change` on window `hwnd` inside one Update; when the handle names no window, nothing is
// written and the result is false.
bool ChangeWindow(HWND hwnd, const std::function<void(Window&)>& change) {
  const uint32_t h = NumberFromHandle(hwnd);
  return Update([&](DesktopState& s) {
    Window* w = s.FindWindow(h);
    if (w == nullptr) return false;
    change(*w);
    return true;
  });
}

}  // namespace

HWND AddWindow(Window window) {
  window.simulated = true;
  bool added = Update([&](DesktopState& s) {
    // The fresh handle is taken from the newest state under the desktop lock; a handle already
    // taken, or a named parent that is missing, makes Update write nothing.
    if (window.handle == 0) window.handle = s.AllocateHandle();
    if (s.FindWindow(window.handle) != nullptr) return false;
    if (window.parent != 0 && s.FindWindow(window.parent) == nullptr) return false;
    s.windows.push_back(window);
    return true;
  });
  // `window` is captured by reference, so a handle allocated inside the lambda is the one
  // returned.
  return added ? HandleFromNumber<HWND>(window.handle) : nullptr;
}

bool PutWindow(const Window& window) {
  // Unlike AddWindow, a handle of 0 is refused rather than given a fresh one.
  if (window.handle == 0) return false;
  return Update([&](DesktopState& s) {
    if (window.parent != 0 && s.FindWindow(window.parent) == nullptr) return false;
    Window put = window;
    put.simulated = true;
    // Replacing in place keeps the window's position in `windows`, and with it its z-order among
    // its siblings.
    if (Window* existing = s.FindWindow(window.handle)) {
      *existing = put;
    } else {
      s.windows.push_back(put);
    }
    return true;
  });
}

bool RemoveWindow(HWND hwnd) {
  const uint32_t h = NumberFromHandle(hwnd);
  return Update([&](DesktopState& s) {
    // Only the window itself is checked; RemoveWindowTree then takes its descendants as well.
    if (s.FindWindow(h) == nullptr) return false;
    s.RemoveWindowTree(h);
    return true;
  });
}

bool SetTitle(HWND hwnd, const std::string& title) {
  return ChangeWindow(hwnd, [&](Window& w) { w.title = title; });
}

bool SetControlText(HWND hwnd, const std::string& text) {
  return ChangeWindow(hwnd, [&](Window& w) { w.control_text = text; });
}

bool SetHung(HWND hwnd, bool hung) {
  return ChangeWindow(hwnd, [&](Window& w) { w.hung = hung; });
}

bool SetTitleUnreadable(HWND hwnd, bool unreadable) {
  return ChangeWindow(hwnd, [&](Window& w) { w.title_unreadable = unreadable; });
}

bool SetForeground(HWND hwnd) {
  const uint32_t h = NumberFromHandle(hwnd);
  return Update([&](DesktopState& s) {
    // Handle 0 is accepted and clears the foreground.
    if (h != 0 && s.FindWindow(h) == nullptr) return false;
    s.foreground = h;
    return true;
  });
}

void SetCursor(POINT point) {
  Update([&](DesktopState& s) {
    s.cursor = point;
    return true;
  });
}

}  // namespace platform::win::sim
