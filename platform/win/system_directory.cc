#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/win32_system.h"

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (path == nullptr || ::chdir(path) != 0) {
    platform::win::SetLastErrorFromErrno(path == nullptr ? EINVAL : errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
  // The default security of a new folder: what the umask allows.
  if (path == nullptr || ::mkdir(path, 0777) != 0) {
    platform::win::SetLastErrorFromErrno(path == nullptr ? EINVAL : errno);
    return FALSE;
  }
  return TRUE;
}
