// Notification-area icons and ShellExecute: the shell32 subset the product
// calls, with the documented names and values.
//
// The notification area is part of the shared desktop: icons are recorded
// there (sim::TrayIcons), and the scenario or a test clicks them
// (sim::TrayClick), which sends the icon's callback message to its window.
#pragma once

#include "platform/win/win32_types.h"
#include "platform/win/win32_user.h"

struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
};
typedef NOTIFYICONDATAA* PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

// ShellExecute results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// NIM_ADD fails when the icon (window, id) exists, NIM_MODIFY and NIM_DELETE
// when it does not. Only the fields named in uFlags are taken; the tip is
// cut to 127 characters even when the caller did not terminate it.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);

// Every call is recorded on the desktop (sim::ShellCalls). Then, never
// through a shell, with an argument vector:
//  - "msiexec" (any case, with or without ".exe") is handed to the msiexec
//    stand-in: the program named by $TALLYVANE_MSIEXEC when set, else
//    `msiexec` found as Windows finds a system program: next to the calling
//    program, in the system-programs folder (SystemProgramsFolder()), then
//    on PATH;
//  - a file that is an executable program (the name as given, or without a
//    trailing ".exe") is started;
//  either with the parameters split at blanks, when only the user or root
//  can change the program and the folders that hold it (trusted_path.h);
//  otherwise it is told on standard error and SE_ERR_ACCESSDENIED returned;
//  - anything else (documents, addresses) is handed to the opener program
//    named by $TALLYVANE_OPENER, with the file as its one argument.
// Returns a value above 32 when a program was started or only the record
// was made because no opener is configured; SE_ERR_FNF when a program that
// should start could not be found or started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT show);

inline BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAA data) {
  return Shell_NotifyIconA(message, data);
}
inline HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                              LPCSTR directory, INT show) {
  return ShellExecuteA(owner, verb, file, parameters, directory, show);
}
