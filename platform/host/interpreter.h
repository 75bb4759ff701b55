// Runs session-script commands against the host, one step at a time.
//
// Each step ends with a pump of the event queue, as the real program lets
// queued events run between user actions; what the step showed (message
// boxes, new dialogs) is printed after it. A line marked "!" must fail: its
// error is printed as expected and the script goes on; if it succeeds, that
// is the error. A step fails too when something it caused failed out of its
// reach: an event that threw, a message box no `answer` line prepared.
//
// `later` holds its command back until the next step starts and then posts
// it as an event, so it runs at the first pump of that step: inside an
// add-in's progress dialog when the step opens one, else when the step ends.
// `at <form> <k>` runs its command at the k-th pump of that dialog. A held
// command that fails is reported at the end of the step that ran it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/script_command.h"
#include "platform/host/script_error.h"
#include "platform/host/step_report.h"

namespace platform::host {

class Interpreter {
 public:
  explicit Interpreter(HostSession& host);
  // Drops events and dialog actions still queued: they would call into
  // this interpreter.
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Throws ScriptError(line, ...) when the step fails.
  void Run(const ScriptCommand& command);

 private:
  // Runs the command (and, with `pump`, the events it queued); returns the
  // failure, or nothing. An expected failure is printed and gives nothing;
  // an expected failure that did not come is the failure.
  std::optional<std::string> Execute(const ScriptCommand& command, bool pump);
  void PostHeldBack();
  // Runs a held command from inside a pump, keeping its failure for the
  // step that pumped.
  void RunHeld(const ScriptCommand& command);
  void ScheduleAtPump(const ScriptCommand& at);

  HostSession& host_;
  std::array<CommandHandler, static_cast<size_t>(CommandId::kCount)> handlers_{};
  StepReport report_;
  std::vector<std::shared_ptr<const ScriptCommand>> held_back_;
  std::optional<ScriptError> held_failure_;
};

}  // namespace platform::host
