#include "platform/win/writable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "platform/win/descriptor_io.h"
#include "platform/win/system_root.h"
#include "platform/win/write_faults.h"

namespace platform::win {
namespace {

// The reason a path may not be written, or empty when `st` is a regular
// file of this user's. errno is set to EACCES with a reason.
std::string Unwritable(const struct stat& st, const std::string& path) {
  std::string reason;
  if (S_ISLNK(st.st_mode)) {
    reason = path + " is a symbolic link";
  } else if (S_ISDIR(st.st_mode)) {
    reason = path + " is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    reason = path + " is not a regular file";
  } else if (st.st_uid != ::geteuid()) {
    reason = path + " belongs to another user";
  }
  if (!reason.empty()) errno = EACCES;
  return reason;
}

// Why open() failed, with errno left as the callers' error numbers read
// it: a refused kind of file is "permission denied".
std::string OpenFailure(int err, const std::string& path) {
  errno = err;
  switch (err) {
    case ELOOP:  // O_NOFOLLOW met a link
      errno = EACCES;
      return path + " is a symbolic link";
    case ENXIO:  // a FIFO with no reader, opened without blocking
      errno = EACCES;
      return path + " is not a regular file";
    case EISDIR:
      errno = EACCES;
      return path + " is a folder";
    default:
      return path + ": " + std::strerror(err);
  }
}

}  // namespace

WritableFile::~WritableFile() { Close(); }

WritableFile::WritableFile(WritableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

WritableFile& WritableFile::operator=(WritableFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool WritableFile::Open(const std::string& path, WriteStart start, NewFileMode mode, std::string* why) {
  Close();
  WriteStep step("Open");
  if (step.Refused()) {
    *why = OpenFailure(errno, path);
    return false;
  }
  // Without blocking, so that a FIFO at the path cannot hang the writer; a
  // regular file takes no notice of the flag.
  int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (start != WriteStart::kTruncate) flags |= O_APPEND;
  if (start == WriteStart::kCreateNew) flags |= O_EXCL;
  const mode_t permissions = mode == NewFileMode::kOwnerOnly ? 0600 : 0666;
  // Read access too where the file allows it, so that an appender can tell
  // how the file ends; a file its owner may only write is written all the
  // same.
  int fd = ::open(path.c_str(), O_RDWR | flags, permissions);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | flags, permissions);
  if (fd < 0) {
    *why = OpenFailure(errno, path);
    return false;
  }
  struct stat st {};
  std::string reason = ::fstat(fd, &st) != 0 ? OpenFailure(errno, path) : Unwritable(st, path);
  // Truncated only now: a FIFO or another user's file keeps its content.
  if (reason.empty() && start == WriteStart::kTruncate && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    reason = OpenFailure(errno, path);
  }
  if (!reason.empty()) {
    const int err = errno;
    ::close(fd);
    errno = err;
    *why = reason;
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

bool WritableFile::CreateTemporary(const std::string& folder, const std::string& prefix, NewFileMode mode,
                                   std::string* why) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Open(JoinPath(folder, UnguessableName(prefix)), WriteStart::kCreateNew, mode, why)) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool WritableFile::WriteOnce(std::string_view data, size_t* written) {
  if (written != nullptr) *written = 0;
  WriteStep step("Write");
  if (step.Refused()) return false;
  ssize_t out;
  do {
    out = ::write(fd_, data.data(), data.size());
  } while (out < 0 && errno == EINTR);
  if (out < 0) return false;
  if (written != nullptr) *written = static_cast<size_t>(out);
  if (static_cast<size_t>(out) != data.size()) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

bool WritableFile::WriteAll(std::string_view data) {
  WriteStep step("Write");
  return !step.Refused() && WriteFully(fd_, data);
}

bool WritableFile::Sync() {
  WriteStep step("Sync");
  return !step.Refused() && ::fsync(fd_) == 0;
}

int64_t WritableFile::Size() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool WritableFile::CutBack(int64_t size) {
  int result;
  do {
    result = ::ftruncate(fd_, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  // A file not opened for appending writes on where its offset stands:
  // past the cut it would leave a hole of zeros.
  return result == 0 && ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
}

std::optional<bool> WritableFile::EndsWithLineEnd() const {
  const int64_t size = Size();
  if (size == 0) return true;
  char last = 0;
  if (size < 0 || ::pread(fd_, &last, 1, size - 1) != 1) return std::nullopt;
  return last == '\n';
}

bool WritableFile::StillAtPath() const {
  struct stat open_file {}, named {};
  return ::fstat(fd_, &open_file) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool WritableFile::Removed() const {
  struct stat st {};
  return ::fstat(fd_, &st) != 0 || st.st_nlink == 0;
}

bool WritableFile::Close() {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return true;
  // A refused close still lets go of the descriptor, as the system's does.
  WriteStep step("Close");
  const bool closed = ::close(fd) == 0;
  return !step.Refused() && closed;
}

int WritableFile::Release() {
  path_.clear();
  return std::exchange(fd_, -1);
}

bool ReplaceFile(const std::string& source, const std::string& target, std::string* why) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    std::string reason = Unwritable(st, target);
    if (!reason.empty()) {
      *why = reason;
      return false;
    }
  }
  WriteStep step("Rename");
  if (step.Refused() || ::rename(source.c_str(), target.c_str()) != 0) {
    *why = OpenFailure(errno, target);
    return false;
  }
  return true;
}

std::string UnguessableName(const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;  // the kernel's random source
  std::string name = prefix;
  for (int i = 0; i < 16; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

}  // namespace platform::win
