// The world around the session: the e-mail security guard, failures
// injected into any member of the object model or write on disk, and the
// user's own hand in the data folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/fail_rule.h"
#include "platform/host/host_session.h"
#include "platform/host/script_error.h"
#include "platform/host/script_values.h"
#include "platform/outlook/application.h"
#include "platform/win/system_root.h"

namespace platform::host {
namespace {

void Guard(HostSession& host, const ScriptCommand& command) {
  std::optional<int> refuse_from = ReadGuard(command.args[0]);
  host.app().SetGuard({refuse_from.has_value(), refuse_from.value_or(1)});
}

void Fail(HostSession& host, const ScriptCommand& command) { AddFailRule(host.app().Faults(), command); }

void FailClear(HostSession& host, const ScriptCommand&) { host.app().Faults().Clear(); }

void DataRemove(HostSession&, const ScriptCommand& command) {
  std::string why;
  const std::string folder = platform::win::DataFolder(&why);
  if (folder.empty()) throw ScriptError(command.line, "the data folder cannot be used: " + why);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (error) throw ScriptError(command.line, "cannot remove " + folder + ": " + error.message());
}

}  // namespace

const std::vector<HandlerBinding>& EnvironmentHandlers() {
  using enum CommandId;
  static const std::vector<HandlerBinding> table = {{kGuard, Guard}, {kFail, Fail}, {kFailClear, FailClear},
                                                      {kDataRemove, DataRemove}};
  return table;
}

}  // namespace platform::host
