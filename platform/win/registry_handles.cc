/*
 * Maps HKEY values to KeyRef entries. The two predefined roots are answered directly, and every
 * other handle is a number in one mutex-guarded table. OpenKeyHandle stores a copy of a KeyRef
 * under a fresh number, ResolveKey copies it back out, and CloseKeyHandle erases it. AccessAllowed
 * decides which rights a root grants.
 */
#include "platform/win/registry_handles.h"

#include <mutex>
#include <unordered_map>

#include "platform/win/administrator.h"

namespace platform::win::registry {
namespace {

// Rights that change a key: set value, create subkey, create link, delete,
// write DAC, write owner.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 |
                                0x00040000 | 0x00080000;

struct HandleTable {
  std::mutex mu;
  std::unordered_map<uint32_t, KeyRef> open;
  // Numbers handed out run from 0x100 up to 0x7FFFFFFF; numbers below 0x100 are never used.
  uint32_t next = 0x100;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

bool AccessAllowed(Root root, REGSAM sam) {
  return root != Root::kLocalMachine || (sam & kWriteRights) == 0 || UserIsAdministrator();
}

bool ResolveKey(HKEY key, KeyRef* ref) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    ref->root = key == HKEY_CURRENT_USER ? Root::kCurrentUser : Root::kLocalMachine;
    ref->path.clear();
    // KEY_ALL_ACCESS includes KEY_SET_VALUE, so a standard user gets only KEY_READ at
    // HKEY_LOCAL_MACHINE.
    ref->access = AccessAllowed(ref->root, KEY_ALL_ACCESS) ? KEY_ALL_ACCESS : KEY_READ;
    ref->predefined = true;
    return true;
  }
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.mu);
  auto it = t.open.find(NumberFromHandle(key));
  if (it == t.open.end()) return false;
  *ref = it->second;
  return true;
}

HKEY OpenKeyHandle(const KeyRef& ref) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.mu);
  // Numbers stay below the predefined range (0x80000000 and up) and skip 0.
  while (t.next == 0 || t.next >= 0x80000000u || t.open.count(t.next) != 0) {
    t.next = t.next >= 0x80000000u ? 0x100 : t.next + 1;
  }
  uint32_t n = t.next++;
  KeyRef stored = ref;
  // A stored entry never passes for a root, even when it was made from a resolved root.
  stored.predefined = false;
  t.open.emplace(n, std::move(stored));
  return HandleFromNumber<HKEY>(n);
}

bool CloseKeyHandle(HKEY key) {
  // Roots are never in the table, so closing one succeeds and changes nothing.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return true;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.mu);
  return t.open.erase(NumberFromHandle(key)) == 1;
}

}  // namespace platform::win::registry
