// Runs session-script commands against the host, one step at a time.
//
// Each step ends with a pump of the event queue, as the real program lets
// queued events run between user actions. A line marked "!" must fail: its
// error is printed as expected and the script goes on; if it succeeds, that
// is the error.
//
// `later` holds its command back until the next step starts and then posts it
// as an event, so it runs at the first pump of that step: inside an add-in's
// progress dialog when the step opens one, else when the step ends. A queued
// command that fails is reported at the end of the step that pumped it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/command_handlers.h"
#include "platform/host/script_command.h"
#include "platform/host/script_error.h"

namespace platform::host {

class Interpreter {
 public:
  explicit Interpreter(HostSession& host);
  // Drops events still queued: they would call into this interpreter.
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Throws ScriptError(line, ...) when the step fails.
  void Run(const ScriptCommand& command);

 private:
  // Runs the command and turns any failure into a ScriptError; an expected
  // failure is printed and swallowed.
  void Execute(const ScriptCommand& command);
  void PostHeldBack();

  HostSession& host_;
  std::array<CommandHandler, static_cast<size_t>(CommandId::kCount)> handlers_{};
  std::vector<std::shared_ptr<const ScriptCommand>> held_back_;
  std::optional<ScriptError> deferred_failure_;
};

}  // namespace platform::host
