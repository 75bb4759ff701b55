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

// start, quit, help, pump, add-ins, the clock.
const std::vector<HandlerBinding>& SessionHandlers();
// Explorers and item windows.
const std::vector<HandlerBinding>& WindowHandlers();
// Command-bar controls and trees.
const std::vector<HandlerBinding>& BarHandlers();
// Dialogs and message-box answers.
const std::vector<HandlerBinding>& DialogHandlers();
// Mail, appointments, item properties, folders and stores.
const std::vector<HandlerBinding>& StoreHandlers();
// Writing mail: new mails, replies and the user's send.
const std::vector<HandlerBinding>& MailHandlers();
// Folder dumps and the mail log.
const std::vector<HandlerBinding>& RecorderHandlers();
// The guard and injected failures.
const std::vector<HandlerBinding>& EnvironmentHandlers();

}  // namespace platform::host
