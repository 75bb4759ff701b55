// Writing the product's registry values as the installer and the user's
// settings leave them, for tests and benchmarks that prepare a system root.
#pragma once

#include <string>

#include "platform/win/win32_registry.h"

// A text value under the product's key of `hive`.
inline void SetProductText(HKEY hive, const char* name, const std::string& value) {
  HKEY key = nullptr;
  RegCreateKeyExA(hive, "Software\\hollowMeridian\\Tallyvane", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}
