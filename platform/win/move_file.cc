#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/win/win32_kernel.h"
#include "platform/win/writable_file.h"
#include "platform/win/write_faults.h"

BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
  if (existing == nullptr || replacement == nullptr || (flags & ~MOVEFILE_REPLACE_EXISTING) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
    // One atomic rename, which never replaces a link or anything but a
    // regular file of the user's.
    std::string why;
    if (!platform::win::ReplaceFile(existing, replacement, &why)) {
      platform::win::SetLastErrorFromErrno();
      return FALSE;
    }
    return TRUE;
  }
  // Without the flag the target must not exist: renameat2(RENAME_NOREPLACE)
  // checks and renames in one step, so no file can slip in between.
  platform::win::WriteStep step("Rename");
  if (step.Refused() || ::renameat2(AT_FDCWD, existing, AT_FDCWD, replacement, RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) {
      SetLastError(ERROR_ALREADY_EXISTS);
    } else {
      platform::win::SetLastErrorFromErrno();
    }
    return FALSE;
  }
  return TRUE;
}
