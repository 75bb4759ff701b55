// The error that the add-in's own code raises inside a guarded step (a text
// that is not a number, an object that was never made), shaped like the
// Outlook stand-in's errors: a number and a description.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class StepError : public std::runtime_error {
 public:
  StepError(int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int32_t number() const { return number_; }

  // The usual failures, numbered and worded as the automation runtime
  // words them, so error lines read alike whoever raised them.
  static StepError TypeMismatch() { return StepError(13, "Type mismatch"); }
  static StepError Overflow() { return StepError(6, "Overflow"); }
  static StepError ObjectNotSet() { return StepError(91, "Object variable or With block variable not set"); }
  static StepError PermissionDenied() { return StepError(70, "Permission denied"); }
  static StepError PathNotFound() { return StepError(76, "Path not found"); }

 private:
  int32_t number_;
};

// `*object`, or "object not set" raised when it was never made (a service
// the hub could not create, a member released by Terminate).
template <typename T>
T& Required(T* object) {
  if (object == nullptr) throw StepError::ObjectNotSet();
  return *object;
}
