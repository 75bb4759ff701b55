// The mutexes behind the mutex handles: an unnamed one lives in its
// process; a named one is shared by every process of the desktop (the
// session), as a Windows named mutex is. Internal to platform/win.
#pragma once

#include <memory>
#include <string>

#include "platform/win/kernel_objects.h"

namespace platform::win {

// Re-entrant for its owning thread; a release by any other thread fails.
class WaitableMutex : public KernelObject {
 public:
  // WAIT_OBJECT_0, WAIT_ABANDONED (taken over from an owner that ended
  // without releasing it), WAIT_TIMEOUT, or WAIT_FAILED with the last error.
  // Finite waits count the platform clock's elapsed time.
  virtual DWORD Wait(DWORD milliseconds) = 0;
  // False when the calling thread does not own the mutex.
  virtual bool Release() = 0;
};

// The desktop's mutex of that name, or null with the last error set (a name
// longer than MAX_PATH, a desktop folder that cannot be used).
std::shared_ptr<WaitableMutex> OpenNamedMutex(const std::string& name);

}  // namespace platform::win
