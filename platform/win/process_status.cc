// Process status (psapi) over the desktop's simulated processes. A process
// handle is a kernel object holding the pid, closed by CloseHandle like every
// other handle.
#include "platform/win/kernel_objects.h"
#include "platform/win/sim/shared_desktop.h"
#include "platform/win/text_copy.h"
#include "platform/win/win32_psapi.h"

namespace {

struct ProcessObject : platform::win::KernelObject {
  explicit ProcessObject(DWORD id) : pid(id) {}
  DWORD pid;
};

// The simulated process behind a handle, or nullopt with the last error.
std::optional<platform::win::sim::Process> ProcessOf(HANDLE handle) {
  auto object = platform::win::FindKernelObjectOf<ProcessObject>(handle);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  auto s = platform::win::sim::Snapshot();
  const platform::win::sim::Process* p = s->FindProcess(object->pid);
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
  if (process_id == 0 || p == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (p->cannot_open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return platform::win::RegisterKernelObject(std::make_shared<ProcessObject>(process_id));
}


DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR name, DWORD size) {
  return CopyName(process, module, name, size, false);
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR name, DWORD size) {
  return CopyName(process, module, name, size, true);
}
