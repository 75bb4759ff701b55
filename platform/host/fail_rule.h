// A `fail` line read into a failure rule: the session's script and the
// test aid of the tracker's programs (process_write_faults.h) share it.
#pragma once

#include "platform/host/script_command.h"

namespace platform::outlook {
class FaultInjector;
}

namespace platform::host {

// Adds the rule of `command` (a `fail` line) to `faults`. Throws
// ScriptError for options that the rule cannot take.
void AddFailRule(platform::outlook::FaultInjector& faults, const ScriptCommand& command);

}  // namespace platform::host
