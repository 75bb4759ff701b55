// The Windows utilities of the tracker side: the Windows-version flag, the
// data folder as working directory, starting a program again, posting to
// every top-level window of a class and title, asking running copies to
// close, and the product's registry values. The crash filter is in
// winutils_crash.h. Only tlwatch calls these; granularize keeps its folder.
#pragma once

#include <string>

#include "common/version.h"
#include "platform/win/win32.h"

TV_VERSION_RECORD(winutils_h)

// The product key, under HKEY_CURRENT_USER for the user's values and
// HKEY_LOCAL_MACHINE for the installation's.
constexpr char kProductKey[] = "Software\\hollowMeridian\\Tallyvane";

// Sets vistaOrLater (common/vista_flag.h) from Windows' major version.
void winCheckOS();

// Makes the data folder ("Tallyvane" under the user's temporary folder,
// owner-only) the working directory, so that every relative file name of
// tlwatch lands there. Runs before anything is traced. False, with the
// reason in *why, when the folder is refused or cannot be entered; the
// current directory is then unchanged.
bool enterWorkDirectory(std::string* why);

// Starts folder + program again through the shell's "open".
void winRelaunch(HWND owner, const char* folder, const char* program);

// Posts `message` (both parameters 0) to every top-level window of that
// class and title, without waiting.
void winSendMessage(const char* windowClass, const char* title, UINT message);

// Asks every running copy (its tray window) to close with WM_DESTROY.
void winKillExisting(const char* windowClass, const char* title);

// Reads a string value of the product key into `buffer` (at most `size`
// bytes, always terminated within it). False when the key or value is
// missing, the value is not a string or does not fit; the reason is traced.
// Callers treat an empty text as absent too.
bool winGetRegistryKey(const char* name, char* buffer, DWORD size, HKEY root);

// The same, for a value of any length.
bool winGetRegistryText(const char* name, std::string& text, HKEY root);

// Writes a string value of the product key under HKEY_CURRENT_USER. Never
// creates the key: false when it is missing or the write fails.
bool winSetRegistryKey(const char* name, const char* text);
