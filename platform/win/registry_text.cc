/*
 * Reads a REG_SZ value with two queries: the first learns its type and byte size, the second fills
 * a buffer that size, then trailing terminators are dropped.
 */
#include "platform/win/registry_text.h"

namespace platform::win {

std::optional<std::string> ReadRegistryText(HKEY key, const char* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
    return std::nullopt;
  }
  std::string data(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  while (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

}  // namespace platform::win
