// Failures that the add-in's own code raises inside a guarded step (a text
// that is not a number, an object that was never made), as the platform's
// automation error with the runtime's usual numbers and words, so error
// lines read alike whoever raised them.
#pragma once

#include <string>

#include "platform/office/automation_error.h"

namespace step_error {

using platform::office::AutomationError;

inline AutomationError TypeMismatch() { return AutomationError(13, "Type mismatch"); }
inline AutomationError Overflow() { return AutomationError(6, "Overflow"); }
inline AutomationError InvalidArgument(const std::string& what) {
  return AutomationError(platform::office::kErrInvalidCall, what);
}
inline AutomationError ObjectNotSet() {
  return AutomationError(platform::office::kErrObjectRequired,
                         "Object variable or With block variable not set");
}
inline AutomationError PermissionDenied() {
  return AutomationError(platform::office::kErrPermissionDenied, "Permission denied");
}
inline AutomationError PathNotFound() {
  return AutomationError(platform::office::kErrPathNotFound, "Path not found");
}

}  // namespace step_error

// `*object`, or "object not set" raised when it was never made (a service
// the hub could not create, a member released by Terminate).
template <typename T>
T& Required(T* object) {
  if (object == nullptr) throw step_error::ObjectNotSet();
  return *object;
}
