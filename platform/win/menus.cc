// Popup menus (user32) of this process, and TrackPopupMenuEx answered from
// the desktop's scripted choices.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/win/local_reset.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/sim/sim.h"
#include "platform/win/text_copy.h"

namespace platform::win {
namespace {

// The flags an item keeps; the others only say how to find or build it.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR;
// As a position, this appends to the end before any lookup, whatever MF_BYPOSITION says.
constexpr UINT kAtEnd = 0xFFFFFFFFu;

// A popup item keeps its submenu's handle number with id 0; any other item keeps its command id
// with submenu 0.
struct Item {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  uint32_t submenu = 0;
};

// All menus of the process, by handle number, under one mutex. Handles count up from 0x20001 and
// are never handed out twice.
struct Menus {
  std::mutex mu;
  std::map<uint32_t, std::vector<Item>> by_handle;
  uint32_t next_handle = 0x20001;
};

Menus& menus() {
  static Menus& m = *new Menus;
  return m;
}

// Where an item is: its menu's items and its index there.
struct Place {
  std::vector<Item>* items = nullptr;
  size_t index = 0;
};

// Depth-first search by command id; popup items are searched but never matched themselves. `seen`
// stops a menu that contains itself from being searched again.
Place FindCommand(Menus& m, uint32_t menu, UINT id, std::set<uint32_t>& seen) {
  auto it = m.by_handle.find(menu);
  if (it == m.by_handle.end() || !seen.insert(menu).second) return {};
  std::vector<Item>& items = it->second;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].submenu == 0 && items[i].id == id) return Place{&items, i};
    if (items[i].submenu != 0) {
      Place p = FindCommand(m, items[i].submenu, id, seen);
      if (p.items != nullptr) return p;
    }
  }
  return {};
}

// REQUIRES m.mu held. Sets the last error when there is no such item.
Place Locate(Menus& m, HMENU menu, UINT position, UINT flags) {
  auto it = m.by_handle.find(NumberFromHandle(menu));
  if (it == m.by_handle.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return {};
  }
  // By position, only the menu's own items count. By command, submenus are searched too, so the
  // place found may lie in a submenu's list.
  if (flags & MF_BYPOSITION) {
    if (position < it->second.size()) return Place{&it->second, position};
  } else {
    std::set<uint32_t> seen;
    Place p = FindCommand(m, NumberFromHandle(menu), position, seen);
    if (p.items != nullptr) return p;
  }
  SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return {};
}

// REQUIRES m.mu held.
bool BuildItem(Menus& m, UINT flags, UINT_PTR id_or_submenu, LPCSTR text, Item* item) {
  // Only the kept flags are stored, so a lookup flag such as MF_BYPOSITION never stays on an item.
  item->flags = flags & kItemFlags;
  if (flags & MF_POPUP) {
    item->submenu = static_cast<uint32_t>(id_or_submenu);
    // The submenu must already exist here, because the item refers to it by number.
    if (!m.by_handle.count(item->submenu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
  } else {
    item->id = static_cast<UINT>(id_or_submenu);
  }
  // A separator keeps no text even when given some; a null text leaves the text empty.
  if (!(flags & MF_SEPARATOR) && text != nullptr) item->text = text;
  return true;
}

// REQUIRES m.mu held.
void Destroy(Menus& m, uint32_t menu) {
  auto it = m.by_handle.find(menu);
  if (it == m.by_handle.end()) return;
  // The entry is moved out and erased before the recursion, so a submenu that lists this menu
  // again finds nothing and the recursion stops.
  std::vector<Item> items = std::move(it->second);
  m.by_handle.erase(it);
  for (const Item& i : items) {
    if (i.submenu != 0) Destroy(m, i.submenu);
  }
}

// REQUIRES m.mu held.
void Flatten(Menus& m, uint32_t menu, int depth, std::set<uint32_t>& seen,
             std::vector<sim::MenuEntry>* out) {
  auto it = m.by_handle.find(menu);
  // Pre-order: each item is followed by its submenu's items one depth deeper, and a menu reached a
  // second time is left out.
  if (it == m.by_handle.end() || !seen.insert(menu).second) return;
  for (const Item& i : it->second) {
    out->push_back(sim::MenuEntry{depth, i.flags, i.id, i.text});
    if (i.submenu != 0) Flatten(m, i.submenu, depth + 1, seen, out);
  }
}

std::vector<sim::MenuEntry> Contents(HMENU menu) {
  Menus& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  std::vector<sim::MenuEntry> out;
  std::set<uint32_t> seen;
  Flatten(m, NumberFromHandle(menu), 0, seen, &out);
  return out;
}

bool Choosable(const sim::MenuEntry& e) {
  // Popups and separators cannot be chosen, and neither can grayed or disabled items.
  return !(e.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR));
}

// The command a scripted choice picks from the shown menu, or 0.
UINT Resolve(const sim::MenuChoice& choice, const std::vector<sim::MenuEntry>& shown) {
  for (const sim::MenuEntry& e : shown) {
    // The choice names its item by id or by text, and the first choosable match in flattened order
    // wins.
    bool named = choice.by_id ? e.id == choice.id : e.text == choice.text;
    if (named && Choosable(e)) return e.id;
  }
  return 0;
}

}  // namespace

// Forgets every menu, but the handle counter keeps counting, so old handles stay invalid.
void ResetMenus() {
  Menus& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  m.by_handle.clear();
}

}  // namespace platform::win

using platform::win::HandleFromNumber;
using platform::win::NumberFromHandle;

HMENU CreatePopupMenu() {
  auto& m = platform::win::menus();
  std::lock_guard<std::mutex> g(m.mu);
  uint32_t h = m.next_handle++;
  m.by_handle[h];
  return HandleFromNumber<HMENU>(h);
}

BOOL DestroyMenu(HMENU menu) {
  auto& m = platform::win::menus();
  std::lock_guard<std::mutex> g(m.mu);
  if (!m.by_handle.count(NumberFromHandle(menu))) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  platform::win::Destroy(m, NumberFromHandle(menu));
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
  using namespace platform::win;
  auto& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  auto it = m.by_handle.find(NumberFromHandle(menu));
  Item item;
  if (it == m.by_handle.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!BuildItem(m, flags, id_or_submenu, text, &item)) return FALSE;
  // No lookup is needed for kAtEnd or for a by-position index at or past the end. With three
  // items, position 5 by position appends the item as the fourth.
  if (position == kAtEnd || ((flags & MF_BYPOSITION) && position >= it->second.size())) {
    it->second.push_back(item);
    return TRUE;
  }
  // By command, the new item goes before the matching item, inside whichever submenu holds it.
  Place p = Locate(m, menu, position, flags);
  if (p.items == nullptr) return FALSE;
  p.items->insert(p.items->begin() + static_cast<long>(p.index), item);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  auto& m = platform::win::menus();
  std::lock_guard<std::mutex> g(m.mu);
  auto it = m.by_handle.find(NumberFromHandle(menu));
  if (it == m.by_handle.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(it->second.size());
}

namespace {

BOOL TakeOut(HMENU menu, UINT position, UINT flags, bool destroy_submenu) {
  using namespace platform::win;
  auto& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  Place p = Locate(m, menu, position, flags);
  if (p.items == nullptr) return FALSE;
  Item item = (*p.items)[p.index];
  p.items->erase(p.items->begin() + static_cast<long>(p.index));
  // DeleteMenu destroys a popup item's submenu. RemoveMenu leaves it alive, so its handle stays
  // usable.
  if (destroy_submenu && item.submenu != 0) Destroy(m, item.submenu);
  return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, true); }

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return TakeOut(menu, position, flags, false); }

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text) {
  using namespace platform::win;
  auto& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  Place p = Locate(m, menu, position, flags);
  Item item;
  if (p.items == nullptr || !BuildItem(m, flags, id_or_submenu, text, &item)) return FALSE;
  Item old = (*p.items)[p.index];
  (*p.items)[p.index] = item;
  // A replaced submenu is destroyed unless the new item points at the same one.
  if (old.submenu != 0 && old.submenu != item.submenu) Destroy(m, old.submenu);
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  using namespace platform::win;
  auto& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  // `check` also carries MF_BYPOSITION, so it doubles as the lookup flags.
  Place p = Locate(m, menu, id, check);
  if (p.items == nullptr) return static_cast<DWORD>(-1);
  Item& item = (*p.items)[p.index];
  DWORD previous = item.flags & MF_CHECKED;
  // Only MF_CHECKED changes. The result is the old MF_CHECKED bit, or -1 as a DWORD when the item
  // is missing.
  item.flags = (item.flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return previous;
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR text, int max_count, UINT flags) {
  using namespace platform::win;
  auto& m = menus();
  std::lock_guard<std::mutex> g(m.mu);
  Place p = Locate(m, menu, id, flags);
  if (p.items == nullptr) return 0;
  const std::string& s = (*p.items)[p.index].text;
  // With a null buffer, only the text's length is returned.
  if (text == nullptr) return static_cast<int>(s.size());
  return static_cast<int>(CopyBounded(s, text, static_cast<size_t>(std::max(max_count, 0))));
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int, int, HWND owner, LPTPMPARAMS) {
  using namespace platform::win;
  // Checks the handle first; an unknown menu fails here with ERROR_INVALID_MENU_HANDLE.
  if (GetMenuItemCount(menu) < 0) return FALSE;
  std::vector<sim::MenuEntry> shown = Contents(menu);
  UINT chosen = 0;
  // Records the shown menu and consumes the front scripted choice. A choice that matches nothing
  // is still consumed and kept in unmatched_choices with this menu. With no choices queued, the
  // result is 0.
  sim::Update([&](sim::DesktopState& s) {
    s.shown_menu = shown;
    if (!s.menu_choices.empty()) {
      chosen = Resolve(s.menu_choices.front(), shown);
      if (chosen == 0) s.unmatched_choices.push_back({s.menu_choices.front(), shown});
      s.menu_choices.pop_front();
    }
    return true;
  });
  // With TPM_RETURNCMD, the command id itself is returned and nothing is posted; otherwise a
  // chosen command goes to the owner as WM_COMMAND.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen != 0 && owner != nullptr) PostMessageA(owner, WM_COMMAND, chosen, 0);
  return chosen != 0 ? TRUE : FALSE;
}

namespace platform::win::sim {

std::vector<MenuEntry> MenuContents(HMENU menu) { return Contents(menu); }

}  // namespace platform::win::sim
