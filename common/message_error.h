// The error that carries a plain message text ("Failed to open x"). The
// granularizer's top level reports it and ends the run with result 1; any
// other error gives result 2.
#pragma once

#include <stdexcept>
#include <string>

#include "common/version.h"

TV_VERSION_RECORD(message_error_h)

class MessageError : public std::runtime_error {
 public:
  explicit MessageError(const std::string& text) : std::runtime_error(text) {}
};
