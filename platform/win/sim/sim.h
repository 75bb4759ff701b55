// Scripting the simulated desktop, and reading what the program under test
// did to it. Tests call this in-process; the scenario player calls it from
// its own process. Every change is written to the shared desktop at once, so
// a program running in another process sees it at its next call.
// Thread-safe. The model types are in desktop_state.h.
#pragma once

#include <string>
#include <vector>

#include "platform/win/sim/desktop_state.h"
#include "platform/win/win32_user.h"

namespace platform::win::sim {

// ---- Windows of simulated programs ----

// Adds a window; a handle of 0 gets a fresh one. NULL when the handle is
// taken or the parent does not exist. Children keep the order they are
// added in (their z-order, first on top).
HWND AddWindow(Window window);
// Adds the window, or replaces the one with its handle (keeping its place).
bool PutWindow(const Window& window);
// Removes the window and its descendants.
bool RemoveWindow(HWND hwnd);
bool SetTitle(HWND hwnd, const std::string& title);
bool SetControlText(HWND hwnd, const std::string& text);
bool SetHung(HWND hwnd, bool hung);
bool SetTitleUnreadable(HWND hwnd, bool unreadable);
// NULL: no foreground window.
bool SetForeground(HWND hwnd);
void SetCursor(POINT point);

// ---- Processes, version resources, DDE servers ----

// Adds the process, or replaces the one with its pid.
void AddProcess(const Process& process);
void RemoveProcess(DWORD pid);
void SetVersionResource(const std::string& path, const VersionResource& resource);
void RemoveVersionResource(const std::string& path);
// Adds the server item, or replaces the one with its service, topic and item.
void AddDdeServer(const DdeServer& server);
// Stops every item of that service and topic.
void RemoveDdeServer(const std::string& service, const std::string& topic);

// ---- Input and notifications ----

// Keyboard and mouse input, for every hooked window of the desktop. A move
// also moves the cursor: by `count` times 5 pixels to the right (wrapping at
// 1280) unless a target is given. A click is a left button press and release.
void Type(int count);
void MoveMouse(int count);
void MoveMouse(int count, POINT to);
void Click(int count);
// Sends WM_POWERBROADCAST with `code` to every top-level window of the
// programs on the desktop (not to simulated ones).
void PowerBroadcast(WPARAM code);
// Sends the first tray icon's callback message with lParam `mouse_message`
// (WM_RBUTTONDOWN for a right click, WM_LBUTTONDBLCLK for a double click).
// False when there is no icon.
bool TrayClick(UINT mouse_message);
// Queues the answer of the next TrackPopupMenuEx: a command id, or the text
// of an item (submenus included).
void ChooseMenu(UINT id);
void ChooseMenu(const std::string& text);
void ChooseMenu(const MenuChoice& choice);

// ---- Fault switches ----

void SetHookInstallFails(bool fails);
void SetDdeInitializeFails(bool fails);

// ---- Recorders ----

struct ShellCall {
  DWORD pid = 0;  // the calling process
  uint32_t owner = 0;
  std::string verb;
  std::string file;
  std::string parameters;
  std::string directory;
  int show = 0;
};

struct PostedMessage {
  DWORD from_pid = 0;
  uint32_t hwnd = 0;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

std::vector<TrayIcon> TrayIcons();
// Every ShellExecute call on the desktop, oldest first.
std::vector<ShellCall> ShellCalls();
// Every message posted to a window of another program, oldest first.
std::vector<PostedMessage> ForeignPosts();
// The menu as the last TrackPopupMenuEx showed it.
std::vector<MenuEntry> ShownMenu();
// The scripted choices that matched no command of the menu they answered,
// oldest first; they are taken off the desktop.
std::vector<UnmatchedMenuChoice> TakeUnmatchedMenuChoices();
// The scripted choices no menu has answered yet, oldest first; they are
// taken off the desktop.
std::vector<MenuChoice> TakeWaitingMenuChoices();
// A menu of this process as it stands.
std::vector<MenuEntry> MenuContents(HMENU menu);
// The resource id an icon handle was loaded from (0 when not one of ours).
int IconResourceId(HICON icon);

// ---- Whole desktop ----

// An empty desktop: clears the shared state and recorders, and forgets this
// process's classes, windows, queues, timers, menus and DDE instances.
void Reset();

}  // namespace platform::win::sim
