// Window classes, window creation and destruction, and the window queries
// (user32), over the shared desktop.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/win/local_windows.h"
#include "platform/win/message_queue.h"
#include "platform/win/process_channel.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/text_copy.h"
#include "platform/win/window_text.h"

namespace platform::win {

const std::string& AnsweredText(const sim::Window& w) {
  return w.control_text ? *w.control_text : w.title;
}

bool IsTextMessage(UINT msg) { return msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH; }

// WM_GETTEXTLENGTH ignores wparam and lparam; for WM_GETTEXT with text "Hello world" and wparam 5,
// "Hell" is copied and 4 returned.
LRESULT AnswerTextMessage(const std::string& text, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
  return static_cast<LRESULT>(CopyBounded(text, reinterpret_cast<char*>(lparam), wparam));
}

namespace {

}  // namespace
}  // namespace platform::win

using platform::win::HandleFromNumber;
using platform::win::NumberFromHandle;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A failed registration leaves next_atom untouched, so only successful ones use up an atom.
  if (!platform::win::AddLocalClass(wc->lpszClassName, *wc)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Class atoms are the range Windows gives registered classes.
  static std::atomic<ATOM> next_atom{0xC000};
  // Atomic, so registrations on several threads at once each get a distinct atom.
  return next_atom++;
}

HWND CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, LPVOID) {
  using namespace platform::win;
  // Only classes registered in this process are found.
  auto wc = class_name ? FindLocalClass(class_name) : std::nullopt;
  if (!wc) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent != nullptr && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // CW_USEDEFAULT becomes 0, so x = CW_USEDEFAULT with width 200 gives left 0 and right 200.
  auto coordinate = [](int v) { return v == CW_USEDEFAULT ? 0 : v; };
  sim::Window w;
  w.simulated = false;
  w.class_name = class_name;
  w.title = title ? title : "";
  (style & WS_CHILD ? w.parent : w.owner) = NumberFromHandle(parent);
  w.pid = OwnProcessId();
  w.tid = OwnThreadId();
  w.pid_start = sim::OwnStartTime();
  w.rect = RECT{coordinate(x), coordinate(y), coordinate(x) + coordinate(width),
                coordinate(y) + coordinate(height)};
  // Without a channel the window still works in this process; other
  // processes just cannot post to it.
  EnsureChannel(&RoutePacket);
  EnsureQueue();
  // The window is known locally before other processes can see it: a
  // message posted the moment it appears must find where to go.
  bool made = sim::Update([&](sim::DesktopState& s) {
    w.handle = s.AllocateHandle();
    s.windows.push_back(w);
    AddLocalWindow(LocalWindow{HandleFromNumber<HWND>(w.handle), wc->lpfnWndProc, w.tid});
    return true;
  });
  // The lambda may already have added the local entry, so it is taken back when the update is not
  // made.
  if (!made) {
    if (w.handle != 0) RemoveLocalWindows({w.handle});
    return nullptr;
  }
  return HandleFromNumber<HWND>(w.handle);
}

BOOL DestroyWindow(HWND hwnd) {
  using namespace platform::win;
  auto local = FindLocalWindow(hwnd);
  // Only the creating thread may destroy: a known window of another thread or process gets
  // ERROR_ACCESS_DENIED, an unknown handle ERROR_INVALID_WINDOW_HANDLE.
  if (!local || local->tid != OwnThreadId()) {
    SetLastError(local || IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Sent before removal, so the procedure still finds its window in the desktop.
  local->proc(hwnd, WM_DESTROY, 0, 0);
  std::vector<uint32_t> gone;
  sim::Update([&](sim::DesktopState& s) {
    // The copy taken before the removal is compared with what remains, to learn every descendant
    // RemoveWindowTree took, so their local entries and timers go as well.
    auto before = s.windows;
    s.RemoveWindowTree(NumberFromHandle(hwnd));
    for (const sim::Window& w : before) {
      if (s.FindWindow(w.handle) == nullptr) gone.push_back(w.handle);
    }
    return true;
  });
  // Added even when the desktop no longer held it, so its local entry is always dropped.
  gone.push_back(NumberFromHandle(hwnd));
  RemoveLocalWindows(gone);
  KillWindowTimers(gone);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  const platform::win::sim::Window* w = platform::win::sim::Snapshot()->FindWindow(NumberFromHandle(hwnd));
  return w != nullptr && platform::win::sim::IsLive(*w);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace platform::win;
  // A window missing from the snapshot answers 0; WM_CLOSE destroys the window, and every other
  // message returns 0.
  if (IsTextMessage(msg)) {
    auto s = sim::Snapshot();
    const sim::Window* w = s->FindWindow(NumberFromHandle(hwnd));
    return w ? AnswerTextMessage(AnsweredText(*w), msg, wparam, lparam) : 0;
  }
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

HWND FindWindowExA(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR title) {
  using namespace platform::win;
  auto s = sim::Snapshot();
  const uint32_t p = NumberFromHandle(parent);
  const uint32_t after = NumberFromHandle(child_after);
  // With child_after, only siblings after it are considered: for children A, B, C and child_after
  // B, only C is examined; if it is not among the parent's children, nothing is found.
  bool started = after == 0;
  for (const sim::Window& w : s->windows) {
    if (w.parent != p) continue;
    if (!started) {
      started = w.handle == after;
      continue;
    }
    // A nullptr class name or title matches any window.
    if (class_name != nullptr && w.class_name != class_name) continue;
    if (title != nullptr && w.title != title) continue;
    if (!sim::IsLive(w)) continue;
    return HandleFromNumber<HWND>(w.handle);
  }
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam) {
  using namespace platform::win;
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint32_t> top;
  for (const sim::Window& w : sim::Snapshot()->windows) {
    if (w.parent == 0 && sim::IsLive(w)) top.push_back(w.handle);
  }
  // The handles are gathered first, so the callback works on the list as it stood; a FALSE from it
  // stops and returns FALSE.
  for (uint32_t h : top) {
    if (!proc(HandleFromNumber<HWND>(h), lparam)) return FALSE;
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  using namespace platform::win;
  auto s = sim::Snapshot();
  // A stale foreground number, or one of a window that is not live, gives nullptr.
  const sim::Window* w = s->FindWindow(s->foreground);
  return w != nullptr && sim::IsLive(*w) ? HandleFromNumber<HWND>(w->handle) : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  using namespace platform::win;
  const uint32_t h = NumberFromHandle(hwnd);
  return sim::Update([&](sim::DesktopState& s) {
    // Any window in the desktop is accepted, live or not; GetForegroundWindow then reports nullptr
    // for one that is not live.
    if (s.FindWindow(h) == nullptr) return false;
    s.foreground = h;
    return true;
  });
}

int GetWindowTextA(HWND hwnd, LPSTR text, int max_count) {
  using namespace platform::win;
  if (text == nullptr || max_count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Terminated first, so the buffer holds an empty string on every failure below.
  text[0] = '\0';
  auto s = sim::Snapshot();
  const sim::Window* w = sim::FindLiveWindow(*s, hwnd);
  if (w == nullptr) return 0;
  // Distinguished from an empty title, which returns 0 with ERROR_SUCCESS.
  if (w->title_unreadable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // With max_count 5 and title "Notepad", "Note" is copied and 4 returned.
  size_t copied = CopyBounded(w->title, text, static_cast<size_t>(max_count));
  SetLastError(ERROR_SUCCESS);
  return static_cast<int>(copied);
}

HWND GetWindow(HWND hwnd, UINT command) {
  using namespace platform::win;
  if (command != GW_OWNER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = sim::Snapshot();
  const sim::Window* w = sim::FindLiveWindow(*s, hwnd);
  if (w == nullptr) return nullptr;
  // A window without an owner returns nullptr with ERROR_SUCCESS, so the last error tells it apart
  // from failure.
  SetLastError(ERROR_SUCCESS);
  return HandleFromNumber<HWND>(w->owner);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  using namespace platform::win;
  auto s = sim::Snapshot();
  const sim::Window* w = sim::FindLiveWindow(*s, hwnd);
  if (w == nullptr) return FALSE;
  // A window whose rect is unknown refuses with ERROR_ACCESS_DENIED.
  if (rect == nullptr || !w->rect) {
    SetLastError(rect == nullptr ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *rect = *w->rect;
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id) {
  using namespace platform::win;
  auto s = sim::Snapshot();
  const sim::Window* w = sim::FindLiveWindow(*s, hwnd);
  // An unknown window yields process id 0 and thread id 0.
  if (process_id != nullptr) *process_id = w ? w->pid : 0;
  return w ? w->tid : 0;
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *point = platform::win::sim::Snapshot()->cursor;
  return TRUE;
}
