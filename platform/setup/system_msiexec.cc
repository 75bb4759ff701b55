/*
 * Copies this build's msiexec program into the system-programs folder. It also records the
 * identity of the copied program in the installer folder, so a later install can tell its own copy
 * from a file someone else placed there. ProvideSystemMsiexec reads the built program, makes the
 * folder and asks InTheWay whether the target may be replaced. It then writes the program and then
 * the record, each through WriteWhole: a temporary file in the target's folder, renamed over the
 * target. The record is written only after the program has been put in place.
 */
#include "platform/setup/system_msiexec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/setup/install_folder.h"
#include "platform/setup/install_manifest.h"
#include "platform/win/descriptor_io.h"
#include "platform/win/system_root.h"
#include "platform/win/writable_file.h"

namespace platform::setup {
namespace {

// What the last install put in the system-programs folder, so that the next
// one knows its own program from a file someone else put there.
std::string ProvidedRecord() { return platform::win::SystemRootPath("installer/system-msiexec"); }

// Puts `text` at `path` in one rename, as a file of `mode`.
bool WriteWhole(const std::string& path, const std::string& text, mode_t mode, std::string* why) {
  // The temporary file sits in the target's folder, so the rename stays within one file system; it
  // gets its final mode only after the write.
  platform::win::WritableFile fresh;
  if (!fresh.CreateTemporary(path.substr(0, path.find_last_of('/')), ".new-", platform::win::NewFileMode::kOwnerOnly,
                             why)) {
    return false;
  }
  const std::string fresh_path = fresh.Path();
  bool ok = fresh.WriteAll(text) && ::fchmod(fresh.Descriptor(), mode) == 0 && fresh.Sync();
  if (!ok) *why = "cannot write " + fresh_path + ": " + std::strerror(errno);
  // Close runs even after a failed write, and its result joins `ok`.
  ok = fresh.Close() && ok;
  ok = ok && platform::win::ReplaceFile(fresh_path, path, why);
  // On any failure, the temporary file is removed and the target stays as it was.
  if (!ok) std::remove(fresh_path.c_str());
  return ok;
}

// Why the msiexec program may not go to `target`; empty when it may.
std::string InTheWay(const std::string& target, const std::string& ours) {
  struct stat st;
  // lstat makes a link at the target count as not a regular file.
  if (::lstat(target.c_str(), &st) != 0) {
    return errno == ENOENT ? "" : "cannot examine " + target + ": " + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return target + " is a folder";
  if (!S_ISREG(st.st_mode)) return target + " is not a regular file";
  const std::string there = FileIdentityAt(target);
  std::string recorded;
  // Without a readable record, `recorded` stays empty, and only a target identical to the built
  // program passes.
  const int fd = ::open(ProvidedRecord().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    platform::win::ReadFully(fd, &recorded);
    ::close(fd);
  }
  // The record holds an identity plus a newline. A target whose identity cannot be read is never
  // accepted.
  if (!there.empty() && (there == ours || there + "\n" == recorded)) return "";
  return target + " was not put there by an install; it is left as it is: remove it unless it is a program of yours";
}

}  // namespace

bool ProvideSystemMsiexec(std::ostream& err) {
  const std::string folder = platform::win::SystemProgramsFolder();
  const std::string target = platform::win::JoinPath(folder, "msiexec");
  std::string program, why;
  const int fd = ::open(TV_MSIEXEC_PATH, O_RDONLY | O_CLOEXEC);
  const bool read = fd >= 0 && platform::win::ReadFully(fd, &program);
  if (fd >= 0) ::close(fd);
  if (!read) {
    why = std::string("cannot read ") + TV_MSIEXEC_PATH + ": " + std::strerror(errno);
  } else if (MakeInstallFolder(folder, [](const std::string&) { return true; }, &why)) {
    const std::string ours = FileIdentityAt(TV_MSIEXEC_PATH);
    why = InTheWay(target, ours);
    if (why.empty() && WriteWhole(target, program, 0755, &why) &&
        WriteWhole(ProvidedRecord(), ours + "\n", 0600, &why)) {
      return true;
    }
  }
  err << "tallyvane-setup: cannot put msiexec into " << folder << ": " << why << "\n";
  return false;
}

}  // namespace platform::setup
