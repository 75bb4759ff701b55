// Version information of program files, with the documented names. The
// resources are those of the simulated desktop, per file path compared
// without regard to case (sim::SetVersionResource).
#pragma once

#include "platform/win/win32_types.h"

typedef UINT* PUINT;

#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

// The size of the file's version block; 0 (ERROR_RESOURCE_TYPE_NOT_FOUND)
// when it has none.
DWORD GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle);
// Copies the version block; FALSE when there is none or `size` is smaller
// than GetFileVersionInfoSize said (ERROR_INSUFFICIENT_BUFFER).
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
// Looks up "\\StringFileInfo\\<llllcccc>\\<name>" (a terminated text; an
// empty value counts as found) or "\\VarFileInfo\\Translation" (an array of
// {WORD language, WORD code page}; *length is its size in bytes) in a block
// from GetFileVersionInfo. Every part of the path is compared without regard
// to case. FALSE when the value does not exist or the block is not one.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length);

inline DWORD GetFileVersionInfoSize(LPCSTR path, LPDWORD handle) {
  return GetFileVersionInfoSizeA(path, handle);
}
inline BOOL GetFileVersionInfo(LPCSTR path, DWORD handle, DWORD size, LPVOID data) {
  return GetFileVersionInfoA(path, handle, size, data);
}
inline BOOL VerQueryValue(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, PUINT length) {
  return VerQueryValueA(block, sub_block, buffer, length);
}
