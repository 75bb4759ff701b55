// The hook library `tlhook` as the tracker links it. The real library
// watches the user's keyboard and mouse; this stand-in receives the
// simulated desktop's input (sim::Type, sim::MoveMouse, sim::Click, or a
// scenario played by another process) and posts, for each event, to every
// window it was installed on:
//   keyboard: message 0x6F2, wParam 0 and lParam 0 (no key identity);
//   mouse:    message 0x6F3, wParam the mouse message (WM_MOUSEMOVE for a
//             move; WM_LBUTTONDOWN then WM_LBUTTONUP for a click), lParam 0.
#pragma once

#include "platform/win/win32_user.h"

namespace platform::hook {

constexpr UINT kKeyboardNotification = 0x6F2;
constexpr UINT kMouseNotification = 0x6F3;

}  // namespace platform::hook

extern "C" {

// Non-zero on success. 0 when `hwnd` is not a window of this process
// (ERROR_INVALID_WINDOW_HANDLE), when the desktop's fault switch says so
// (sim::SetHookInstallFails; ERROR_ACCESS_DENIED) or when the desktop cannot
// be written. Installing on the same window again is harmless.
long installHooks(HWND hwnd);

// Stops posting to `hwnd`, or to every window of this process for NULL.
// May be called any number of times.
void removeHooks(HWND hwnd);

}
