// Registry (advapi32 subset): HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept
// in the system root as registry/HKCU.reg and registry/HKLM.reg.
// Results are Win32 error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ERROR_ACCESS_DENIED, ...), as documented.
#pragma once

#include "platform/win/win32_types.h"

typedef DWORD REGSAM;
typedef LONG LSTATUS;

#define HKEY_CLASSES_ROOT (platform::win::HandleFromNumber<HKEY>(0x80000000u))
#define HKEY_CURRENT_USER (platform::win::HandleFromNumber<HKEY>(0x80000001u))
#define HKEY_LOCAL_MACHINE (platform::win::HandleFromNumber<HKEY>(0x80000002u))

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// Access rights.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

// Create options and dispositions.
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Registry results beyond the common error codes.
#define ERROR_BAD_PATHNAME 161L  // an empty name or a control character in a key path
#define ERROR_KEY_DELETED 1018L  // the key behind an open handle has been deleted

// The registry files live in the system root (platform/win/registry_store.h).
// A damaged hive file gives ERROR_BADDB and is never written over. Keys of
// HKEY_LOCAL_MACHINE open for writing only for an administrator
// (platform/win/administrator.h); otherwise ERROR_ACCESS_DENIED.
// RegSetValueEx with REG_SZ or REG_EXPAND_SZ stores the text up to its first
// terminator (and a terminator), so a stored text is always terminated.

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR klass, DWORD options,
                        REGSAM sam, void* security, PHKEY result, LPDWORD disposition);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type,
                         LPBYTE data, LPDWORD data_size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD data_size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR value_name);
// Fails with ERROR_ACCESS_DENIED while the key has subkeys, as documented.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub_key);
// Deletes the key and everything below it; with a null sub_key, only what is
// below `key` (its values and subkeys).
LSTATUS RegDeleteTreeA(HKEY key, LPCSTR sub_key);
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved,
                      LPSTR klass, LPDWORD klass_size, void* last_write_time);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR value_name, LPDWORD value_name_size,
                      LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size);
LSTATUS RegCloseKey(HKEY key);

// The unsuffixed names product code is written with, as references rather
// than macros, so that members of the same name elsewhere stay untouched.
inline constexpr auto& RegOpenKeyEx = RegOpenKeyExA;
inline constexpr auto& RegCreateKeyEx = RegCreateKeyExA;
inline constexpr auto& RegQueryValueEx = RegQueryValueExA;
inline constexpr auto& RegSetValueEx = RegSetValueExA;
inline constexpr auto& RegDeleteValue = RegDeleteValueA;
inline constexpr auto& RegDeleteKey = RegDeleteKeyA;
inline constexpr auto& RegDeleteTree = RegDeleteTreeA;
inline constexpr auto& RegEnumKeyEx = RegEnumKeyExA;
inline constexpr auto& RegEnumValue = RegEnumValueA;
