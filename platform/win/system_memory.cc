// Reading the own process's memory without risking a fault: the kernel
// copies the range (process_vm_readv) and reports how much of it was
// readable, where a plain copy would fault on the first unmapped page.
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/win32_system.h"

namespace {
// The documented pseudo handle value of the own process.
const HANDLE kOwnProcess = INVALID_HANDLE_VALUE;
}  // namespace

HANDLE GetCurrentProcess() { return kOwnProcess; }

BOOL ReadProcessMemory(HANDLE process, LPCVOID base, LPVOID buffer, SIZE_T size, SIZE_T* read) {
  // Only async-signal-safe calls below: the crash filter uses this.
  if (read != nullptr) *read = 0;
  if (process != kOwnProcess) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (size == 0) return TRUE;
  struct iovec local = {buffer, size};
  struct iovec remote = {const_cast<void*>(base), size};
  ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  if (n > 0 && read != nullptr) *read = static_cast<SIZE_T>(n);
  if (n == static_cast<ssize_t>(size)) return TRUE;
  SetLastError(ERROR_PARTIAL_COPY);
  return FALSE;
}
