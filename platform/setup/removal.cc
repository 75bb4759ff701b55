#include "platform/setup/removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/office/add_in_registration.h"
#include "platform/setup/rooted_path.h"
#include "platform/win/system_root.h"
#include "platform/win/registry_key_name.h"
#include "platform/win/win32_registry.h"

namespace platform::setup {
namespace {

// kDiverted: a folder on the way is no longer the installation's (rooted_path.h).
enum class Outcome { kRemoved, kKept, kDiverted, kFailed };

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
  if (has_values || has_keys) {
    *why = "it holds what was not installed";
    return Outcome::kKept;
  }
  s = RegDeleteKeyA(root, path.c_str());
  if (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND) return Outcome::kRemoved;
  *why = Describe(s);
  return Outcome::kFailed;
}

std::string FullPath(const std::string& recorded) {
  return recorded[0] == '/' ? recorded : platform::win::SystemRootPath(recorded);
}

// Opens the file recorded by `e` if it is still the one installed: reached
// without links, a regular file, and of the recorded identity (older records
// have none). kRemoved when it is gone; kKept, with why, when something else
// stands there now.
Outcome OpenInstalledFile(const Entry& e, const std::vector<std::string>& bases, OwnedFd* parent, std::string* name,
                          OwnedFd* file, std::string* why) {
  switch (OpenParent(e.path, bases, parent, name, why)) {
    case Reach::kGone: return Outcome::kRemoved;
    case Reach::kDiverted: return Outcome::kDiverted;
    case Reach::kFailed: return Outcome::kFailed;
    case Reach::kReached: break;
  }
  *file = OwnedFd(::openat(parent->get(), name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file->ok()) {
    if (errno == ENOENT) return Outcome::kRemoved;
    if (errno == ELOOP) {
      *why = "it is now a symbolic link";
      return Outcome::kKept;
    }
    *why = std::strerror(errno);
    return Outcome::kFailed;
  }
  struct stat st;
  if (::fstat(file->get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "it is no longer a regular file";
    return Outcome::kKept;
  }
  if (!e.identity.empty() && FileIdentity(file->get()) != e.identity) {
    *why = "it was changed or replaced after it was installed";
    return Outcome::kKept;
  }
  return Outcome::kRemoved;
}

// An add-in registration that an older install recorded only by its library,
// whose own DllUnregisterServer took it away then. That library is not
// loaded here: an add-in takes the platform from the program that loads it,
// so one of another build need not load into this one. The registrations
// that name the library are removed as its DllUnregisterServer removed
// them, whether the file is still there or not; for a library in the system
// root, also those naming it in the place the root had when it was
// registered (a root copied or moved since keeps its registry with it).
Outcome UnregisterOlderAddIn(const Entry& e, std::string* why) {
  const bool in_root = e.path[0] != '/';
  for (const platform::office::AddInRegistration& r :
       in_root ? platform::office::RegisteredAddIns() : platform::office::RegistrationsOf(e.path)) {
    if (in_root && !r.library.ends_with("/" + e.path)) continue;
    const LSTATUS s = platform::office::UnregisterAddIn(r.prog_id);
    if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) {
      *why = "its registration " + r.prog_id + " stays: " + Describe(s);
      return Outcome::kFailed;
    }
  }
  return Outcome::kRemoved;
}

Outcome RemoveFile(const Entry& e, const std::vector<std::string>& bases, std::string* why) {
  OwnedFd parent, file;
  std::string name;
  const Outcome found = OpenInstalledFile(e, bases, &parent, &name, &file, why);
  if (found != Outcome::kRemoved || !file.ok()) return found;
  if (::unlinkat(parent.get(), name.c_str(), 0) == 0 || errno == ENOENT) return Outcome::kRemoved;
  *why = std::strerror(errno);
  return Outcome::kFailed;
}

Outcome RemoveFolder(const Entry& e, const std::vector<std::string>& bases, std::string* why) {
  OwnedFd parent;
  std::string name;
  switch (OpenParent(e.path, bases, &parent, &name, why)) {
    case Reach::kGone: return Outcome::kRemoved;
    case Reach::kDiverted: return Outcome::kDiverted;
    case Reach::kFailed: return Outcome::kFailed;
    case Reach::kReached: break;
  }
  // A link in the folder's place is not the folder: removing the folder
  // never follows it, nor removes it.
  if (IsLink(parent.get(), name)) {
    *why = "it is now a symbolic link";
    return Outcome::kKept;
  }
  if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return Outcome::kRemoved;
  if (errno == ENOTEMPTY || errno == EEXIST) {
    *why = "it holds what was not installed";
    return Outcome::kKept;
  }
  if (errno == ENOTDIR) {
    *why = "it is no longer a folder";
    return Outcome::kKept;
  }
  *why = std::strerror(errno);
  return Outcome::kFailed;
}

// The entry as the user knows it: a full path, or a key and value name.
std::string Named(const Entry& e) {
  if (e.kind == EntryKind::kKey || e.kind == EntryKind::kValue) {
    return e.path + (e.name.empty() ? "" : " \"" + e.name + "\"");
  }
  return FullPath(e.path);
}

}  // namespace

Removal RemoveEntries(const std::vector<Entry>& entries) {
  Removal result;
  std::vector<std::string> bases;
  for (const Entry& e : entries) {
    if (e.kind == EntryKind::kBase) bases.push_back(e.path);
  }
  std::set<std::string> diversions;  // told once each, however much was recorded beyond them
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    std::string why;
    Outcome outcome = Outcome::kFailed;
    switch (it->kind) {
      case EntryKind::kValue: outcome = RemoveValue(*it, &why); break;
      case EntryKind::kKey: outcome = RemoveKey(*it, &why); break;
      case EntryKind::kAddIn: outcome = UnregisterOlderAddIn(*it, &why); break;
      case EntryKind::kFile: outcome = RemoveFile(*it, bases, &why); break;
      case EntryKind::kFolder: outcome = RemoveFolder(*it, bases, &why); break;
      case EntryKind::kBase: outcome = Outcome::kRemoved; break;  // where the others are reached from
    }
    if (outcome == Outcome::kFailed) {
      result.left.insert(result.left.begin(), *it);
      result.problems.push_back("cannot remove " + Named(*it) + ": " + why);
    } else if (outcome == Outcome::kKept) {
      result.kept.push_back("kept " + Named(*it) + ": " + why);
    } else if (outcome == Outcome::kDiverted && diversions.insert(why).second) {
      result.kept.push_back("not followed: " + why + "; nothing there was removed");
    }
  }
  return result;
}

}  // namespace platform::setup
