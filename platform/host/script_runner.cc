#include "platform/host/script_runner.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "platform/host/failure_text.h"
#include "platform/host/host_session.h"
#include "platform/host/interpreter.h"
#include "platform/host/script_error.h"
#include "platform/host/script_parser.h"

namespace platform::host {
namespace {

ScriptCommand ImplicitCommand(CommandId id) {
  ScriptCommand command;
  command.spec = &CommandFor(id);
  return command;
}

// Runs `step`; on failure writes it to `err` and returns false.
template <typename Step>
bool Report(std::ostream& err, Step&& step) {
  try {
    step();
    return true;
  } catch (const ScriptError& e) {
    err << e.what() << '\n';
  } catch (const std::exception& e) {
    err << FailureText(e) << '\n';
  }
  return false;
}

// Says which add-ins the start could not load; false when there was one, so
// that the session, which goes on without them, ends with a failure status.
bool TellRefusedAddIns(HostSession& host, std::ostream& err) {
  const std::vector<std::string> refused = host.TakeRefusedAddIns();
  for (const std::string& message : refused) err << message << '\n';
  return refused.empty();
}

// Shuts the host down through the interpreter, so that commands still held
// back by `later` get their pump first.
bool Finish(HostSession& host, Interpreter& interpreter, std::ostream& err) {
  if (host.stopped()) return true;
  return Report(err, [&] { interpreter.Run(ImplicitCommand(CommandId::kQuit)); });
}

}  // namespace

int PlayScript(HostSession& host, std::istream& script, std::ostream& err) {
  std::vector<ScriptCommand> commands;
  if (!Report(err, [&] { commands = ParseScript(script); })) {
    host.Stop();
    return 1;
  }
  Interpreter interpreter(host);
  bool has_start = std::any_of(commands.begin(), commands.end(),
                               [](const ScriptCommand& c) { return c.id() == CommandId::kStart; });
  bool ok = has_start || Report(err, [&] { interpreter.Run(ImplicitCommand(CommandId::kStart)); });
  bool all_loaded = TellRefusedAddIns(host, err);
  for (size_t i = 0; ok && i < commands.size(); ++i) {
    if (host.stopped()) {
      err << "line " << commands[i].line << ": the session has already quit\n";
      ok = false;
      break;
    }
    ok = Report(err, [&] { interpreter.Run(commands[i]); });
    all_loaded &= TellRefusedAddIns(host, err);
  }
  bool finished = Finish(host, interpreter, err);
  host.Stop();
  return ok && finished && all_loaded ? 0 : 1;
}

int RunInteractive(HostSession& host, std::istream& in, std::ostream& err, bool prompt) {
  host.AskUnscriptedBoxesOn(&in);
  Interpreter interpreter(host);
  // The host starts before the first command unless that command is `start`.
  auto start_before = [&](const ScriptCommand* command) {
    if (host.started() || (command != nullptr && command->id() == CommandId::kStart)) return true;
    return Report(err, [&] { interpreter.Run(ImplicitCommand(CommandId::kStart)); });
  };
  bool all_loaded = true;
  std::string line;
  int number = 0;
  bool all_ok = true;
  while (!host.stopped()) {
    if (prompt) host.out() << "> " << std::flush;
    if (!std::getline(in, line)) break;
    ++number;
    std::optional<ScriptCommand> command;
    if (!Report(err, [&] { command = ParseLine(line, number); })) {
      all_ok = false;
      continue;
    }
    if (!command) continue;
    if (!start_before(&*command)) {
      host.Stop();
      return 1;
    }
    all_loaded &= TellRefusedAddIns(host, err);
    all_ok &= Report(err, [&] { interpreter.Run(*command); });
    all_loaded &= TellRefusedAddIns(host, err);
  }
  if (!start_before(nullptr)) {
    host.Stop();
    return 1;
  }
  all_loaded &= TellRefusedAddIns(host, err);
  bool finished = Finish(host, interpreter, err);
  host.Stop();
  return all_ok && finished && all_loaded ? 0 : 1;
}

}  // namespace platform::host
