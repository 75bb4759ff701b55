#include "tracker/tray.h"

#include <cstdlib>
#include <cstring>

#include "common/trace.h"
#include "common/winutils.h"
#include "common/winutils_crash.h"
#include "platform/hook/tlhook.h"
#include "tracker/crash_relaunch.h"
#include "tracker/dde_client.h"
#include "tracker/granularizer_thread.h"
#include "tracker/hex_text.h"
#include "tracker/project_menu.h"
#include "tracker/sampler.h"
#include "tracker/slot_file.h"
#include "tracker/tray_state.h"

TV_VERSION_RECORD(tray_cc)

namespace tracker {
namespace {

constexpr UINT kIconId = 1;

// Reads an installation flag; only the exact text "true" turns it on.
void readModeFlag(const char* valueName, const char* settingName, bool& flag,
                  const TraceFunction& traceFunction_) {
  char buffer[128] = {};
  if (winGetRegistryKey(valueName, buffer, sizeof buffer, HKEY_LOCAL_MACHINE) && buffer[0] != '\0') {
    flag = std::strcmp(buffer, "true") == 0;
    TRACE(2, "set " << settingName << " to " << (flag ? 1 : 0));
  }
}

// The folder of a program's full path, with its separator; a name without
// one stays whole.
std::string folderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(0, cut + 1);
}

NOTIFYICONDATA iconData() {
  const TrayState& tray = trayState();
  NOTIFYICONDATA data = {};
  data.cbSize = sizeof data;
  data.hWnd = tray.window;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_TRAYNOTIFY;
  data.hIcon = tray.userEnabled ? tray.enabledIcon : tray.disabledIcon;
  // The notification area holds 127 characters of a tip; a longer override
  // project name is cut there.
  std::strncpy(data.szTip, tray.tip.c_str(), sizeof data.szTip - 1);
  return data;
}

struct MenuItem {
  bool present;
  UINT flags;
  UINT_PTR id;
  const char* text;
  const char* failure;
};

void appendItems(const TraceFunction& traceFunction_) {
  TrayState& tray = trayState();
  const UINT enabledCheck = tray.userEnabled ? MF_CHECKED : MF_UNCHECKED;
  const MenuItem items[] = {
      {tray.tallynetMode, MF_STRING, SHOWWEB, "Show Tallynet Data", "InsertMenu for SHOWWEB failed "},
      {true, MF_STRING | enabledCheck, ENABLED, "Tallyvane Enabled", "InsertMenu for ENABLED failed "},
      {tray.tallyvaneMode && tray.projectMenu != nullptr, MF_POPUP,
       reinterpret_cast<UINT_PTR>(tray.projectMenu), "Set Override Project", "InsertMenu for subMenu failed "},
      {tray.tallynetMode, MF_SEPARATOR, 0, nullptr, "InsertMenu for separator failed "},
      {tray.tallynetMode, MF_STRING, REFRESH_UPLOAD, "Force Tallynet Refresh",
       "InsertMenu for REFRESH_UPLOAD failed "},
      {tray.tallynetMode, MF_STRING, CONFIGURE, "Configure Tallynet...", "InsertMenu for REFRESH_UPLOAD failed "},
      {tray.tallynetMode, MF_SEPARATOR, 0, nullptr, "InsertMenu for separator failed "},
      {true, MF_STRING, HELP, "Help", "InsertMenu for HELP failed "},
      {true, MF_STRING, EXIT, "Exit", "InsertMenu for EXIT failed "},
  };
  for (const MenuItem& item : items) {
    if (!item.present) continue;
    if (!InsertMenu(tray.menu, static_cast<UINT>(-1), MF_BYPOSITION | item.flags, item.id, item.text)) {
      TRACE(3, item.failure << GetLastError());
    }
  }
}

// Ends the process as the tray has always done when it cannot be built.
// The granularizer thread already runs: it is stopped, with the slots
// written, before the exit runs the destructors of what it uses.
[[noreturn]] void failInit(const TraceFunction& traceFunction_, const char* what) {
  TRACE(3, what << GetLastError());
  closeSlotFile();
  stopGranularizerThread();
  std::exit(1);
}

void winTermAtExit() { winTerm(); }

}  // namespace

void winInit() {
  TRACE_FUNCTION("[tracker]", "winInit");
  TrayState& tray = trayState();
  char program[500] = {};
  GetModuleFileName(nullptr, program, sizeof program);
  program[sizeof program - 1] = '\0';
  const HMODULE module = GetModuleHandle(program);
  if (module != nullptr) {
    tray.enabledIcon = static_cast<HICON>(LoadImage(module, MAKEINTRESOURCE(3), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
    tray.disabledIcon = static_cast<HICON>(LoadImage(module, MAKEINTRESOURCE(2), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  }
  tray.installFolder = folderOf(program);
  TRACE(1, "path to Tallyvane installation is " << tray.installFolder);

  readModeFlag("Tallyvane Mode", "tallyvaneMode", tray.tallyvaneMode, traceFunction_);
  readModeFlag("Tallynet Mode", "tallynetMode", tray.tallynetMode, traceFunction_);

  WNDCLASS windowClass = {};
  windowClass.lpfnWndProc = trayWindowProc;
  windowClass.hIcon = tray.enabledIcon;
  windowClass.lpszClassName = kTrayClassName;
  if (RegisterClass(&windowClass) == 0) failInit(traceFunction_, "Window class creation error ");
  tray.window = CreateWindowEx(0, kTrayClassName, kTrayTitle, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (tray.window == nullptr) failInit(traceFunction_, "Window creation error ");
  tray.menu = CreatePopupMenu();
  if (tray.menu == nullptr) failInit(traceFunction_, "Menu creation error ");
  tray.projectMenu = CreatePopupMenu();
  if (tray.projectMenu == nullptr) TRACE(3, "submenu creation error " << GetLastError());
  winPopulateProjectMenu(tray.projectMenu);
  TRACE(2, "Main window and popup menu created");
  appendItems(traceFunction_);

  tray.mainThreadId = GetCurrentThreadId();
  NOTIFYICONDATA icon = iconData();
  if (!Shell_NotifyIcon(NIM_ADD, &icon)) TRACE(3, "Shell error " << GetLastError());
  SetTimer(tray.window, SAMPLE_TIMER_ID, 1000, nullptr);
  ddeInit();
  TRACE(2, "Try installing hooks for window " << handleHex(tray.window));
  if (installHooks(tray.window) != 0) {
    TRACE(2, "Hooks installed OK ");
  } else {
    TRACE(2, "Hook error " << GetLastError());
  }
  std::atexit(winTermAtExit);
  prepareCrashRelaunch(tray.installFolder.c_str());
  SetUnhandledExceptionFilter(winException);
}

LRESULT trayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD mainThread = trayState().mainThreadId;
  if (mainThread != 0) {
    if (message == WM_POWERBROADCAST) {
      PostThreadMessage(mainThread, message, wParam, lParam);
    } else if (message == WM_TRAYNOTIFY && lParam == WM_RBUTTONDOWN) {
      PostThreadMessage(mainThread, WM_TRAYMENU, 0, 0);
    } else if (message == WM_TRAYNOTIFY && lParam == WM_LBUTTONDBLCLK) {
      PostThreadMessage(mainThread, WM_TRAYDBLCLK, 0, 0);
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void winUpdateSystray() {
  TRACE_FUNCTION("[tracker]", "winUpdateSystray");
  TrayState& tray = trayState();
  ModifyMenu(tray.menu, ENABLED, MF_BYCOMMAND | MF_STRING | (tray.userEnabled ? MF_CHECKED : MF_UNCHECKED),
             ENABLED, "Tallyvane Enabled");
  NOTIFYICONDATA icon = iconData();
  Shell_NotifyIcon(NIM_MODIFY, &icon);
}

void winToggleEnabled() {
  TRACE_FUNCTION("[tracker]", "winToggleEnabled");
  TrayState& tray = trayState();
  TRACE(1, "Flip userEnabled from " << tray.userEnabled << " to " << !tray.userEnabled);
  tray.userEnabled = !tray.userEnabled;
  winUpdateSystray();
  if (tray.userEnabled) {
    TRACE(2, "reenable - discard previous slot");
    processTimerPop(false, true);
  } else {
    TRACE(2, "disable - flush out current slot");
    processTimerPop(true, false);
  }
}

void winTerm() {
  TRACE_FUNCTION("[tracker]", "winTerm");
  TrayState& tray = trayState();
  TRACE(2, "Removing hooks for " << handleHex(tray.window));
  removeHooks(tray.window);
  NOTIFYICONDATA icon = {};
  icon.cbSize = sizeof icon;
  icon.hWnd = tray.window;
  icon.uID = kIconId;
  Shell_NotifyIcon(NIM_DELETE, &icon);
  if (tray.window != nullptr) DestroyWindow(tray.window);
  tray.mainThreadId = 0;
  tray.window = nullptr;
  ddeTerm();
}

}  // namespace tracker
