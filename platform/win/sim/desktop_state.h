// The shared desktop as plain values: everything that several processes see
// of the simulated Windows desktop. The state lives in one file of the
// system root (see shared_desktop.h), written whole and read whole; this
// header holds the model and its text form.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/win32_user.h"

namespace platform::win::sim {

// A window: either a real window made by a process of this desktop through
// CreateWindowEx (`simulated` false; it lives as long as that process), or a
// window of a simulated program added by a test or a scenario.
struct Window {
  uint32_t handle = 0;  // non-zero
  bool simulated = true;
  std::string class_name;
  std::string title;
  // What WM_GETTEXT answers when set (an edit control's content); otherwise
  // the title answers.
  std::optional<std::string> control_text;
  uint32_t owner = 0;
  uint32_t parent = 0;  // 0: a top-level window
  DWORD pid = 0;
  DWORD tid = 0;
  uint64_t pid_start = 0;  // start time of a real owner process, against pid reuse
  std::optional<RECT> rect;  // nullopt: the rectangle cannot be read
  bool hung = false;          // sent messages are never answered
  bool title_unreadable = false;
};

// A simulated process, as OpenProcess and the module-name calls see it.
struct Process {
  DWORD pid = 0;
  std::string path;       // main module's full path
  std::string base_name;  // empty: the last part of `path`
  bool cannot_open = false;
  bool path_unreadable = false;
  bool base_unreadable = false;
};

// A program file's version resource: the translation table and the string
// tables, keyed "llllcccc" (language and code page in hexadecimal, any case).
struct VersionResource {
  std::vector<std::pair<WORD, WORD>> translations;
  std::map<std::string, std::map<std::string, std::string>> string_tables;
};

// One item a DDE server serves: a reply, or silence (the request times out).
struct DdeServer {
  std::string service;
  std::string topic;
  std::string item;
  bool silent = false;
  std::string reply;
};

// A window whose process installed the hook stand-in on it.
struct Hook {
  uint32_t hwnd = 0;
  DWORD pid = 0;
  uint64_t pid_start = 0;
};

struct TrayIcon {
  uint32_t hwnd = 0;
  UINT id = 0;
  UINT callback_message = 0;
  uint32_t icon = 0;  // the icon handle's number
  std::string tip;
};

// A scripted answer for the next TrackPopupMenuEx: a command id, or an
// item's text.
struct MenuChoice {
  bool by_id = true;
  UINT id = 0;
  std::string text;
  int line = 0;  // the scenario line that queued it; 0: none
};

// One item of a menu as shown, flattened: submenu items follow their
// MF_POPUP item with depth + 1.
struct MenuEntry {
  int depth = 0;
  UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_POPUP, MF_SEPARATOR ...
  UINT id = 0;
  std::string text;
  bool operator==(const MenuEntry&) const = default;
};

// A scripted choice that named no command of the menu it answered, and the
// menu as it was offered.
struct UnmatchedMenuChoice {
  MenuChoice choice;
  std::vector<MenuEntry> offered;
};

struct DesktopState {
  uint32_t next_handle = 0x10000;  // scenario handles are usually below
  uint32_t foreground = 0;
  POINT cursor{0, 0};
  bool hook_install_fails = false;
  bool dde_initialize_fails = false;
  std::vector<Window> windows;  // z-order: top-level and sibling order
  std::vector<Process> processes;
  std::map<std::string, VersionResource> versions;  // key: path in lower case
  std::vector<DdeServer> dde_servers;
  std::vector<Hook> hooks;
  std::vector<TrayIcon> tray_icons;
  std::deque<MenuChoice> menu_choices;
  std::vector<MenuEntry> shown_menu;
  std::vector<UnmatchedMenuChoice> unmatched_choices;

  const Window* FindWindow(uint32_t handle) const;
  Window* FindWindow(uint32_t handle);
  const Process* FindProcess(DWORD pid) const;
  Process* FindProcess(DWORD pid);
  const VersionResource* FindVersion(const std::string& path) const;
  // A handle not in use, advancing next_handle.
  uint32_t AllocateHandle();
  // Removes the window, its descendants, their tray icons and hooks.
  void RemoveWindowTree(uint32_t handle);
};

// Lower-cases ASCII letters (file paths and DDE names compare this way).
std::string LowerAscii(const std::string& text);

// One line of tab-separated fields with backslash escapes, as the desktop's
// files keep them (the state file and the recorders' logs).
std::string JoinFields(const std::vector<std::string>& fields);
std::vector<std::string> SplitFields(const std::string& line);

// The text form: one record per line, fields separated by tabs, with
// backslash escapes for tab, line feed, carriage return and backslash.
// Parsing skips lines it cannot read, so a damaged file loses only those.
std::string SerializeDesktop(const DesktopState& state);
DesktopState ParseDesktop(const std::string& text);

}  // namespace platform::win::sim
