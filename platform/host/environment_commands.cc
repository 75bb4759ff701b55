// The world around the session: the e-mail security guard, failures
// injected into any member of the object model or write on disk, and the
// user's own hand in the data folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/script_error.h"
#include "platform/host/script_values.h"
#include "platform/outlook/application.h"
#include "platform/win/system_root.h"

namespace platform::host {
namespace {

namespace outlook = platform::outlook;

void Guard(HostSession& host, const ScriptCommand& command) {
  std::optional<int> refuse_from = ReadGuard(command.args[0]);
  host.app().SetGuard({refuse_from.has_value(), refuse_from.value_or(1)});
}

void Fail(HostSession& host, const ScriptCommand& command) {
  outlook::Fault fault;
  if (command.args.size() == 3) {
    if (command.args[2] != "exit") throw ScriptError(command.line, "fail takes \"exit\" or nothing after the member");
    if (command.Option("number") || command.Option("description") || command.Option("times")) {
      throw ScriptError(command.line, "an exit rule takes only from=");
    }
    fault = outlook::Fault::ExitAfterCall(1);
  }
  if (auto v = command.Option("number")) fault.number = ReadNumber(*v, 1, 2147483647);
  if (auto v = command.Option("description")) fault.description = *v;
  if (auto v = command.Option("from")) fault.from_call = ReadNumber(*v, 1, 1000000000);
  if (auto v = command.Option("times")) fault.times = ReadNumber(*v, 1, 1000000000);
  host.app().Faults().Inject(command.args[0], command.args[1], fault);
}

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
