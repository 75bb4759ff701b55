// The command bars of one window, as its CommandBars member gives them.
//
// Explorer windows get their own bars from a template. Item windows get a
// copy of one shared stored set, and write their stored changes back to it
// (inspector_bar_store.h). Everything here runs on the host's one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/office/bar_spec.h"
#include "platform/office/event_source.h"

namespace platform::office {

class CommandBar;
class CommandBarControl;

// Where a window's stored bars are written through to.
class StoredBarSink {
 public:
  virtual ~StoredBarSink() = default;
  // `bar` holds only stored controls; its key names it across windows.
  virtual void BarWritten(const BarSpec& bar) = 0;
  virtual void BarDeleted(uint64_t key) = 0;
};

// What the user or code did to a control, for recorders.
struct ControlAction {
  std::string action;  // "Click", "Change" or "Execute"
  int id = 0;
  std::string caption;
  std::string tag;
  bool cancel_default = false;  // Click: the flag after the sinks ran
};

class CommandBars : public std::enable_shared_from_this<CommandBars> {
 public:
  static std::shared_ptr<CommandBars> Create(const std::vector<BarSpec>& bars,
                                             std::shared_ptr<StoredBarSink> stored = nullptr);

  int Count();
  // Raise for a position outside 1..Count() or a name no bar has.
  std::shared_ptr<CommandBar> Item(int index);
  std::shared_ptr<CommandBar> Item(const std::string& name);
  // A new stored (not temporary) bar at the end.
  std::shared_ptr<CommandBar> Add(const std::string& name);

  auto begin() const { return bars_.begin(); }
  auto end() const { return bars_.end(); }

  // Harness: the next `reads` calls of Count, Item and Add raise, as the
  // bars of a window that is not fully open do.
  void SetNotReadyReads(int reads) { not_ready_reads_ = reads; }

  // Recorder of presses, picks and executed commands, oldest first.
  const std::vector<ControlAction>& Actions() const { return actions_; }
  // Raised when a built-in control's own command runs, for the host to act.
  Event<std::shared_ptr<CommandBarControl>> BuiltInCommand;

  // Every bar as data, temporary controls included.
  std::vector<BarSpec> Snapshot() const;

  // Used by bars and controls.
  void Record(ControlAction action) { actions_.push_back(std::move(action)); }
  void BarWritten(const CommandBar& bar);
  void Remove(const CommandBar* bar);

 private:
  explicit CommandBars(std::shared_ptr<StoredBarSink> stored) : stored_(std::move(stored)) {}
  void CheckReady();

  std::vector<std::shared_ptr<CommandBar>> bars_;
  std::shared_ptr<StoredBarSink> stored_;
  int not_ready_reads_ = 0;
  std::vector<ControlAction> actions_;
};

}  // namespace platform::office
