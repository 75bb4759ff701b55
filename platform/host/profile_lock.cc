/*
 * Holds a profile by opening profiles/<name>/host.lock for append and taking a non-blocking
 * exclusive flock on it. The lock lasts as long as file_ stays open.
 */
#include "platform/host/profile_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "platform/outlook/session.h"
#include "platform/win/system_root.h"

namespace platform::host {

bool ProfileLock::Take(const std::string& profile, std::string* why) {
  const std::string folder = platform::outlook::Session::PrepareProfileFolder(profile);
  std::string reason;
  if (!file_.Open(platform::win::JoinPath(folder, "host.lock"), platform::win::WriteStart::kAppend,
                  platform::win::NewFileMode::kOwnerOnly, &reason)) {
    *why = "cannot lock the profile " + profile + ": " + reason;
    return false;
  }
  int result;
  // The call is retried when a signal interrupts flock before the lock is decided.
  do {
    result = ::flock(file_.Descriptor(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  *why = errno == EWOULDBLOCK
             ? "the profile " + profile + " is in use by another outlook-host; close that one first"
             : "cannot lock the profile " + profile + ": " + std::strerror(errno);
  // The message is built before Close, so strerror reads flock's errno. Closing leaves the object
  // holding nothing.
  file_.Close();
  return false;
}

}  // namespace platform::host
