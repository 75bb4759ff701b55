#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/win32_kernel.h"

BOOL DeleteFileA(LPCSTR name) {
  struct stat st;
  // unlink() would refuse a folder too, but with EISDIR only on some systems.
  if (::lstat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(name) != 0) {
    platform::win::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}
