// The mail program runs once per profile: the host holds its profile with an
// exclusive lock on profiles/<name>/host.lock for as long as it runs, and a
// second host on the same profile is refused instead of importing and
// reporting the same day beside the first.
#pragma once

#include <string>

#include "platform/win/writable_file.h"

namespace platform::host {

class ProfileLock {
 public:
  // Takes the profile; false, with what to tell the user in *why, when
  // another program holds it or the lock cannot be had. Throws the store's
  // Error for a bad profile name or a profile folder that may not be used.
  bool Take(const std::string& profile, std::string* why);

 private:
  platform::win::WritableFile file_;  // closing it lets the profile go
};

}  // namespace platform::host
