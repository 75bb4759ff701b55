// Add-in registration in the registry, per user, where the mail program
// looks for its add-ins:
//   HKCU\Software\Microsoft\Office\Outlook\Addins\<ProgID>
//     FriendlyName  REG_SZ
//     Description   REG_SZ
//     LoadBehavior  REG_DWORD (3 = load at start-up)
//     Library       REG_SZ, the absolute path of the add-in's shared
//                   library; this platform's stand-in for the class
//                   registration that names a COM server's file.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win32_registry.h"

namespace platform::office {

inline constexpr const char* kAddInsKey = "Software\\Microsoft\\Office\\Outlook\\Addins";
inline constexpr DWORD kLoadAtStartup = 3;

struct AddInRegistration {
  std::string prog_id;        // "Tallyvane.Connect"
  std::string friendly_name;  // "Tallyvane"
  std::string description;    // "Tallyvane Outlook AddOn"
  DWORD load_behavior = kLoadAtStartup;
  std::string library;        // absolute path
};

// What DllRegisterServer does: writes the values above. ERROR_SUCCESS, a
// registry error, or ERROR_INVALID_PARAMETER for a ProgID that is empty or
// holds a backslash, or a library path that is not absolute.
LSTATUS RegisterAddIn(const AddInRegistration& registration);

// What DllUnregisterServer does: removes the add-in's key.
LSTATUS UnregisterAddIn(const std::string& prog_id);

// The key of an add-in's registration below HKEY_CURRENT_USER.
std::string RegistrationKey(const std::string& prog_id);

// Every registered add-in, in the registry's order. A key without a
// readable LoadBehavior counts as 0 (not loaded).
std::vector<AddInRegistration> RegisteredAddIns();

// The registered add-ins whose Library names `library` (absolute): the path
// itself, or the file it leads to, which is what DllRegisterServer writes.
std::vector<AddInRegistration> RegistrationsOf(const std::string& library);

// The path of the shared library that holds `address` (pass the address of
// a function of the calling library); "" when it cannot be told.
std::string LibraryContaining(const void* address);

}  // namespace platform::office
