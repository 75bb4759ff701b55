// Process status: opening another process and reading its main module's
// names, with the documented names and values. The processes are those of
// the simulated desktop (sim::AddProcess).
#pragma once

#include "platform/win/win32_kernel.h"
#include "platform/win/win32_types.h"

#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400

// A handle for a simulated process; NULL with ERROR_ACCESS_DENIED for a
// process marked "cannot be opened", ERROR_INVALID_PARAMETER for pid 0 or a
// process that does not exist. CloseHandle (win32_kernel.h) closes it.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD process_id);

// The main module's full path (module must be NULL) or base name: the number
// of characters copied (at most size - 1, terminated); 0 on failure with
// ERROR_INVALID_HANDLE (bad handle), ERROR_ACCESS_DENIED (the name cannot be
// read) or ERROR_INVALID_PARAMETER.
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR name, DWORD size);
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR name, DWORD size);

inline DWORD GetModuleFileNameEx(HANDLE process, HMODULE module, LPSTR name, DWORD size) {
  return GetModuleFileNameExA(process, module, name, size);
}
inline DWORD GetModuleBaseName(HANDLE process, HMODULE module, LPSTR name, DWORD size) {
  return GetModuleBaseNameA(process, module, name, size);
}
