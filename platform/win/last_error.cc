/*
 * Keeps the last error per thread, as Win32 does, and translates errno values into the nearest
 * Win32 error codes.
 */
#include <cerrno>

#include "platform/win/win32_types.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

namespace platform::win {

// Several errno values share one code; EACCES and EROFS, for example, both give
// ERROR_ACCESS_DENIED. Any value not listed becomes ERROR_INVALID_DATA.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    default: return ERROR_INVALID_DATA;
  }
}

void SetLastErrorFromErrno(int err) { SetLastError(ErrorFromErrno(err)); }
// Reads errno when called, so it must run before another call can overwrite it.
void SetLastErrorFromErrno() { SetLastErrorFromErrno(errno); }

}  // namespace platform::win
