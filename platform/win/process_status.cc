// Process status (psapi) over the desktop's simulated processes. A process
// handle is the pid with a tag bit, so it holds nothing and needs no table:
// a handle that is never closed leaks nothing.
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/text_copy.h"
#include "platform/win/win32_psapi.h"

namespace {

constexpr uint32_t kProcessTag = 0x40000000u;

HANDLE HandleFor(DWORD pid) { return platform::win::HandleFromNumber<HANDLE>(kProcessTag | pid); }

// The simulated process behind a handle, or nullopt with the last error.
std::optional<platform::win::sim::Process> ProcessOf(HANDLE handle) {
  uint32_t n = platform::win::NumberFromHandle(handle);
  if ((n & kProcessTag) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  auto s = platform::win::sim::Snapshot();
  const platform::win::sim::Process* p = s->FindProcess(n & ~kProcessTag);
  if (p == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  return *p;
}

std::string BaseNameOf(const platform::win::sim::Process& p) {
  if (!p.base_name.empty()) return p.base_name;
  auto cut = p.path.find_last_of("\\/");
  return cut == std::string::npos ? p.path : p.path.substr(cut + 1);
}

// Copies the chosen name of the process behind `handle`.
DWORD CopyName(HANDLE handle, HMODULE module, LPSTR out, DWORD size, bool base) {
  auto p = ProcessOf(handle);
  if (!p) return 0;
  if (module != nullptr || out == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (base ? p->base_unreadable : p->path_unreadable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return static_cast<DWORD>(platform::win::CopyBounded(base ? BaseNameOf(*p) : p->path, out, size));
}

}  // namespace

HANDLE OpenProcess(DWORD, BOOL, DWORD process_id) {
  auto s = platform::win::sim::Snapshot();
  const platform::win::sim::Process* p = s->FindProcess(process_id);
  if (process_id == 0 || process_id >= kProcessTag || p == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (p->cannot_open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return HandleFor(process_id);
}

// Weak, so that a kernel-side CloseHandle for every kind of handle takes
// precedence; process handles hold nothing, so either accepts them.
__attribute__((weak)) BOOL CloseHandle(HANDLE handle) {
  if ((platform::win::NumberFromHandle(handle) & kProcessTag) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR name, DWORD size) {
  return CopyName(process, module, name, size, false);
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR name, DWORD size) {
  return CopyName(process, module, name, size, true);
}
