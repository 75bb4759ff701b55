// The handlers behind the session-script commands, one table per area, each
// in its own file. The interpreter binds them to the catalogue by id.
#pragma once

#include <vector>

#include "platform/host/command_catalogue.h"
#include "platform/host/script_command.h"

namespace platform::host {

class HostSession;

// Runs one command; throws (any std::exception) when it fails.
using CommandHandler = void (*)(HostSession& host, const ScriptCommand& command);

struct HandlerBinding {
  CommandId id;
  CommandHandler run;
};

// start, quit, help, pump, the clock.
const std::vector<HandlerBinding>& SessionHandlers();

}  // namespace platform::host
