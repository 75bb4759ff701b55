#include "platform/win/system_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win/tell_once.h"
#include "platform/win/trusted_path.h"
#include "platform/win/win32_types.h"

namespace platform::win {
namespace {

// A variable that is unset and one set to the empty string both give the fallback, so HOME=""
// behaves like an unset HOME.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? std::string(v) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

// Takes group and other permissions off `folder`, the very folder that
// `seen` describes (not a link swapped in since).
bool MakeOwnerOnly(const std::string& folder, const struct stat& seen) {
  // O_NOFOLLOW makes the open fail on a symbolic link in the last component, and O_DIRECTORY makes
  // it fail on anything but a folder.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Device and inode must match the stat the caller checked; otherwise the result is false and the
  // mode is left unchanged.
  const bool same = ::fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino;
  // fchmod acts on the opened descriptor, so renaming the path after the check cannot redirect the
  // change.
  const bool closed = same && ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return closed;
}

}  // namespace

// ("/a", "b") and ("/a/", "b") both give "/a/b"; an empty folder gives the bare name, which is
// then a relative path.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string SystemRoot() {
  const char* root = std::getenv("TALLYVANE_SYSROOT");
  // A root variable that is set and non-empty is returned exactly as given.
  if (root != nullptr && *root != '\0') return root;
  // With neither variable set and HOME=/home/u this is /home/u/.local/share/ followed by the
  // root's folder name; with HOME unset it falls under /tmp.
  return JoinPath(EnvOr("XDG_DATA_HOME", JoinPath(Home(), ".local/share")), "tallyvane-sysroot");
}

std::string SystemRootPath(const std::string& relative) { return JoinPath(SystemRoot(), relative); }

std::string SystemProgramsFolder() { return SystemRootPath("Windows/System32"); }

// Recurses on the part before the last slash first, so parents are made top-down; "/x", whose only
// slash is at index 0, makes just itself. An existing non-folder fails with ERROR_ALREADY_EXISTS,
// and an EEXIST from mkdir (a concurrent creator) counts as success. The mode passes through
// mkdir, so the umask still applies to it.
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

// Only the parents go through MakeDirectories; the folder itself is made here with 0700 and then
// examined by UsePrivateFolder, so an existing folder gets the same checks as a fresh one. Every
// failure leaves a reason in *why and sets errno to EACCES.
bool MakePrivateFolder(const std::string& folder, const std::string& what, std::string* why) {
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(folder.substr(0, slash), 0700)) {
    *why = "cannot create the folder " + folder.substr(0, slash);
    errno = EACCES;
    return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot create " + folder + ": " + std::strerror(errno);
    errno = EACCES;
    return false;
  }
  return UsePrivateFolder(folder, what, why);
}

// Unlike UsePrivateFolder, this never changes a mode: a folder others may write is refused rather
// than repaired.
bool MakeHoldingFolder(const std::string& folder, std::string* why) {
  if (!MakeDirectories(folder, 0700)) {
    *why = "cannot create the folder " + folder;
    return false;
  }
  struct stat st;
  // lstat rather than stat, so that a link is reported as a link instead of being followed.
  if (::lstat(folder.c_str(), &st) != 0) {
    *why = "cannot examine " + folder + ": " + std::strerror(errno);
  } else if (S_ISLNK(st.st_mode)) {
    *why = folder + " is a symbolic link";
  } else if (!S_ISDIR(st.st_mode)) {
    *why = folder + " is not a folder";
  } else if (st.st_uid != ::geteuid()) {
    *why = folder + " belongs to another user";
  } else if (OthersMayWrite(folder, st)) {
    *why = folder + " can be written by other users";
  } else {
    return true;
  }
  return false;
}

bool UsePrivateFolder(const std::string& folder, const std::string& what, std::string* why) {
  // Writes the reason, sets errno (EACCES unless another error is given) and returns false, so
  // each check below fits on one line.
  auto refuse = [&](const std::string& reason, int error = EACCES) {
    *why = reason;
    errno = error;
    return false;
  };
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    // errno is saved before strerror and the string building can change it; a missing folder
    // therefore returns false with errno ENOENT.
    const int error = errno;
    return refuse("cannot examine " + folder + ": " + std::strerror(error), error);
  }
  if (S_ISLNK(st.st_mode)) return refuse(folder + " is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return refuse(folder + " is not a folder");
  if (st.st_uid != ::geteuid()) return refuse(folder + " belongs to another user");
  // 077 covers every group and other bit, so a folder at 0755 or 0701 is changed to 0700.
  if ((st.st_mode & 077) != 0) {
    if (!MakeOwnerOnly(folder, st)) return refuse(folder + " is open to other users and cannot be closed to them");
    TellOnceAsProgram(what + " " + folder + " was open to other users; it is now its owner's only (0700)");
  }
  return true;
}

std::string UserTempFolder() { return EnvOr("TMP", SystemRootPath("tmp")); }

std::string DataFolder(std::string* why) {
  const std::string temp = UserTempFolder();
  const std::string folder = JoinPath(temp, "Tallyvane");
  std::string reason;
  // The system root's own temporary folder is held to the rule of its other
  // folders; a TMP the user set is the user's choice.
  const bool own_temp = EnvOr("TMP", "").empty();
  // With TMP unset, temp is <root>/tmp and the data folder is <root>/tmp/ followed by the data
  // folder's name; both must pass MakePrivateFolder.
  if (own_temp ? !MakePrivateFolder(temp, "the temporary folder", &reason) : !MakeDirectories(temp, 0700)) {
    if (own_temp) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      reason = "cannot create the temporary folder " + temp;
    }
    // Both failure branches report through TellOnceAsProgram, so a repeated call prints the same
    // line only once.
    TellOnceAsProgram("the data folder " + folder + " cannot be used: " + reason);
    if (why != nullptr) *why = reason;
    return std::string();
  }
  if (!MakePrivateFolder(folder, "the data folder", &reason)) {
    // Told on standard error: the logs that could say it live in this folder.
    TellOnceAsProgram("the data folder " + folder + " cannot be used: " + reason);
    if (why != nullptr) *why = reason;
    SetLastError(ERROR_ACCESS_DENIED);
    return std::string();
  }
  return folder;
}

}  // namespace platform::win
