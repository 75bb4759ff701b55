// System services (kernel32 and C run-time subset): version, own module and
// icons, environment, current directory, directory creation, unique
// temporary files, thread start, reading the own process's memory and the
// unhandled-exception filter. Names, types and values as documented; each
// facility is implemented in its own file.
#pragma once

#include <cstddef>

#include "platform/win/win32_types.h"

typedef size_t SIZE_T;
typedef uint64_t DWORD64;

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_BUFFER_OVERFLOW 111L  // a file name too long for MAX_PATH
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_PARTIAL_COPY 299L

// ---- Version (system_version.cc) -------------------------------------------
// The major version is the layer setting "Windows major version": the
// environment variable TALLYVANE_WINVER (5 for XP, 6 for Vista and 7; default
// 6). Minor version and build follow it (5.1.2600, 6.1.7601).
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
#define VER_PLATFORM_WIN32_NT 2
// FALSE (ERROR_INSUFFICIENT_BUFFER) unless dwOSVersionInfoSize is set.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
// The unsuffixed names product code is written with, as references rather
// than macros, so that members of the same name elsewhere stay untouched.
inline constexpr auto& GetVersionEx = GetVersionExA;

// ---- Own module and icons (system_module.cc) --------------------------------
// Paths are Linux paths: folders are separated by '/', not '\'.
// GetModuleFileNameA(NULL, ...) gives the own executable's full path. When it
// does not fit, the text is cut to size - 1 characters and terminated, the
// result is `size` and the last error ERROR_INSUFFICIENT_BUFFER. Another
// module than the own one gives 0 and ERROR_MOD_NOT_FOUND.
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);
// NULL, or the own executable's full path (".exe" at its end is ignored),
// gives the own module's handle; any other name null and ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleA(LPCSTR module_name);
// The unsuffixed names product code is written with, as references rather
// than macros, so that members of the same name elsewhere stay untouched.
inline constexpr auto& GetModuleFileName = GetModuleFileNameA;
inline constexpr auto& GetModuleHandle = GetModuleHandleA;

// Icons (LoadIcon, LoadImage) are user32's: see win32_user.h.

// ---- Environment, directories (system_environment.cc, system_directory.cc) --
// Returns the length without the terminator; when the buffer is too small,
// the size needed with the terminator; 0 and ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
BOOL SetCurrentDirectoryA(LPCSTR path);
// An existing folder gives FALSE with ERROR_ALREADY_EXISTS, as documented.
BOOL CreateDirectoryA(LPCSTR path, void* security);
// The unsuffixed names product code is written with, as references rather
// than macros, so that members of the same name elsewhere stay untouched.
inline constexpr auto& GetEnvironmentVariable = GetEnvironmentVariableA;
inline constexpr auto& SetCurrentDirectory = SetCurrentDirectoryA;
inline constexpr auto& CreateDirectory = CreateDirectoryA;

// ---- Unique temporary files (system_temp_file.cc) ---------------------------
// With unique 0: creates an empty file "<path>/<prefix, 3 characters><1 to 4
// upper-case hex digits>.tmp" that did not exist, writes its name to
// temp_file_name (MAX_PATH characters) and returns the number used; 0 and
// the last error on failure. With a non-zero unique: only makes the name.
// Async-signal-safe, so an exception filter may call it.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR temp_file_name);
// The unsuffixed names product code is written with, as references rather
// than macros, so that members of the same name elsewhere stay untouched.
inline constexpr auto& GetTempFileName = GetTempFileNameA;

// ---- Threads (system_thread.cc) ---------------------------------------------
// Starts `start(arg)` on a new thread at once (the default stack; a non-zero
// stack size is a minimum). Returns a thread handle and sets *thread_id to the
// thread's id (the number GetCurrentThreadId gives inside it, the Linux
// thread id); 0 with errno set on failure. initflag must be 0 (no suspended
// start). The thread gets an alternate signal stack, so that the exception
// filter runs even after a stack overflow. The handle stays valid for the
// life of the process.
uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned (*start)(void*), void* arg,
                         unsigned initflag, unsigned* thread_id);

// ---- Own memory (system_memory.cc) ------------------------------------------
// The pseudo handle of the own process.
HANDLE GetCurrentProcess();
// Reads the own process's memory without faulting: TRUE only when the whole
// range was readable; else FALSE with ERROR_PARTIAL_COPY (and *read the bytes
// that were). Async-signal-safe. Other processes: FALSE, ERROR_ACCESS_DENIED.
BOOL ReadProcessMemory(HANDLE process, LPCVOID base, LPVOID buffer, SIZE_T size, SIZE_T* read);

// ---- Unhandled-exception filter (system_exception_filter.cc) ----------------
#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define EXCEPTION_NONCONTINUABLE 0x1
struct EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  EXCEPTION_RECORD* ExceptionRecord;  // always null: no chained records
  void* ExceptionAddress;             // the faulting instruction
  DWORD NumberParameters;
  uintptr_t ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];  // access violation: write?, address
};
// The 32-bit register set the product reports: the low halves of the x86-64
// registers. Rsp and Rip hold the whole stack and instruction pointers, since
// the low halves alone cannot address memory on a 64-bit system.
struct CONTEXT {
  DWORD ContextFlags;
  DWORD Eax, Ebx, Ecx, Edx, Esi, Edi, Ebp, Esp, Eip, EFlags;
  DWORD64 Rsp, Rip;
};
struct EXCEPTION_POINTERS {
  EXCEPTION_RECORD* ExceptionRecord;
  CONTEXT* ContextRecord;
};
typedef EXCEPTION_RECORD* PEXCEPTION_RECORD;
typedef CONTEXT* PCONTEXT;
typedef EXCEPTION_POINTERS* PEXCEPTION_POINTERS;
typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* info);

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

// Installs `filter` for every fault of every thread of the process (the
// signals SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP and SIGABRT, mapped to the
// codes above; SIGABRT, which an uncaught C++ exception ends in, gives
// platform::win::kLanguageExceptionCode) and returns the previous filter.
// The filter runs in a signal handler on an alternate signal stack, so it
// may do async-signal-safe work only: write(2) to descriptors opened in
// advance, ReadProcessMemory, platform::win::SpawnDetached with a prepared
// argument vector. Its verdict: EXCEPTION_EXECUTE_HANDLER ends the process at
// once (_exit with 128 + the signal number), EXCEPTION_CONTINUE_SEARCH lets
// the signal take its default course, EXCEPTION_CONTINUE_EXECUTION resumes.
// Only one thread reports at a time; a second faulting thread waits for the
// end. A null filter leaves every fault to its default course.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

namespace platform::win {

// The exception code of an uncaught C++ exception, and of abort().
inline constexpr DWORD kLanguageExceptionCode = 0xE06D7363u;

// Waits until the thread of a handle from _beginthreadex has ended, at most
// `milliseconds` of platform-clock time (INFINITE: no limit). True when it
// has ended; false on timeout or for an unknown handle. The stand-in for
// WaitForSingleObject on a thread handle.
bool JoinThreadFor(HANDLE thread, DWORD milliseconds);

}  // namespace platform::win
