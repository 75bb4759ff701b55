/*
 * Keeps one window's list of bars, a recorder of actions and an optional sink for stored bars.
 * Bars report their changes here through BarWritten, which forwards a stored-only snapshot to the
 * sink, while Remove forwards the bar's key. Count, Item and Add first pass CheckReady, which the
 * harness can make fail a set number of times.
 */
#include "platform/office/command_bars.h"

#include <algorithm>

#include "platform/office/automation_error.h"
#include "platform/office/command_bar.h"

namespace platform::office {

std::shared_ptr<CommandBars> CommandBars::Create(const std::vector<BarSpec>& bars,
                                                 std::shared_ptr<StoredBarSink> stored) {
  std::shared_ptr<CommandBars> self(new CommandBars(std::move(stored)));
  // Each bar gets this list as its owner; BarWritten ignores writes from bars not yet pushed, so
  // building bars from specs writes nothing to the sink.
  for (const auto& spec : bars) self->bars_.push_back(CommandBar::Create(spec, self, {}));
  return self;
}

void CommandBars::CheckReady() {
  // With SetNotReadyReads(2), the first two reads raise and the third one succeeds.
  if (not_ready_reads_ > 0) {
    --not_ready_reads_;
    throw AutomationError(kErrAutomation, "The command bars of this window are not ready yet");
  }
}

int CommandBars::Count() {
  CheckReady();
  return static_cast<int>(bars_.size());
}

std::shared_ptr<CommandBar> CommandBars::Item(int index) {
  CheckReady();
  if (index < 1 || index > static_cast<int>(bars_.size())) {
    throw AutomationError(kErrSubscript, "No command bar at position " + std::to_string(index));
  }
  return bars_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<CommandBar> CommandBars::Item(const std::string& name) {
  CheckReady();
  for (const auto& bar : bars_) {
    if (bar->Name() == name) return bar;
  }
  throw AutomationError(kErrSubscript, "No command bar named \"" + name + "\"");
}

std::shared_ptr<CommandBar> CommandBars::Add(const std::string& name) {
  CheckReady();
  BarSpec spec;
  spec.name = name;
  bars_.push_back(CommandBar::Create(spec, weak_from_this(), {}));
  // Called only after push_back, so the new bar counts as one of this list's bars and reaches the
  // sink.
  BarWritten(*bars_.back());
  return bars_.back();
}

std::vector<BarSpec> CommandBars::Snapshot() const {
  std::vector<BarSpec> specs;
  for (const auto& bar : bars_) specs.push_back(bar->Snapshot(false));
  return specs;
}

void CommandBars::BarWritten(const CommandBar& bar) {
  // Bars still being built are not in the list yet: nothing to write.
  const bool mine = std::any_of(bars_.begin(), bars_.end(), [&](const auto& b) { return b.get() == &bar; });
  if (stored_ && mine) stored_->BarWritten(bar.Snapshot(true));
}

void CommandBars::Remove(const CommandBar* bar) {
  std::erase_if(bars_, [bar](const auto& b) { return b.get() == bar; });
  if (stored_) stored_->BarDeleted(bar->Key());
}

}  // namespace platform::office
