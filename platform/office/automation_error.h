// The one error that every automation call of the stand-in raises: the
// command bars here, and the dialogs, XML and file objects built on them.
// Callers log the description and go on, so it names the object and the
// call; the number follows the runtime's usual codes so that a caller that
// tests for one (287, the e-mail guard) can.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::office {

// Numbers used by this layer.
inline constexpr int kErrInvalidCall = 5;            // invalid procedure call or argument
inline constexpr int kErrSubscript = 9;              // no item with that index or name
inline constexpr int kErrFileNotFound = 53;          // file not found
inline constexpr int kErrBadFileMode = 54;           // read from a write stream, or the reverse
inline constexpr int kErrIoError = 57;               // device I/O error
inline constexpr int kErrFileExists = 58;            // file already exists
inline constexpr int kErrInputPastEnd = 62;          // "Input past end of file"
inline constexpr int kErrPermissionDenied = 70;      // read-only file, refused access
inline constexpr int kErrPathNotFound = 76;          // folder not found
inline constexpr int kErrObjectRequired = 91;        // object deleted or closed
inline constexpr int kErrInvalidPropertyValue = 380;
inline constexpr int kErrAutomation = 440;           // the object refused the call
inline constexpr int kErrInvalidPicture = 481;
inline constexpr int kErrSecurityGuard = 287;        // the e-mail security guard refused

class AutomationError : public std::runtime_error {
 public:
  AutomationError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}

  int Number() const { return number_; }
  std::string Description() const { return what(); }

 private:
  int number_;
};

}  // namespace platform::office
