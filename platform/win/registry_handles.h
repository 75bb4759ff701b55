// The table behind HKEY values: which hive, key and access rights an open
// handle stands for. The predefined roots are always there. Thread-safe.
#pragma once

#include <string>

#include "platform/win/registry_store.h"
#include "platform/win/win32_registry.h"

namespace platform::win::registry {

struct KeyRef {
  Root root = Root::kCurrentUser;
  std::string path;  // below the root; "" is the root itself
  REGSAM access = 0;
  bool predefined = false;  // HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
};

// Looks an open handle up; false for an unknown (or closed) handle. A root's
// rights are read only for a standard user at HKEY_LOCAL_MACHINE.
bool ResolveKey(HKEY key, KeyRef* ref);

// A new handle for `ref` (never a predefined value, never 0).
HKEY OpenKeyHandle(const KeyRef& ref);

// Forgets a handle. False for an unknown handle; predefined handles stay.
bool CloseKeyHandle(HKEY key);

// Whether `sam` may be granted at `root`: writing to HKEY_LOCAL_MACHINE needs
// an administrator.
bool AccessAllowed(Root root, REGSAM sam);

}  // namespace platform::win::registry
