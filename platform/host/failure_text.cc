#include "platform/host/failure_text.h"

namespace platform::host {

std::string FailureText(const std::exception& error) { return error.what(); }

}  // namespace platform::host
