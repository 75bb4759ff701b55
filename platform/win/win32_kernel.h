// Kernel32 subset: kernel objects (mutexes), process and thread
// numbers, Sleep on the platform clock, directory search and file deletion.
// Results and GetLastError codes follow the documented API.
//
// Handles returned here are small numbers (see win32_types.h). A mutex is
// re-entrant for its owning thread, as a Windows mutex is: each successful
// wait by the owner must be matched by one ReleaseMutex.
#pragma once

#include "platform/win/win32_types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define ERROR_NOT_OWNER 288L

#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// Mutexes. A named one is shared by every process on the desktop, and a
// process that ends holding it leaves it abandoned: the next wait takes it
// with WAIT_ABANDONED. The stand-in cannot create a named mutex already
// owned (initial_owner with a name gives NULL with ERROR_INVALID_PARAMETER),
// and one thread waits on one name through one handle only. Finite waits
// count the platform clock's elapsed time. ReleaseMutex by a thread that
// does not own the mutex fails with ERROR_NOT_OWNER.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

// Blocks for `milliseconds` of platform-clock time.
void Sleep(DWORD milliseconds);

// Directory search. The pattern is a path whose last element may hold '*'
// and '?'; "*" lists the current directory, "." and ".." and folders
// included. No match gives INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);  // ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE search);

// Deletes a file; a folder or a missing name fails.
BOOL DeleteFileA(LPCSTR name);

// Renames `existing` to `replacement`. Without MOVEFILE_REPLACE_EXISTING an
// existing target fails with ERROR_ALREADY_EXISTS; with it the target is
// replaced in one step, so readers see the old file or the new one, never a
// mix. Other flags are refused (ERROR_INVALID_PARAMETER).
#define MOVEFILE_REPLACE_EXISTING 0x00000001
BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags);

// The unsuffixed names product code is written with, as references rather
// than macros, so that members of the same name elsewhere stay untouched.
inline constexpr auto& CreateMutex = CreateMutexA;
inline constexpr auto& FindFirstFile = FindFirstFileA;
inline constexpr auto& FindNextFile = FindNextFileA;
inline constexpr auto& DeleteFile = DeleteFileA;
inline constexpr auto& MoveFileEx = MoveFileExA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
