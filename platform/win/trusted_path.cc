#include "platform/win/trusted_path.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <sstream>
#include <vector>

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
  return true;
}

// Why nobody else may rely on `st`, the file or folder at `path`; empty when
// only the user or root can change it.
std::string Untrusted(const std::string& path, const struct stat& st) {
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return path + " belongs to another user";
  // A link's own mode means nothing: it is changed only through its folder.
  const bool sticky_folder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  if (!S_ISLNK(st.st_mode) && OthersMayWrite(st) && !sticky_folder) return path + " can be written by other users";
  return "";
}

}  // namespace

bool OthersMayWrite(const struct stat& st) {
  return (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !IsUsersPrivateGroup(st.st_gid));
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
