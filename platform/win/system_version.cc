#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/win32_system.h"

namespace {

// The layer setting "Windows major version"; an unusable value falls back to
// the default with a line on stderr, once.
DWORD MajorVersion() {
  constexpr DWORD kDefault = 6;
  const char* text = std::getenv("TALLYVANE_WINVER");
  if (text == nullptr || *text == '\0') return kDefault;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end == '\0' && v >= 1 && v <= 99) return static_cast<DWORD>(v);
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) {
    std::fprintf(stderr, "TALLYVANE_WINVER=%s is not a major version number; using %lu\n", text,
                 static_cast<unsigned long>(kDefault));
  }
  return kDefault;
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const DWORD major = MajorVersion();
  info->dwMajorVersion = major;
  info->dwMinorVersion = 1;  // XP is 5.1, Windows 7 is 6.1
  info->dwBuildNumber = major == 5 ? 2600 : major == 6 ? 7601 : 0;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}
