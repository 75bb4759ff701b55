// Writing the product's registry values as the installer and the user's
// settings leave them, for tests and benchmarks that prepare a system root,
// and reading back what a session left.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "platform/win/win32_registry.h"

// A text value under `key_path` of `hive`.
inline void SetRegistryText(HKEY hive, const char* key_path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  RegCreateKeyExA(hive, key_path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

// A text value under the product's key of `hive`.
inline void SetProductText(HKEY hive, const char* name, const std::string& value) {
  SetRegistryText(hive, "Software\\hollowMeridian\\Tallyvane", name, value);
}

// A text value under the product's key of `hive`; "(missing)" when there is none.
inline std::string ProductText(HKEY hive, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, "Software\\hollowMeridian\\Tallyvane", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return "(missing)";
  }
  std::string value = "(missing)";
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    value.assign(size, '\0');
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
    value.resize(std::min<size_t>(size, value.find('\0')));  // without the terminator
  }
  RegCloseKey(key);
  return value;
}

// Every value under the product's key of `hive`, by name: its type, ":"
// and its bytes as stored.
inline std::map<std::string, std::string> ProductValues(HKEY hive) {
  std::map<std::string, std::string> values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(hive, "Software\\hollowMeridian\\Tallyvane", 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD name_size = sizeof name;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::string data(size, '\0');
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    values[name] = std::to_string(type) + ":" + data.substr(0, size);
  }
  RegCloseKey(key);
  return values;
}
