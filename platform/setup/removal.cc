#include "platform/setup/removal.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/office/add_in_loader.h"
#include "platform/win/registry_key_name.h"
#include "platform/win/win32_registry.h"

namespace platform::setup {
namespace {

enum class Outcome { kRemoved, kKept, kFailed };

std::string Describe(LSTATUS status) { return "registry error " + std::to_string(status); }

Outcome RemoveValue(const Entry& e, std::string* why) {
  HKEY root;
  std::string path;
  if (!platform::win::registry::ParseKeyName(e.path, &root, &path)) {
    *why = "not a key name";
    return Outcome::kFailed;
  }
  HKEY key = nullptr;
  LSTATUS s = RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key);
  if (s == ERROR_SUCCESS) {
    s = RegDeleteValueA(key, e.name.c_str());
    RegCloseKey(key);
  }
  if (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) return Outcome::kRemoved;
  *why = Describe(s);
  return Outcome::kFailed;
}

Outcome RemoveKey(const Entry& e, std::string* why) {
  HKEY root;
  std::string path;
  if (!platform::win::registry::ParseKeyName(e.path, &root, &path) || path.empty()) {
    *why = "not a key name";
    return Outcome::kFailed;
  }
  HKEY key = nullptr;
  LSTATUS s = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
  if (s == ERROR_FILE_NOT_FOUND) return Outcome::kRemoved;
  if (s != ERROR_SUCCESS) {
    *why = Describe(s);
    return Outcome::kFailed;
  }
  char name[256];
  DWORD size = sizeof name;
  const bool has_values = RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
  size = sizeof name;
  const bool has_keys = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  if (has_values || has_keys) return Outcome::kKept;
  s = RegDeleteKeyA(root, path.c_str());
  if (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) return Outcome::kRemoved;
  *why = Describe(s);
  return Outcome::kFailed;
}

// The add-in's own DllUnregisterServer, loaded from the installed file, so
// that it removes exactly what its DllRegisterServer wrote. A library that
// is gone already has nothing left to say.
Outcome UnregisterAddIn(const Entry& e, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::exists(e.path, ec)) return Outcome::kRemoved;
  return platform::office::UnregisterLibrary(e.path, why) == ERROR_SUCCESS ? Outcome::kRemoved : Outcome::kFailed;
}

Outcome RemovePath(const Entry& e, std::string* why) {
  const bool folder = e.kind == EntryKind::kFolder;
  if ((folder ? ::rmdir(e.path.c_str()) : ::unlink(e.path.c_str())) == 0 || errno == ENOENT) return Outcome::kRemoved;
  if (folder && (errno == ENOTEMPTY || errno == EEXIST)) return Outcome::kKept;
  *why = std::strerror(errno);
  return Outcome::kFailed;
}

}  // namespace

Removal RemoveEntries(const std::vector<Entry>& entries) {
  Removal result;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    std::string why;
    Outcome outcome;
    switch (it->kind) {
      case EntryKind::kValue: outcome = RemoveValue(*it, &why); break;
      case EntryKind::kKey: outcome = RemoveKey(*it, &why); break;
      case EntryKind::kAddIn: outcome = UnregisterAddIn(*it, &why); break;
      default: outcome = RemovePath(*it, &why); break;
    }
    if (outcome == Outcome::kFailed) {
      result.left.insert(result.left.begin(), *it);
      result.problems.push_back("cannot remove " + it->path + (it->name.empty() ? "" : " \"" + it->name + "\"") +
                                ": " + why);
    }
  }
  return result;
}

}  // namespace platform::setup
