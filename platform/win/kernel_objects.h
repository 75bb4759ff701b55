// The handle table behind the kernel facilities: every kernel object a
// handle can name (mutexes, searches, ...) lives here under a small number.
// Internal to platform/win.
#pragma once

#include <memory>

#include "platform/win/win32_types.h"

namespace platform::win {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Stores the object and returns its new handle (never NULL, never
// INVALID_HANDLE_VALUE). Thread-safe.
HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);

// The object of a handle, or null when the handle names none or one of
// another kind. Thread-safe; the object stays alive while the result is held.
std::shared_ptr<KernelObject> FindKernelObject(HANDLE handle);
template <typename T>
std::shared_ptr<T> FindKernelObjectOf(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindKernelObject(handle));
}

// Forgets the handle. False when it named nothing.
bool RemoveKernelObject(HANDLE handle);

}  // namespace platform::win
