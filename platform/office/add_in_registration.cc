/*
 * Keeps per-user add-in registrations under kAddInsKey in HKEY_CURRENT_USER, one subkey per ProgID
 * holding FriendlyName, Description, LoadBehavior and Library. RegisterAddIn checks its input and
 * writes the four values, UnregisterAddIn deletes the key, and RegisteredAddIns enumerates the
 * subkeys and reads them back, turning missing values into "" or 0. RegistrationsOf filters that
 * list by library path, and LibraryContaining turns a code address into the resolved path of its
 * shared library, so a library can look up its own registrations. Key closes every handle opened
 * here when it leaves scope.
 */
#include "platform/office/add_in_registration.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/win/registry_text.h"

namespace platform::office {
namespace {

// RegistrationKey joins the ProgID with a backslash, so a ProgID holding one would name a deeper
// subkey; it is refused.
bool ValidProgId(const std::string& prog_id) {
  return !prog_id.empty() && prog_id.find('\\') == std::string::npos;
}

// Closes a key when it goes out of scope.
class Key {
 public:
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  // Stays null when the open or create fails, so the destructor then closes nothing.
  HKEY key_ = nullptr;
};

LSTATUS SetString(HKEY key, const char* name, const std::string& value) {
  // The size counts the terminating NUL, so "abc" is stored as 4 bytes.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
}

std::string GetString(HKEY key, const char* name) {
  return platform::win::ReadRegistryText(key, name).value_or("");
}

DWORD GetDword(HKEY key, const char* name) {
  // A value that is absent, or is not a REG_DWORD, reads as 0, which RegisteredAddIns reports as
  // not loaded.
  DWORD type = 0, value = 0, size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return 0;
  }
  return value;
}

}  // namespace

std::string RegistrationKey(const std::string& prog_id) { return std::string(kAddInsKey) + "\\" + prog_id; }

LSTATUS RegisterAddIn(const AddInRegistration& r) {
  // Only a non-empty path starting with '/' counts as absolute; "lib.so" or "" gives
  // ERROR_INVALID_PARAMETER before any key is made.
  if (!ValidProgId(r.prog_id) || r.library.empty() || r.library.front() != '/') return ERROR_INVALID_PARAMETER;
  Key key;
  LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, RegistrationKey(r.prog_id).c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.out(), nullptr);
  if (status != ERROR_SUCCESS) return status;
  const DWORD load = r.load_behavior;
  // The braced list evaluates all four writes, left to right, before the loop runs; the loop only
  // returns the first failing status, and whatever was written stays in the key.
  for (LSTATUS s : {SetString(key.get(), "FriendlyName", r.friendly_name),
                    SetString(key.get(), "Description", r.description),
                    RegSetValueExA(key.get(), "LoadBehavior", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&load),
                                   sizeof load),
                    SetString(key.get(), "Library", r.library)}) {
    if (s != ERROR_SUCCESS) return s;
  }
  return ERROR_SUCCESS;
}

LSTATUS UnregisterAddIn(const std::string& prog_id) {
  if (!ValidProgId(prog_id)) return ERROR_INVALID_PARAMETER;
  return RegDeleteKeyA(HKEY_CURRENT_USER, RegistrationKey(prog_id).c_str());
}

std::vector<AddInRegistration> RegisteredAddIns() {
  std::vector<AddInRegistration> found;
  Key addins;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kAddInsKey, 0, KEY_READ, addins.out()) != ERROR_SUCCESS) return found;
  // Counts up until RegEnumKeyExA fails, which ends the list; no Addins key at all gives an empty
  // result.
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Reset on each pass because RegEnumKeyExA overwrites it with the length of the name it read.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(addins.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    Key key;
    // A subkey that cannot be opened is skipped rather than ending the enumeration.
    if (RegOpenKeyExA(addins.get(), name, 0, KEY_READ, key.out()) != ERROR_SUCCESS) continue;
    found.push_back({name, GetString(key.get(), "FriendlyName"), GetString(key.get(), "Description"),
                     GetDword(key.get(), "LoadBehavior"), GetString(key.get(), "Library")});
  }
  return found;
}

std::vector<AddInRegistration> RegistrationsOf(const std::string& library) {
  std::error_code ec;
  // When resolving fails, ec is set and only an exact textual match counts; otherwise
  // "/opt/x/../a.so" also matches a Library of "/opt/a.so".
  const std::string resolved = std::filesystem::weakly_canonical(library, ec).string();
  std::vector<AddInRegistration> naming;
  for (AddInRegistration& r : RegisteredAddIns()) {
    if (r.library == library || (!ec && r.library == resolved)) naming.push_back(std::move(r));
  }
  return naming;
}

std::string LibraryContaining(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return "";
  char resolved[PATH_MAX];
  // realpath makes the result comparable with canonical Library values; an object dladdr cannot
  // place, or a path that does not resolve, gives "".
  return realpath(info.dli_fname, resolved) ? resolved : "";
}

}  // namespace platform::office
