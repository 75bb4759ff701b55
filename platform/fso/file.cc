/*
 * Implements File over POSIX calls. Each member that reads the file's data or changes the file
 * stats the path first, so a missing path or a folder raises file-not-found before anything else
 * happens. Delete and Move keep the per-path creation dates recorded in file_times in step with
 * the file.
 */
#include "platform/fso/file.h"

#include <stdio.h>  // renameat2
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/fso/file_times.h"
#include "platform/fso/fso_error.h"
#include "platform/office/automation_error.h"

namespace platform::fso {
namespace {

namespace fs = std::filesystem;

// The status of a path that must be a file: a folder is "not found" to the
// file calls, as callers of these objects expect.
struct stat StatFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) RaiseFromErrno(errno, "File not found", path);
  if (!S_ISREG(st.st_mode)) Raise(office::kErrFileNotFound, "File not found", path);
  return st;
}

void CopyBytes(const std::string& from, const std::string& to, bool overwrite) {
  std::error_code ec;
  auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  // With copy_options::none an existing destination is an error. A false result that carries no
  // error code is reported as EEXIST.
  if (!fs::copy_file(from, to, options, ec) || ec) {
    RaiseFromErrno(ec ? ec.value() : EEXIST, "Copying " + from + " to", to);
  }
}

}  // namespace

File::File(std::string path) : path_(std::move(path)) {}

std::string File::Name() const { return fs::path(path_).filename().string(); }

int64_t File::Size() const { return static_cast<int64_t>(StatFile(path_).st_size); }

double File::DateCreated() const {
  StatFile(path_);
  return DateCreatedOf(path_);
}

double File::DateLastModified() const {
  StatFile(path_);
  return DateLastModifiedOf(path_);
}

void File::Delete(bool force) {
  const struct stat st = StatFile(path_);
  // Without force, a file whose owner write bit is clear is refused, even when the process could
  // unlink it.
  if (!force && !(st.st_mode & S_IWUSR)) Raise(office::kErrPermissionDenied, "Permission denied", path_);
  if (unlink(path_.c_str()) != 0) RaiseFromErrno(errno, "Deleting a file", path_);
  // Runs only after the unlink succeeded, so a later file at the same path does not inherit the
  // recorded date.
  ForgetDateCreated(path_);
}

void File::Copy(const std::string& destination, bool overwrite) const {
  StatFile(path_);
  CopyBytes(path_, destination, overwrite);
}

void File::Move(const std::string& destination) {
  StatFile(path_);
  // RENAME_NOREPLACE fails with EEXIST instead of replacing a destination. Only EXDEV, a move
  // across file systems, falls through to copy and unlink.
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EXDEV) RaiseFromErrno(errno, "Moving " + path_ + " to", destination);
    // Another file system: copy without replacing, then remove the source.
    CopyBytes(path_, destination, false);
    if (unlink(path_.c_str()) != 0) RaiseFromErrno(errno, "Removing the moved file", path_);
  }
  // The recorded date moves before path_ changes, while both spellings are still at hand.
  MoveDateCreated(path_, destination);
  path_ = destination;
}

}  // namespace platform::fso
