#include "platform/setup/install_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/setup/install_manifest.h"
#include "platform/win/trusted_path.h"

namespace platform::setup {
namespace {

bool InsideTheRoot(const std::filesystem::path& path) { return RecordedPath(path.string())[0] != '/'; }

bool Refuse(std::string* why, const std::string& reason) {
  *why = reason;
  return false;
}

// `used` is a folder the installation makes or puts something into, rather
// than one above it that is only passed through.
bool Make(const std::filesystem::path& folder, bool used, const std::function<bool(const std::string&)>& made,
          std::string* why) {
  const std::filesystem::path parent = folder.parent_path();
  const bool inside = InsideTheRoot(folder);
  if (inside && InsideTheRoot(parent) && !Make(parent, true, made, why)) return false;
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return Refuse(why, "cannot examine " + folder.string() + ": " + std::strerror(errno));
    if (!inside && parent != folder && !Make(parent, false, made, why)) return false;
    if (::mkdir(folder.c_str(), 0755) != 0) {
      return Refuse(why, "cannot create " + folder.string() + ": " + std::strerror(errno));
    }
    if (!made(folder.string())) return false;
    if (::lstat(folder.c_str(), &st) != 0) {
      return Refuse(why, "cannot examine " + folder.string() + ": " + std::strerror(errno));
    }
  } else if (!used) {
    return true;  // checked with the folder below it
  }
  if (S_ISLNK(st.st_mode)) return Refuse(why, folder.string() + " is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return Refuse(why, folder.string() + " is not a folder");
  if (!platform::win::IsTrustedPath(folder.string(), why)) return false;
  // Not even a sticky folder: others could add to the installation.
  if (platform::win::OthersMayWrite(folder.string(), st)) return Refuse(why, folder.string() + " can be written by other users");
  return true;
}

}  // namespace

bool MakeInstallFolder(const std::string& folder, const std::function<bool(const std::string&)>& made,
                       std::string* why) {
  std::filesystem::path normal = std::filesystem::path(folder).lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // given with a final slash
  return Make(normal, true, made, why);
}

}  // namespace platform::setup
