/*
 * GetEnvironmentVariableA over the process environment.
 */
#include <cstdlib>
#include <cstring>

#include "platform/win/win32_system.h"

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = name == nullptr ? nullptr : std::getenv(name);
  if (value == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const size_t length = std::strlen(value);
  // Buffer too small: the needed size with terminator ("abc", size 3, gives 4); when it fits: the
  // length without it (3).
  if (buffer == nullptr || length + 1 > size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}
