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

// The start and quit commands map straight onto the host's own Start and Stop.
void Start(HostSession& host, const ScriptCommand&) { host.Start(); }

void Quit(HostSession& host, const ScriptCommand&) { host.Stop(); }

void ListCommands(std::ostream& out, std::string_view group) {
  // The width comes from the longest name in the whole catalogue, not just the group, so every
  // listing lines up the same. A 4-letter name with a width of 14 gets 12 spaces before its
  // summary.
  size_t width = 0;
  for (const CommandSpec& spec : Commands()) width = std::max(width, spec.name.size());
  for (const CommandSpec& spec : Commands()) {
    // An empty group lists every command; Help passes a group with a trailing space, so only that
    // group's commands match.
    if (!spec.name.starts_with(group)) continue;
    out << spec.name << std::string(width + 2 - spec.name.size(), ' ') << spec.summary << '\n';
  }
}

// "help", "help explorer" (the group), "help explorer open" (one command).
void Help(HostSession& host, const ScriptCommand& command) {
  std::ostream& out = host.out();
  std::string name = command.args.empty() ? "" : command.args[0];
  // Up to two arguments are joined so that "help explorer open" looks up the two-word name.
  if (command.args.size() > 1) name += " " + command.args[1];
  if (name.empty()) {
    ListCommands(out, "");
    out << "A line starting with ! must fail. Quote text with \"...\" (escapes \\n \\r \\t \\\" \\\\ \\xHH) "
           "or '...'.\n";
  } else if (const CommandSpec* spec = FindCommand(name)) {
    out << spec->usage << "\n  " << spec->summary << '\n';
  } else if (std::any_of(Commands().begin(), Commands().end(),
                         [&](const CommandSpec& s) { return s.name.starts_with(name + " "); })) {
    ListCommands(out, name + " ");
  } else {
    throw std::invalid_argument("no command \"" + name + "\"");
  }
}

void AddinConnect(HostSession& host, const ScriptCommand& command) { host.ConnectAddInLate(command.args[0]); }

void AddinDisconnect(HostSession& host, const ScriptCommand& command) { host.addins().Disconnect(command.args[0]); }

// The pump command drains the event queue.
void Pump(HostSession&, const ScriptCommand&) { platform::events::Drain(); }

// A real or scaled clock cannot be moved: the host takes it over as a
// manual one from the moment the script first moves it.
void MoveClockTo(int64_t micros) {
  namespace clock = platform::win::clock;
  // The first move switches a real or scaled clock to manual at the target time; later moves set
  // the manual clock directly.
  if (clock::CurrentMode() == clock::Mode::kReal || clock::CurrentMode() == clock::Mode::kScaled) {
    clock::UseManual(micros);
  } else {
    clock::Set(micros);
  }
}

void ClockAdvance(HostSession&, const ScriptCommand& command) {
  // The span in seconds becomes microseconds. The largest span, 3,162,240,000 s, is about 3.2e15
  // µs, well inside int64_t.
  MoveClockTo(platform::win::clock::NowMicros() + ReadSpan(command.args[0]) * 1000000);
}

void ClockSet(HostSession&, const ScriptCommand& command) {
  // The date is taken as local time, converted to epoch seconds through mktime, then scaled to
  // microseconds.
  MoveClockTo(LocalDateToEpochSeconds(ReadDate(command.args[0])) * 1000000);
}

}  // namespace

const std::vector<HandlerBinding>& SessionHandlers() {
  using enum CommandId;
  // The table is built once, on the first call, and the same reference is returned after that.
  static const std::vector<HandlerBinding> table = {
      {kStart, Start}, {kQuit, Quit},          {kHelp, Help},
      {kPump, Pump},   {kAddinConnect, AddinConnect}, {kAddinDisconnect, AddinDisconnect},   {kClockAdvance, ClockAdvance}, {kClockSet, ClockSet},
  };
  return table;
}

}  // namespace platform::host
