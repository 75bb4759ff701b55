/*
 * Reads a `fail` line into a Fault and hands it to the injector under the kind and member in its
 * first two arguments. A third argument `exit` makes an exit-after-call rule that accepts only
 * from=. Otherwise number=, description=, from= and times= each override one default of the fault,
 * and at= with for= together limit the rule to a span of the host clock.
 */
#include "platform/host/fail_rule.h"

#include "platform/host/script_error.h"
#include "platform/host/script_values.h"
#include "platform/outlook/fault_injection.h"
#include "platform/win/clock.h"

namespace platform::host {

void AddFailRule(platform::outlook::FaultInjector& faults, const ScriptCommand& command) {
  namespace outlook = platform::outlook;
  outlook::Fault fault;
  if (command.args.size() == 3) {
    if (command.args[2] != "exit") throw ScriptError(command.line, "fail takes \"exit\" or nothing after the member");
    if (command.Option("number") || command.Option("description") || command.Option("times") ||
        command.Option("at") || command.Option("for")) {
      throw ScriptError(command.line, "an exit rule takes only from=");
    }
    fault = outlook::Fault::ExitAfterCall(1);
  }
  if (auto v = command.Option("number")) fault.number = ReadNumber(*v, 1, 2147483647);
  if (auto v = command.Option("description")) fault.description = *v;
  if (auto v = command.Option("from")) fault.from_call = ReadNumber(*v, 1, 1000000000);
  if (auto v = command.Option("times")) fault.times = ReadNumber(*v, 1, 1000000000);
  const auto at = command.Option("at");
  const auto span = command.Option("for");
  if (at.has_value() != span.has_value()) throw ScriptError(command.line, "at= and for= go together");
  if (at) {
    // The local date becomes epoch seconds, scaled to microseconds to match NowMicros. The span is
    // half-open: from 10:00:00 with for= of 60 seconds, the rule is active up to 10:00:59.999999.
    const int64_t from = LocalDateToEpochSeconds(ReadDate(*at)) * 1000000;
    const int64_t until = from + ReadSpan(*span) * 1000000;
    fault.active = [from, until] {
      const int64_t now = platform::win::clock::NowMicros();
      return now >= from && now < until;
    };
  }
  faults.Inject(command.args[0], command.args[1], fault);
}

}  // namespace platform::host
