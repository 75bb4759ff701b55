// The running stand-in for the mail-and-calendar program: one profile's
// store, its windows and the add-ins loaded into it, for one session.
//
// Life: constructed (the store is open; a script may prepare it), Start()
// (start windows, add-ins loaded and connected, logon), commands, Stop()
// (shut-down events in the program's order, add-ins unloaded, store closed).
// Single-threaded: the host's thread only.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/host_options.h"
#include "platform/office/event_source.h"
#include "platform/outlook/events.h"
#include "platform/ui/message_box.h"

namespace platform::office {
class CommandBars;
class InspectorBarStore;
}
namespace platform::outlook {
class Application;
class NameSpace;
}

namespace platform::host {

class AddInSet;

class HostSession {
 public:
  // Opens the profile's store (created when new). Throws the object model's
  // error when it cannot.
  HostSession(HostOptions options, std::ostream& out);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Where commands print their tables, dialogs and message boxes.
  std::ostream& out() { return out_; }
  const HostOptions& options() const { return options_; }

  // Message boxes that no `answer` line prepared are asked on `terminal`
  // (interactive use); without one they fail the step that showed them.
  void AskUnscriptedBoxesOn(std::istream* terminal) { terminal_ = terminal; }

  bool started() const { return started_; }
  bool stopped() const { return stopped_; }

  // Opens the start windows, loads the registered add-ins and connects
  // them: OnConnection, OnAddInsUpdate, OnStartupComplete, each to every
  // add-in in load order, then MapiLogonComplete once. Throws
  // std::logic_error when already started or stopped.
  void Start();
  // OnBeginShutdown, item windows and explorers close, OnDisconnection, the
  // add-ins are unloaded and the store closed. Harmless when already
  // stopped; also right without Start().
  void Stop();

  // `addin connect`: needs the Application's own handle, which only the
  // session holds.
  void ConnectAddInLate(const std::string& prog_id);

  platform::outlook::Application& app();
  platform::outlook::NameSpace& ns();
  AddInSet& addins() { return *addins_; }
  // The built-in controls whose own command ran (an add-in's Execute), as
  // "control <id> \"<caption>\"", oldest first.
  const std::vector<std::string>& BuiltInExecutions() const { return built_in_executions_; }

  // Prints "call <kind> <member> <n>" for every member of the object model
  // called so far, by the add-ins or the script, counted as `fail` counts.
  void ListCalls();

  // A failure noticed outside the command that caused it (an unscripted
  // message box); the interpreter fails the step with the first one.
  void FailStep(const std::string& message);
  std::optional<std::string> TakeStepFailure();

  // The registered add-ins that could not be loaded at the start, each with
  // the reason, since the last call: the session goes on without them, as
  // the mail program does.
  std::vector<std::string> TakeRefusedAddIns();
  // How many registered add-ins could not be loaded in this session.
  size_t RefusedAddInCount() const { return refused_count_; }

 private:
  void AttachBarsToNewWindows();
  // Notes every built-in command that runs on `bars`.
  void RecordBuiltInCommands(platform::office::CommandBars& bars);
  std::shared_ptr<platform::office::InspectorBarStore> OpenStoredBars();
  // The profile's stored item-window bars, beside its store.
  static constexpr const char* kStoredBarsFile = "inspector-bars.txt";
  // Runs a shut-down step; a failure is noted for the step and Stop goes on.
  void Try(const std::function<void()>& step);
  platform::ui::Answer AskOnTerminal(const platform::ui::MessageBoxRecord& box);

  HostOptions options_;
  std::ostream& out_;
  std::istream* terminal_ = nullptr;
  std::shared_ptr<platform::outlook::Application> app_;
  std::shared_ptr<platform::office::InspectorBarStore> inspector_bars_;
  std::unique_ptr<AddInSet> addins_;
  std::vector<platform::outlook::Subscription> window_hooks_;
  std::vector<platform::office::Subscription> bar_hooks_;
  std::vector<std::string> built_in_executions_;
  std::optional<std::string> step_failure_;
  std::vector<std::string> refused_add_ins_;
  size_t refused_count_ = 0;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace platform::host
