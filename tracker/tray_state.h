// The tray's process-wide state. Touched on the main thread only (the crash
// path aside, which only reads it).
#pragma once

#include <string>

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(tray_state_h)

namespace tracker {

constexpr char kTrayClassName[] = "TallyvaneSysTrayIcon";
constexpr char kTrayTitle[] = "Tallyvane Activity Tracker";

struct TrayState {
  HWND window = nullptr;        // the hidden tray window; null outside winInit..winTerm
  DWORD mainThreadId = 0;       // 0 outside winInit..winTerm
  HMENU menu = nullptr;         // the popup menu of the icon
  HMENU projectMenu = nullptr;  // override projects, rebuilt before each showing
  HICON enabledIcon = nullptr;
  HICON disabledIcon = nullptr;
  std::string installFolder;    // folder of the running program, with its separator
  std::string tip = kTrayTitle;
  bool userEnabled = true;      // tracking on; never stored
  bool tallyvaneMode = false;   // show the override-project submenu
  bool tallynetMode = false;    // show the Tallynet items
  std::string overrideProject;  // written into every slot when not empty
};

TrayState& trayState();

}  // namespace tracker
