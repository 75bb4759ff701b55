// Windows, messages, timers, menus, cursor and icons: the user32 subset the
// product calls, with the documented names and values.
//
// Windows live on the shared desktop (platform/win/sim): top-level windows of
// every process are visible to every other process that uses the same system
// root, and messages posted to a window of another process reach that
// process's queue. Window procedures run on the thread that created the
// window, inside its GetMessage/PeekMessage or its own SendMessage.
//
// Thread and process ids are the Linux ones (gettid(), getpid()).
// Message times are milliseconds of the platform clock, truncated to 32 bits.
#pragma once

#include <cstdint>

#include "platform/win/win32_types.h"

#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif

struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;

typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t ULONG_PTR;
typedef DWORD_PTR* PDWORD_PTR;
typedef UINT* PUINT;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_QUIT 0x0012
#define WM_TIMECHANGE 0x001E
#define WM_NCMOUSEMOVE 0x00A0
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_POWERBROADCAST 0x0218
#define WM_HOTKEY 0x0312
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_POWERBROADCAST codes (wParam).
#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMQUERYSTANDBY 0x0001
#define PBT_APMQUERYSUSPENDFAILED 0x0002
#define PBT_APMQUERYSTANDBYFAILED 0x0003
#define PBT_APMSUSPEND 0x0004
#define PBT_APMSTANDBY 0x0005
#define PBT_APMRESUMECRITICAL 0x0006
#define PBT_APMRESUMESUSPEND 0x0007
#define PBT_APMRESUMESTANDBY 0x0008
#define PBT_APMBATTERYLOW 0x0009
#define PBT_APMPOWERSTATUSCHANGE 0x000A
#define PBT_APMOEMEVENT 0x000B
#define PBT_APMRESUMEAUTOMATIC 0x0012

// PeekMessage.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// SendMessageTimeout.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002

// GetWindow.
#define GW_OWNER 4

// Window creation. Without WS_CHILD the parent given to CreateWindowEx is
// the new window's owner.
#define WS_CHILD 0x40000000L
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// ShowWindow states, also taken by ShellExecute.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5

// Menus.
#define MF_BYCOMMAND 0x0000
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

// Icons and resources.
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x0000
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// Error codes of this facility.
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_NOT_ENOUGH_QUOTA 1816L

// Classes and windows. Window handles are 32-bit numbers shared by every
// process of the desktop. Windows of another process can be queried but not
// destroyed (ERROR_ACCESS_DENIED), as on Windows.
ATOM RegisterClassA(const WNDCLASSA* wc);
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Sends WM_DESTROY to the window procedure, then removes the window, its
// descendants and its timers. Only the creating thread may destroy it.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Answers WM_GETTEXTLENGTH/WM_GETTEXT from the window's text, WM_CLOSE by
// destroying the window; 0 for every other message.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Messages. Order of retrieval: sent messages (run at once), posted
// messages, WM_QUIT, then WM_TIMER (low priority, at most one pending per
// timer). GetMessage returns 0 for WM_QUIT, -1 on an invalid window filter.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT min_filter, UINT max_filter);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT min_filter, UINT max_filter, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Asynchronous. To a window of another process: delivered to that process's
// queue and noted in the desktop's record of posts to foreign windows; to a
// simulated window: only noted. Fails (ERROR_INVALID_WINDOW_HANDLE) for a
// window that does not exist or whose process has ended.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Only to threads of this process that have a message queue (they made a
// window, or called GetMessage/PeekMessage); else ERROR_INVALID_THREAD_ID.
BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// To a window of the calling thread: calls its procedure. To a window of
// another thread or process: WM_GETTEXTLENGTH and WM_GETTEXT are answered
// from the window's text as shared on the desktop (a control text when it
// has one, else its title); other messages are delivered to the owner's
// procedure without waiting, and the result is 0. A hung window answers
// nothing: SendMessage waits until it recovers or is gone.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// As SendMessage, with a time limit: returns 0 and ERROR_TIMEOUT for a hung
// window, at once with SMTO_ABORTIFHUNG, otherwise after `timeout_ms` of
// clock time (at once under a manual or file clock, where no clock time can
// pass during the call). Non-zero on success with the result in *result.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                            UINT timeout_ms, PDWORD_PTR result);

// Timers, driven by the platform clock. Only for windows of this process
// (or NULL: a thread timer with a new id); timer procedures are not
// supported (ERROR_INVALID_PARAMETER). Periods below 10 ms count as 10 ms.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Window queries over the shared desktop.
// FindWindowEx with parent NULL searches top-level windows (class and title
// must match exactly when given); with a parent, its direct children in
// z-order. The search starts after `child_after` (NULL: from the first).
HWND FindWindowExA(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR title);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// The caption, without sending a message: the number of characters copied
// (at most max_count - 1, always terminated); 0 for an empty title (last
// error 0), a title that cannot be read (ERROR_ACCESS_DENIED) or a window
// that does not exist (ERROR_INVALID_WINDOW_HANDLE).
int GetWindowTextA(HWND hwnd, LPSTR text, int max_count);
// GW_OWNER only: the window's direct owner, or NULL.
HWND GetWindow(HWND hwnd, UINT command);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// The thread id, and the process id in *process_id; 0 and 0 for NULL or a
// window that does not exist.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);
BOOL GetCursorPos(LPPOINT point);

// Menus, owned by the creating process. A menu's items are kept in order;
// MF_BYCOMMAND searches submenus too.
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
int GetMenuItemCount(HMENU menu);
// DeleteMenu also destroys a submenu of the item; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
// The previous state (MF_CHECKED or MF_UNCHECKED), or (DWORD)-1 when there
// is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
// With text NULL: the length of the item's text. Otherwise the characters
// copied (at most max_count - 1, terminated). 0 when there is no such item.
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int max_count, UINT flags);
// Nobody clicks here: the choice comes from the desktop's queue of scripted
// choices (sim::ChooseMenu, the scenario's "menu choose"), one per call, and
// the menu as shown is recorded (sim::ShownMenu). A choice that names no
// enabled command item, or an empty queue, dismisses the menu (0); such a
// choice is kept with the menu (sim::TakeUnmatchedMenuChoices). With
// TPM_RETURNCMD the command id is returned, otherwise WM_COMMAND is posted to
// `owner` and the result is non-zero when a command was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);

// Icons and module handles: stand-in handles, no images. LoadImage and
// LoadIcon with a module handle give a handle per resource id
// (sim::IconResourceId tells it back); without one they give NULL.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT load);
BOOL DestroyIcon(HICON icon);

// The unsuffixed names product code is written with (an ANSI build).
inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
inline HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menu,
                           HINSTANCE instance, LPVOID param) {
  return CreateWindowExA(ex_style, class_name, title, style, x, y, width, height, parent, menu,
                         instance, param);
}
inline LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}
inline BOOL GetMessage(LPMSG msg, HWND hwnd, UINT min_filter, UINT max_filter) {
  return GetMessageA(msg, hwnd, min_filter, max_filter);
}
inline BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT min_filter, UINT max_filter, UINT remove) {
  return PeekMessageA(msg, hwnd, min_filter, max_filter, remove);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }
inline BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return PostMessageA(hwnd, msg, wparam, lparam);
}
inline BOOL PostThreadMessage(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) {
  return PostThreadMessageA(thread_id, msg, wparam, lparam);
}
inline LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return SendMessageA(hwnd, msg, wparam, lparam);
}
inline LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags,
                                  UINT timeout_ms, PDWORD_PTR result) {
  return SendMessageTimeoutA(hwnd, msg, wparam, lparam, flags, timeout_ms, result);
}
inline HWND FindWindowEx(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR title) {
  return FindWindowExA(parent, child_after, class_name, title);
}
inline int GetWindowText(HWND hwnd, LPSTR text, int max_count) {
  return GetWindowTextA(hwnd, text, max_count);
}
inline BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuA(menu, position, flags, id, text);
}
inline BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  return ModifyMenuA(menu, position, flags, id, text);
}
inline int GetMenuString(HMENU menu, UINT item, LPSTR text, int max_count, UINT flags) {
  return GetMenuStringA(menu, item, text, max_count, flags);
}
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconA(instance, name); }
inline HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT load) {
  return LoadImageA(instance, name, type, cx, cy, load);
}
