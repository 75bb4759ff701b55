/*
 * Turns a failed file operation into a thrown AutomationError. Raise takes the automation number
 * as given, while RaiseFromErrno maps the errno value to a number and adds the system's own text.
 */
#include "platform/fso/fso_error.h"

#include <cerrno>
#include <cstring>

#include "platform/office/automation_error.h"

namespace platform::fso {

using office::AutomationError;

void Raise(int number, const std::string& what, const std::string& path) {
  throw AutomationError(number, what + ": " + path);
}

void RaiseFromErrno(int err, const std::string& what, const std::string& path) {
  int number = office::kErrIoError;
  // ENOENT, ENOTDIR, EEXIST and the three permission errors get their own numbers, and any other
  // errno keeps kErrIoError. For example, Writing with ENOSPC gives kErrIoError with "Writing
  // failed (<system text>): <path>".
  switch (err) {
    case ENOENT:
      number = office::kErrFileNotFound;
      break;
    case ENOTDIR:
      number = office::kErrPathNotFound;
      break;
    case EEXIST:
      number = office::kErrFileExists;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      number = office::kErrPermissionDenied;
      break;
    default:
      break;
  }
  throw AutomationError(number, what + " failed (" + std::strerror(err) + "): " + path);
}

}  // namespace platform::fso
