/*
 * Reaches a recorded path from the system root or a recorded base, opening one folder at a time
 * with O_NOFOLLOW. OpenParent leaves the last folder open in an OwnedFd and returns the final
 * name, so callers act on it with the *at calls. Each folder it opens replaces the previous one
 * through OwnedFd's move assignment, which closes the old descriptor.
 */
#include "platform/setup/rooted_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/setup/install_manifest.h"
#include "platform/win/system_root.h"

namespace platform::setup {

// Looks at the name itself, not at where it points; a failed fstatat also gives false.
bool IsLink(int folder, const std::string& name) {
  struct stat st;
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so its destructor closes nothing; the self-move guard keeps a
// descriptor from being closed and then kept.
OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Reach OpenParent(const std::string& recorded, const std::vector<std::string>& bases, OwnedFd* parent,
                 std::string* name, std::string* why) {
  // Removal never leaves the system root or a recorded base: a recorded
  // absolute path counts only inside one of them, and no name may climb out.
  std::string path = !recorded.empty() && recorded[0] == '/' ? RecordedPath(recorded) : recorded;
  std::string base = platform::win::SystemRoot();
  for (const std::string& outside : bases) {
    // The trailing '/' stops base "/opt/tv" from matching "/opt/tvx/a". For "/opt/tv/bin/a", the
    // base becomes "/opt/tv" and the path becomes "bin/a".
    const std::string below = outside == "/" ? outside : outside + "/";
    if (!path.empty() && path[0] == '/' && outside[0] == '/' && path.rfind(below, 0) == 0) {
      base = outside;
      path.erase(0, below.size());
      break;
    }
  }
  std::vector<std::string> names;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    // A path that is still absolute matched no base.
    if (path[0] == '/' || part == "..") {
      *why = recorded + " leads outside the system root";
      return Reach::kDiverted;
    }
    // Empty parts from "a//b" and "." parts are dropped.
    if (!part.empty() && part != ".") names.push_back(part);
  }
  if (names.empty()) {
    *why = "the record names no file";
    return Reach::kDiverted;
  }
  // The system root, or the base, is where the user put it, links and all.
  OwnedFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) {
    *why = base + ": " + std::strerror(errno);
    return errno == ENOENT ? Reach::kGone : Reach::kFailed;
  }
  std::string walked = platform::win::JoinPath(base, "");
  // Every name but the last is opened as a folder; the last stays for the caller.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    walked += names[i];
    OwnedFd next(::openat(folder.get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) {
      if (errno == ENOENT) return Reach::kGone;
      // ELOOP or ENOTDIR means a link or a non-folder stands on the way; IsLink tells which one to
      // report.
      if (errno != ELOOP && errno != ENOTDIR) {
        *why = walked + ": " + std::strerror(errno);
        return Reach::kFailed;
      }
      *why = walked + (IsLink(folder.get(), names[i]) ? " is a symbolic link" : " is not a folder");
      return Reach::kDiverted;
    }
    folder = std::move(next);
    walked += "/";
  }
  *parent = std::move(folder);
  *name = names.back();
  return Reach::kReached;
}

}  // namespace platform::setup
