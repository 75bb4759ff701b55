#include "platform/host/fail_rule.h"

#include "platform/host/script_error.h"
#include "platform/host/script_values.h"
#include "platform/outlook/fault_injection.h"

namespace platform::host {

void AddFailRule(platform::outlook::FaultInjector& faults, const ScriptCommand& command) {
  namespace outlook = platform::outlook;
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
  faults.Inject(command.args[0], command.args[1], fault);
}

}  // namespace platform::host
