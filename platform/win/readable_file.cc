#include "platform/win/readable_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win/descriptor_io.h"

namespace platform::win {
namespace {

// A pipe handed over by the caller lives in the kernel's pipe file system;
// a FIFO made at a path lives in the folder's own.
bool IsHandedPipe(int fd) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && fs.f_type == PIPEFS_MAGIC;
}

// The reason the open file may not be read, or empty.
std::string Unreadable(int fd, const struct stat& st, const std::string& path, const ReadRules& rules) {
  if (S_ISDIR(st.st_mode)) return path + ": " + std::strerror(EISDIR);
  if (S_ISFIFO(st.st_mode) && !IsHandedPipe(fd)) return path + " is a FIFO, not a regular file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return path + " is a device, not a regular file";
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return path + " is not a regular file";
  if (rules.own_only && st.st_uid != ::geteuid()) return path + " belongs to another user";
  return {};
}

}  // namespace

int OpenForReading(const std::string& path, const ReadRules& rules, std::string* why) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (rules.refuse_link ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (err == ELOOP && rules.refuse_link) {
      *why = path + " is a symbolic link";
      errno = EACCES;
      return -1;
    }
    if (err == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      *why = path + " is a symbolic link to a missing file";
    } else {
      *why = path + ": " + std::strerror(err);
    }
    errno = err;
    return -1;
  }
  struct stat st {};
  std::string reason = ::fstat(fd, &st) != 0 ? path + ": " + std::strerror(errno) : Unreadable(fd, st, path, rules);
  // Reads from a handed pipe wait for its writer, as any reader of a pipe does.
  if (reason.empty() && S_ISFIFO(st.st_mode) && ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
    reason = path + ": " + std::strerror(errno);
  }
  if (!reason.empty()) {
    ::close(fd);
    *why = reason;
    errno = EACCES;
    return -1;
  }
  return fd;
}

bool ReadWholeFile(const std::string& path, const ReadRules& rules, std::string* out, std::string* why) {
  const int fd = OpenForReading(path, rules, why);
  if (fd < 0) return false;
  const bool ok = ReadFully(fd, out);
  const int err = errno;
  ::close(fd);
  errno = err;
  if (!ok) *why = path + ": " + std::strerror(err);
  return ok;
}

bool OpenReadStream(std::ifstream& stream, const std::string& path, std::string* why) {
  if (stream.is_open()) stream.close();
  stream.clear();
  const int fd = OpenForReading(path, {}, why);
  if (fd < 0) return false;
  // The stream opens the very file that was checked, through its descriptor,
  // not the path, which could meanwhile name something else.
  stream.open("/proc/self/fd/" + std::to_string(fd), std::ios::in | std::ios::binary);
  const int err = errno;
  ::close(fd);
  if (!stream.is_open()) {
    *why = path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace platform::win
