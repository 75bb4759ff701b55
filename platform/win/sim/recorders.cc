// Reading back what programs did to the desktop, and clearing it.
#include <cstdlib>

#include "platform/win/local_reset.h"
#include "platform/win/local_windows.h"
#include "platform/win/message_queue.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"

namespace platform::win::sim {
namespace {

// A missing field reads as 0, and strtoll gives 0 for text without leading digits, so a damaged
// log line yields zeros instead of failing.
long long Number(const std::vector<std::string>& fields, size_t i) {
  return i < fields.size() ? std::strtoll(fields[i].c_str(), nullptr, 10) : 0;
}

std::string Text(const std::vector<std::string>& fields, size_t i) {
  return i < fields.size() ? fields[i] : std::string();
}

}  // namespace

std::vector<TrayIcon> TrayIcons() { return Snapshot()->tray_icons; }

std::vector<ShellCall> ShellCalls() {
  std::vector<ShellCall> calls;
  for (const auto& f : ReadLog("shell.log")) {
    // Fields are taken by position, 0 to 6, into the ShellCall members in order; a short line
    // leaves the rest 0 or empty.
    calls.push_back(ShellCall{static_cast<DWORD>(Number(f, 0)), static_cast<uint32_t>(Number(f, 1)),
                              Text(f, 2), Text(f, 3), Text(f, 4), Text(f, 5),
                              static_cast<int>(Number(f, 6))});
  }
  return calls;
}

std::vector<PostedMessage> ForeignPosts() {
  std::vector<PostedMessage> posts;
  for (const auto& f : ReadLog("posts.log")) {
    posts.push_back(PostedMessage{static_cast<DWORD>(Number(f, 0)), static_cast<uint32_t>(Number(f, 1)),
                                  static_cast<UINT>(Number(f, 2)), static_cast<WPARAM>(Number(f, 3)),
                                  static_cast<LPARAM>(Number(f, 4))});
  }
  return posts;
}

std::vector<MenuEntry> ShownMenu() { return Snapshot()->shown_menu; }

std::vector<UnmatchedMenuChoice> TakeUnmatchedMenuChoices() {
  std::vector<UnmatchedMenuChoice> taken;
  if (Snapshot()->unmatched_choices.empty()) return taken;  // the usual case, without the lock
  Update([&](DesktopState& s) {
    // Checked again inside the update, since another process may have taken them after the
    // snapshot; the swap leaves the desktop's list empty.
    taken.swap(s.unmatched_choices);
    return !taken.empty();
  });
  return taken;
}

std::vector<MenuChoice> TakeWaitingMenuChoices() {
  std::vector<MenuChoice> taken;
  if (Snapshot()->menu_choices.empty()) return taken;
  Update([&](DesktopState& s) {
    // Copied in queue order, oldest choice first, then the queue is emptied in the same write.
    taken.assign(s.menu_choices.begin(), s.menu_choices.end());
    s.menu_choices.clear();
    return !taken.empty();
  });
  return taken;
}

void Reset() {
  // The shared desktop file is cleared first, then this process's own windows, queues, menus and
  // DDE instances.
  ClearDesktop();
  ResetLocalWindows();
  ResetQueues();
  ResetMenus();
  ResetDdeInstances();
}

}  // namespace platform::win::sim
