// Notification-area icons (shell32), kept on the shared desktop.
#include <algorithm>
#include <cstring>

#include "platform/win/sim/shared_desktop.h"
#include "platform/win/win32_shell.h"

namespace {

// The tip field holds 127 characters and a terminating zero; a caller that
// filled all 128 gets its text cut rather than read past the field.
std::string TipOf(const NOTIFYICONDATAA& data) {
  return std::string(data.szTip, strnlen(data.szTip, sizeof data.szTip - 1));
}

void Apply(const NOTIFYICONDATAA& data, platform::win::sim::TrayIcon* icon) {
  if (data.uFlags & NIF_MESSAGE) icon->callback_message = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon->icon = platform::win::NumberFromHandle(data.hIcon);
  if (data.uFlags & NIF_TIP) icon->tip = TipOf(data);
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  using namespace platform::win;
  if (data == nullptr || message > NIM_DELETE || !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint32_t hwnd = NumberFromHandle(data->hWnd);
  bool done = sim::Update([&](sim::DesktopState& s) {
    auto it = std::find_if(s.tray_icons.begin(), s.tray_icons.end(), [&](const sim::TrayIcon& t) {
      return t.hwnd == hwnd && t.id == data->uID;
    });
    bool exists = it != s.tray_icons.end();
    if (message == NIM_ADD) {
      if (exists) return false;
      sim::TrayIcon icon;
      icon.hwnd = hwnd;
      icon.id = data->uID;
      Apply(*data, &icon);
      s.tray_icons.push_back(icon);
      return true;
    }
    if (!exists) return false;
    if (message == NIM_MODIFY) {
      Apply(*data, &*it);
    } else {
      s.tray_icons.erase(it);
    }
    return true;
  });
  if (!done) SetLastError(ERROR_INVALID_PARAMETER);
  return done ? TRUE : FALSE;
}
