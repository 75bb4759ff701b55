#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win/win32_kernel.h"

BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
  if (existing == nullptr || replacement == nullptr || (flags & ~MOVEFILE_REPLACE_EXISTING) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
    // rename() replaces atomically.
    if (::rename(existing, replacement) != 0) {
      platform::win::SetLastErrorFromErrno();
      return FALSE;
    }
    return TRUE;
  }
  // Without the flag the target must not exist: renameat2(RENAME_NOREPLACE)
  // checks and renames in one step, so no file can slip in between.
  if (::renameat2(AT_FDCWD, existing, AT_FDCWD, replacement, RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) {
      SetLastError(ERROR_ALREADY_EXISTS);
    } else {
      platform::win::SetLastErrorFromErrno();
    }
    return FALSE;
  }
  return TRUE;
}
