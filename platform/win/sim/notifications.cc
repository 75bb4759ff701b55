// What the user and the system do to the programs: input for the hooks,
// power broadcasts, tray clicks and menu choices.
#include "platform/win/sim/input.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"

namespace platform::win::sim {
namespace {

// Where moves without a target take the cursor: a few pixels further, so
// that the sampler counts them as a real move.
constexpr LONG kMoveStep = 5;
constexpr LONG kScreenWidth = 1280;

}  // namespace

void Type(int count) { FeedInput(InputEvent{InputKind::kKey, count}); }

void MoveMouse(int count) {
  if (count <= 0) return;
  POINT p = Snapshot()->cursor;
  p.x = static_cast<LONG>((p.x + static_cast<int64_t>(count) * kMoveStep) % kScreenWidth);
  MoveMouse(count, p);
}

void MoveMouse(int count, POINT to) {
  if (count <= 0) return;
  SetCursor(to);
  FeedInput(InputEvent{InputKind::kMove, count});
}

void Click(int count) { FeedInput(InputEvent{InputKind::kClick, count}); }

void PowerBroadcast(WPARAM code) {
  std::vector<HWND> targets;
  for (const Window& w : Snapshot()->windows) {
    if (!w.simulated && w.parent == 0 && IsLive(w)) targets.push_back(HandleFromNumber<HWND>(w.handle));
  }
  for (HWND hwnd : targets) SendMessageA(hwnd, WM_POWERBROADCAST, code, 0);
}

bool TrayClick(UINT mouse_message) {
  auto s = Snapshot();
  if (s->tray_icons.empty()) return false;
  const TrayIcon& icon = s->tray_icons.front();
  SendMessageA(HandleFromNumber<HWND>(icon.hwnd), icon.callback_message, icon.id,
               static_cast<LPARAM>(mouse_message));
  return true;
}

void ChooseMenu(UINT id) { ChooseMenu(MenuChoice{true, id, std::string()}); }

void ChooseMenu(const std::string& text) { ChooseMenu(MenuChoice{false, 0, text}); }

void ChooseMenu(const MenuChoice& choice) {
  Update([&](DesktopState& s) {
    s.menu_choices.push_back(choice);
    return true;
  });
}

}  // namespace platform::win::sim
