#include <unistd.h>

#include "platform/win/win32_kernel.h"

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

// Asked on every trace line and mutex call: the kernel is asked once per
// thread. (A forked child keeps the forking thread's number, which no thread
// of its own process has; nothing here forks without exec.)
DWORD GetCurrentThreadId() {
  thread_local const DWORD id = static_cast<DWORD>(::gettid());
  return id;
}
