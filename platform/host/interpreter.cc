/*
 * Runs each session-script step by calling the handler bound to the command's id, then pumps the
 * event queue and prints the step's report. A `later` command is only kept, and is posted as an
 * event when the next step begins. An `at` command is hooked to a dialog's pump. A held command
 * that fails inside a pump stores its error in held_failure_. Run throws that error after the
 * step's own failure, so one step reports at most one error.
 */
#include "platform/host/interpreter.h"

#include <stdexcept>
#include <string>

#include "platform/events/event_queue.h"
#include "platform/host/failure_text.h"
#include "platform/host/host_session.h"
#include "platform/host/script_values.h"
#include "platform/ui/screen.h"

namespace platform::host {

Interpreter::Interpreter(HostSession& host) : host_(host) {
  for (const auto* table : {&SessionHandlers(), &WindowHandlers(), &BarHandlers(), &DialogHandlers(),
                            &StoreHandlers(), &MailHandlers(), &RecorderHandlers(), &EnvironmentHandlers()}) {
    // Handlers from all tables go into one array indexed by command id. An id bound in two tables
    // keeps the later table's handler. An id bound by none stays empty, and Execute then reports
    // "no handler".
    for (const HandlerBinding& binding : *table) handlers_[static_cast<size_t>(binding.id)] = binding.run;
  }
}

Interpreter::~Interpreter() {
  platform::events::Clear();
  platform::ui::ClearPumpActions();
}

void Interpreter::Run(const ScriptCommand& command) {
  if (command.id() == CommandId::kLater) {
    // A `later` line is no step of its own: it has no report and no pump.
    held_back_.push_back(command.deferred);
    return;
  }
  report_.Begin();
  // Held commands are posted after the report begins, so what they show falls inside this step's
  // report.
  PostHeldBack();
  std::optional<std::string> failure;
  if (command.id() == CommandId::kAt) {
    try {
      ScheduleAtPump(command);
    } catch (const std::exception& e) {
      failure = "at: " + FailureText(e);
    }
  } else {
    failure = Execute(command, true);
  }
  report_.End(host_.out());
  // When the step itself failed, a held failure is not thrown here. It stays stored and is thrown
  // at the next step that has no failure of its own.
  if (failure) throw ScriptError(command.line, *failure);
  if (held_failure_) throw *std::exchange(held_failure_, std::nullopt);
}

std::optional<std::string> Interpreter::Execute(const ScriptCommand& command, bool pump) {
  std::string name(command.spec->name);
  std::optional<std::string> failure;
  try {
    CommandHandler handler = handlers_[static_cast<size_t>(command.id())];
    if (!handler) throw std::logic_error("no handler");
    handler(host_, command);
  } catch (const std::exception& e) {
    failure = name + ": " + FailureText(e);
  }
  // Errors of queued events go to the session, not out of the pump.
  if (pump) platform::events::Drain();
  // This is asked even when the handler failed. The handler's own error is then the one reported.
  std::optional<std::string> caused = host_.TakeStepFailure();
  if (!failure && caused) failure = name + ": " + *caused;
  if (!command.expect_failure) return failure;
  if (!failure) return name + " succeeded but was expected to fail";
  host_.out() << "line " << command.line << ": failed as expected: " << *failure << '\n';
  return std::nullopt;
}

void Interpreter::RunHeld(const ScriptCommand& command) {
  // Only the first held failure of a step is kept, and later ones are dropped.
  if (auto failure = Execute(command, false); failure && !held_failure_) {
    held_failure_ = ScriptError(command.line, *failure);
  }
}

void Interpreter::PostHeldBack() {
  for (auto& held : held_back_) {
    // The shared_ptr is captured by value, which keeps the held command alive while it is queued.
    // The captured `this` is why the destructor clears the queue.
    platform::events::Post([this, held] { RunHeld(*held); }, "later " + std::string(held->spec->name));
  }
  held_back_.clear();
}

void Interpreter::ScheduleAtPump(const ScriptCommand& at) {
  auto held = at.deferred;
  // A count outside 1 to 1000000 throws, and Run reports it as "at: ...".
  int k = ReadNumber(at.args[1], 1, 1000000);
  platform::ui::AtPump(at.args[0], k, [this, held](platform::ui::Form&) { RunHeld(*held); });
}

}  // namespace platform::host
