// Test helper: the number of the AutomationError a call raises, or 0 when
// it raises none, so that a table row can state the error it expects.
#pragma once

#include <functional>

#include "platform/office/automation_error.h"

namespace platform::office {

inline int ErrorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AutomationError& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace platform::office
