// The tray: a hidden window, its icon in the notification area and the
// icon's popup menu, the one-second sampling timer, the DDE client and the
// keyboard and mouse hooks. Main thread only.
#pragma once

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(tray_h)

namespace tracker {

// Messages of the tray window (WM_APP 0x8000, WM_USER 0x400).
constexpr UINT WM_TRAYNOTIFY = 0x8028;  // the icon's callback; lParam the mouse message
constexpr UINT WM_UPLOADNOW = 0x8029;   // to the uploader's windows
constexpr UINT WM_TRAYMENU = 0x802D;    // thread message: show the menu
constexpr UINT WM_TRAYDBLCLK = 0x802E;  // thread message: the icon was double-clicked
constexpr UINT WM_HOOKKBD = 0x6F2;      // from the hook library
constexpr UINT WM_HOOKMOUSE = 0x6F3;    // from the hook library; wParam the mouse message
constexpr UINT_PTR SAMPLE_TIMER_ID = 1234;

// Tray menu commands.
enum TrayCommand : UINT {
  ENABLED = 2,
  HELP = 3,
  EXIT = 4,
  SHOWWEB = 5,
  REFRESH_UPLOAD = 6,
  CONFIGURE = 7,
  NO_OVERRIDE_PROJECT = 99,
  OVERRIDE_PROJECT_BASE = 100,
};

// Builds the tray. Ends the process with exit status 1 when the window class,
// the window or the menu cannot be made; anything else that fails is traced
// and the tracker runs on without it.
void winInit();

// Takes the tray down again. Safe to call more than once.
void winTerm();

LRESULT trayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The ENABLED check mark, the icon and the tip, from the tray state.
void winUpdateSystray();

// Turns tracking off (writing the pending slot) or on (discarding it).
void winToggleEnabled();

}  // namespace tracker
