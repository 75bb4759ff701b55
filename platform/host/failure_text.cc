/*
 * Object-model and automation errors read as their description plus " (error N)"; any other
 * exception gives its what() text.
 */
#include "platform/host/failure_text.h"

#include "platform/office/automation_error.h"
#include "platform/outlook/error.h"

namespace platform::host {

std::string FailureText(const std::exception& error) {
  if (auto* e = dynamic_cast<const platform::outlook::Error*>(&error)) {
    return e->Description() + " (error " + std::to_string(e->Number()) + ")";
  }
  if (auto* e = dynamic_cast<const platform::office::AutomationError*>(&error)) {
    return e->Description() + " (error " + std::to_string(e->Number()) + ")";
  }
  return error.what();
}

}  // namespace platform::host
