#include "platform/win/channel_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/win/stable_hash.h"
#include "platform/win/system_root.h"

namespace platform::win {
namespace {

// The root's real path, so that two spellings of one root share a desktop.
std::string RealRoot() {
  const std::string root = SystemRoot();
  char* real = ::realpath(root.c_str(), nullptr);
  if (real == nullptr) return root;
  std::string path(real);
  std::free(real);
  return path;
}

bool IsFolder(const char* path) {
  struct stat st;
  return path != nullptr && *path != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderName() {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StableHash(RealRoot())));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsFolder(runtime)) return JoinPath(runtime, std::string("tallyvane-") + hash);
  return "/tmp/tallyvane-" + std::to_string(::geteuid()) + "-" + hash;
}

// Empty when `st`, of `folder`, is a real folder of this user's that nobody
// else can enter; else why it may not be used.
std::string Unusable(const struct stat& st, const std::string& folder) {
  if (S_ISLNK(st.st_mode)) return folder + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (st.st_uid != ::geteuid()) return folder + " belongs to another user";
  if ((st.st_mode & 077) != 0) return folder + " is open to other users";
  return std::string();
}

}  // namespace

std::string ChannelFolder(bool create, std::string* why) {
  why->clear();
  const std::string folder = FolderName();
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot create " + folder + ": " + std::strerror(errno);
    return std::string();
  }
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    // Not made yet, when only looked for: nobody listens there.
    if (create || errno != ENOENT) *why = "cannot examine " + folder + ": " + std::strerror(errno);
    return std::string();
  }
  *why = Unusable(st, folder);
  return why->empty() ? folder : std::string();
}

void RemoveChannelFolder() {
  const std::string folder = FolderName();
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !Unusable(st, folder).empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace platform::win
