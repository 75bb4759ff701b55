// Basic Win32 types, handles and error codes, as the documented API names
// them. Written for this stand-in; product code includes "platform/win/win32.h".
//
// Handles are opaque pointers whose value is a small non-zero 32-bit number,
// so that product code can print them as 32-bit hexadecimal as it would on a
// 32-bit Windows.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef WORD ATOM;

#define DECLARE_TV_HANDLE(name) \
  struct name##__;              \
  typedef name##__* name
typedef void* HANDLE;
DECLARE_TV_HANDLE(HWND);
DECLARE_TV_HANDLE(HKEY);
DECLARE_TV_HANDLE(HMENU);
DECLARE_TV_HANDLE(HICON);
DECLARE_TV_HANDLE(HINSTANCE);
DECLARE_TV_HANDLE(HCONV);
DECLARE_TV_HANDLE(HSZ);
DECLARE_TV_HANDLE(HDDEDATA);
typedef HINSTANCE HMODULE;
typedef HKEY* PHKEY;
#undef DECLARE_TV_HANDLE

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define MAX_PATH 260
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INFINITE 0xFFFFFFFFu

// Error codes (GetLastError and registry results).
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TIMEOUT 1460L

DWORD GetLastError();
void SetLastError(DWORD code);

namespace platform::win {

// The one translation of a Linux errno into a Win32 error code.
DWORD ErrorFromErrno(int err);

// Sets the calling thread's last error from errno (or the given errno).
void SetLastErrorFromErrno();
void SetLastErrorFromErrno(int err);

// Handle <-> 32-bit number, for handles that are numbers underneath.
template <typename H>
inline H HandleFromNumber(uint32_t n) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(n));
}
template <typename H>
inline uint32_t NumberFromHandle(H h) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

}  // namespace platform::win
