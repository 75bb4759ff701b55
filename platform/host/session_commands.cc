// The commands that steer the session itself: start, quit, help, pump and
// the clock.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/events/event_queue.h"
#include "platform/host/addin_set.h"
#include "platform/host/command_handlers.h"
#include "platform/host/host_session.h"
#include "platform/host/script_values.h"
#include "platform/win/clock.h"

namespace platform::host {
namespace {

void Start(HostSession& host, const ScriptCommand&) { host.Start(); }

void Quit(HostSession& host, const ScriptCommand&) { host.Stop(); }

void Help(HostSession& host, const ScriptCommand& command) {
  std::ostream& out = host.out();
  if (!command.args.empty()) {
    const CommandSpec* spec = FindCommand(command.args[0]);
    if (!spec) throw std::invalid_argument("no command \"" + command.args[0] + "\"");
    out << spec->usage << "\n  " << spec->summary << '\n';
    return;
  }
  size_t width = 0;
  for (const CommandSpec& spec : Commands()) width = std::max(width, spec.name.size());
  for (const CommandSpec& spec : Commands()) {
    out << spec.name << std::string(width + 2 - spec.name.size(), ' ') << spec.summary << '\n';
  }
  out << "A line starting with ! must fail. Quote text with \"...\" (escapes \\n \\r \\t \\\" \\\\ \\xHH) "
         "or '...'.\n";
}

void AddinDisconnect(HostSession& host, const ScriptCommand& command) { host.addins().Disconnect(command.args[0]); }

void Pump(HostSession&, const ScriptCommand&) { platform::events::Drain(); }

// A real or scaled clock cannot be moved: the host takes it over as a
// manual one from the moment the script first moves it.
void MoveClockTo(int64_t micros) {
  namespace clock = platform::win::clock;
  if (clock::CurrentMode() == clock::Mode::kReal || clock::CurrentMode() == clock::Mode::kScaled) {
    clock::UseManual(micros);
  } else {
    clock::Set(micros);
  }
}

void ClockAdvance(HostSession&, const ScriptCommand& command) {
  MoveClockTo(platform::win::clock::NowMicros() + ReadSpan(command.args[0]) * 1000000);
}

void ClockSet(HostSession&, const ScriptCommand& command) {
  MoveClockTo(LocalDateToEpochSeconds(ReadDate(command.args[0])) * 1000000);
}

}  // namespace

const std::vector<HandlerBinding>& SessionHandlers() {
  using enum CommandId;
  static const std::vector<HandlerBinding> table = {
      {kStart, Start}, {kQuit, Quit},          {kHelp, Help},
      {kPump, Pump},   {kAddinDisconnect, AddinDisconnect},   {kClockAdvance, ClockAdvance}, {kClockSet, ClockSet},
  };
  return table;
}

}  // namespace platform::host
