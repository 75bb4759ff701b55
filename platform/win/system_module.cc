// The own executable as the one module of the process, and stand-in icons.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/win32_system.h"

namespace {

// The classic image base, so the handle looks like one.
const HMODULE kOwnModule = platform::win::HandleFromNumber<HMODULE>(0x00400000u);
// Stand-in icon handles: this base plus the resource number.

const std::string& OwnPath() {
  static const std::string path = [] {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
  }();
  return path;
}

bool EndsWithExe(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
  if (module != nullptr && module != kOwnModule) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::string& path = OwnPath();
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > size) {
    std::memcpy(file_name, path.data(), size - 1);
    file_name[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(file_name, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleA(LPCSTR module_name) {
  if (module_name == nullptr) return kOwnModule;
  std::string_view name(module_name);
  if (EndsWithExe(name)) name.remove_suffix(4);  // the product names its programs as on Windows
  char resolved[PATH_MAX];
  if (::realpath(std::string(name).c_str(), resolved) != nullptr && OwnPath() == resolved) return kOwnModule;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

