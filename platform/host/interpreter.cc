#include "platform/host/interpreter.h"

#include <stdexcept>
#include <string>

#include "platform/events/event_queue.h"
#include "platform/host/failure_text.h"
#include "platform/host/host_session.h"

namespace platform::host {

Interpreter::Interpreter(HostSession& host) : host_(host) {
  for (const auto* table : {&SessionHandlers()}) {
    for (const HandlerBinding& binding : *table) handlers_[static_cast<size_t>(binding.id)] = binding.run;
  }
}

Interpreter::~Interpreter() { platform::events::Clear(); }

void Interpreter::Run(const ScriptCommand& command) {
  if (command.id() == CommandId::kLater) {
    held_back_.push_back(command.deferred);
    return;
  }
  PostHeldBack();
  Execute(command);
  platform::events::Drain();
  if (deferred_failure_) {
    ScriptError failure = *deferred_failure_;
    deferred_failure_.reset();
    throw failure;
  }
}

void Interpreter::Execute(const ScriptCommand& command) {
  std::string failure;
  try {
    CommandHandler handler = handlers_[static_cast<size_t>(command.id())];
    if (!handler) throw std::runtime_error("not available in this host");
    handler(host_, command);
  } catch (const std::exception& e) {
    failure = std::string(command.spec->name) + ": " + FailureText(e);
  }
  if (failure.empty() && command.expect_failure) {
    throw ScriptError(command.line, std::string(command.spec->name) + " succeeded but was expected to fail");
  }
  if (failure.empty()) return;
  if (!command.expect_failure) throw ScriptError(command.line, failure);
  host_.out() << (command.line > 0 ? "line " + std::to_string(command.line) + ": " : std::string())
              << "failed as expected: " << failure << '\n';
}

void Interpreter::PostHeldBack() {
  for (auto& deferred : held_back_) {
    std::string label = "later " + std::string(deferred->spec->name);
    platform::events::Post(
        [this, deferred] {
          try {
            Execute(*deferred);
          } catch (const ScriptError& e) {
            // Thrown out of the event it would only reach the queue's log;
            // keep the first one for the step that pumped it.
            if (!deferred_failure_) deferred_failure_ = e;
          }
        },
        label);
  }
  held_back_.clear();
}

}  // namespace platform::host
