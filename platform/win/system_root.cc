#include "platform/win/system_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win/win32_types.h"

namespace platform::win {
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? std::string(v) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string SystemRoot() {
  const char* root = std::getenv("TALLYVANE_SYSROOT");
  if (root != nullptr && *root != '\0') return root;
  return JoinPath(EnvOr("XDG_DATA_HOME", JoinPath(Home(), ".local/share")), "tallyvane-sysroot");
}

std::string SystemRootPath(const std::string& relative) { return JoinPath(SystemRoot(), relative); }

std::string SystemProgramsFolder() { return SystemRootPath("Windows/System32"); }

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return true;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
    SetLastErrorFromErrno();
    return false;
  }
  return true;
}

std::string UserTempFolder() {
  return EnvOr("TMP", EnvOr("XDG_CACHE_HOME", JoinPath(Home(), ".cache")));
}

std::string DataFolder(std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why != nullptr) *why = reason;
    SetLastError(ERROR_ACCESS_DENIED);
    return std::string();
  };
  const std::string temp = UserTempFolder();
  const std::string folder = JoinPath(temp, "Tallyvane");
  if (!MakeDirectories(temp, 0700)) return refuse("cannot create the temporary folder " + temp);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      SetLastErrorFromErrno();
      if (why != nullptr) *why = "cannot create " + folder;
      return std::string();
    }
    if (::lstat(folder.c_str(), &st) != 0) return refuse("cannot examine " + folder);
  }
  if (S_ISLNK(st.st_mode)) return refuse(folder + " is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return refuse(folder + " is not a folder");
  if (st.st_uid != ::geteuid()) return refuse(folder + " belongs to another user");
  return folder;
}

}  // namespace platform::win
