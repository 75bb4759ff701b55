#include "platform/win/trusted_path.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/win/posix_acl.h"
#include "platform/win/system_root.h"

namespace platform::win {
namespace {

// As the kernel gives up on a path, so does the check.
constexpr int kMostLinks = 40;

void AppendNames(const std::string& path, std::deque<std::string>* names, bool in_front) {
  std::deque<std::string> split;
  std::stringstream in(path);
  for (std::string name; std::getline(in, name, '/');) {
    if (!name.empty() && name != ".") split.push_back(name);
  }
  if (in_front) {
    names->insert(names->begin(), split.begin(), split.end());
  } else {
    names->insert(names->end(), split.begin(), split.end());
  }
}

std::string Parent(const std::string& folder) {
  const size_t slash = folder.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// Whether a user other than `uid` has `gid` as primary group: every member
// of it may write what its group may, though the group lists none of them.
bool AnotherUserHasPrimaryGroup(gid_t gid, uid_t uid) {
  // The user database is walked with one shared position per process.
  static std::mutex walking;
  std::lock_guard<std::mutex> hold(walking);
  std::vector<char> buffer(1 << 16);
  passwd entry;
  passwd* found = nullptr;
  bool another = false;
  ::setpwent();
  while (!another && ::getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    another = entry.pw_gid == gid && entry.pw_uid != uid;
  }
  ::endpwent();
  return another;
}

// Nobody but the user has `gid` as primary group or is a listed member of
// it: then the group's write permission lets no other user write.
bool IsUsersPrivateGroup(gid_t gid) {
  std::vector<char> buffer(1 << 16);
  passwd user;
  passwd* user_found = nullptr;
  group named;
  group* group_found = nullptr;
  if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size() / 2, &user_found) != 0 || user_found == nullptr ||
      user.pw_gid != gid ||
      ::getgrgid_r(gid, &named, buffer.data() + buffer.size() / 2, buffer.size() / 2, &group_found) != 0 ||
      group_found == nullptr || std::strcmp(named.gr_name, user.pw_name) != 0) {
    return false;
  }
  for (char** member = named.gr_mem; *member != nullptr; ++member) {
    if (std::strcmp(*member, user.pw_name) != 0) return false;
  }
  return !AnotherUserHasPrimaryGroup(gid, user.pw_uid);
}

// What the access-control list of `path` (its system.posix_acl_access
// attribute) lets users and groups beyond the owner and the owning group
// write; a file without such a list lets none.
enum class AclWriters { kNone, kOthers, kUnreadable };

AclWriters ExtraAclWriters(const std::string& path) {
  std::vector<char> acl(4096);
  ssize_t size = ::lgetxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
  if (size < 0 && errno == ERANGE) {
    size = ::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0);
    if (size > 0) {
      acl.resize(static_cast<size_t>(size));
      size = ::lgetxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
    }
  }
  if (size < 0) return errno == ENODATA || errno == ENOTSUP ? AclWriters::kNone : AclWriters::kUnreadable;
  const std::optional<std::vector<AclEntry>> entries = ParsePosixAcl(std::string_view(acl.data(), static_cast<size_t>(size)));
  if (!entries) return AclWriters::kUnreadable;
  // A named entry grants no more than the mask lets through.
  bool mask_writes = true;
  for (const AclEntry& entry : *entries) {
    if (entry.tag == AclEntry::kMask) mask_writes = (entry.permissions & AclEntry::kWrite) != 0;
  }
  for (const AclEntry& entry : *entries) {
    if ((entry.permissions & AclEntry::kWrite) == 0 || !mask_writes) continue;
    if (entry.tag == AclEntry::kUser && entry.id != ::geteuid() && entry.id != 0) return AclWriters::kOthers;
    if (entry.tag == AclEntry::kGroup && !IsUsersPrivateGroup(entry.id)) return AclWriters::kOthers;
  }
  return AclWriters::kNone;
}

// Why nobody else may rely on `st`, the file or folder at `path`; empty when
// only the user or root can change it.
std::string Untrusted(const std::string& path, const struct stat& st) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return path + " belongs to another user";
  // A link's own mode means nothing: it is changed only through its folder.
  const bool sticky_folder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  if (!S_ISLNK(st.st_mode) && OthersMayWrite(path, st) && !sticky_folder) return path + " can be written by other users";
  return "";
}

}  // namespace

bool OthersMayWrite(const std::string& path, const struct stat& st) {
  if ((st.st_mode & S_IWOTH) != 0) return true;
  // With an access-control list the group bits are its mask: without group
  // write, no entry of the list lets anyone write.
  if ((st.st_mode & S_IWGRP) == 0 || S_ISLNK(st.st_mode)) return false;
  return !IsUsersPrivateGroup(st.st_gid) || ExtraAclWriters(path) != AclWriters::kNone;
}

bool IsTrustedPath(const std::string& path, std::string* why) {
  if (path.empty() || path[0] != '/') {
    *why = "\"" + path + "\" is not an absolute path";
    return false;
  }
  std::deque<std::string> names;
  AppendNames(path, &names, false);
  std::string reached = "/";  // where the walk stands, with no link in it
  struct stat st;
  if (::lstat(reached.c_str(), &st) != 0) {
    *why = "cannot examine /: " + std::string(std::strerror(errno));
    return false;
  }
  if (*why = Untrusted(reached, st); !why->empty()) return false;
  for (int links = 0; !names.empty();) {
    const std::string name = names.front();
    names.pop_front();
    if (name == "..") {
      reached = Parent(reached);
      continue;
    }
    const std::string next = JoinPath(reached, name);
    if (::lstat(next.c_str(), &st) != 0) {
      *why = "cannot examine " + next + ": " + std::strerror(errno);
      return false;
    }
    if (*why = Untrusted(next, st); !why->empty()) return false;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t length = ::readlink(next.c_str(), target, sizeof target - 1);
      if (length <= 0 || ++links > kMostLinks) {
        *why = "cannot follow the link " + next;
        return false;
      }
      const std::string leads(target, static_cast<size_t>(length));
      if (leads[0] == '/') reached = "/";
      AppendNames(leads, &names, true);
      continue;
    }
    if (!S_ISDIR(st.st_mode) && !names.empty()) {
      *why = next + " is not a folder";
      return false;
    }
    reached = next;
  }
  return true;
}

}  // namespace platform::win
