/*
 * Base of every live control: properties sit in props_, parent_ is the controls collection holding
 * it, and Parent goes through that collection to the bar. Checked members raise once the control
 * is deleted; CheckUsable further refuses user actions on hidden or disabled controls or controls
 * on hidden bars. Non-temporary changes call Written on the bar; Record and built-in commands
 * reach the window's CommandBars through the bar.
 */
#include "platform/office/command_bar_control.h"

#include "platform/office/automation_error.h"
#include "platform/office/command_bar.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bars.h"

namespace platform::office {

CommandBarControl::CommandBarControl(ControlSpec spec) : props_(std::move(spec)) {
  // Children are dropped here; Snapshot adds them back through AddChildren.
  props_.children.clear();
}

void CommandBarControl::CheckAlive() const {
  if (deleted_) {
    throw AutomationError(kErrObjectRequired, "The control \"" + props_.caption + "\" has been deleted");
  }
}

void CommandBarControl::CheckUsable(const char* action) const {
  CheckAlive();
  auto bar = Parent();
  if (!props_.visible || !props_.enabled || (bar && !bar->Visible())) {
    throw AutomationError(kErrInvalidCall, std::string("Cannot ") + action + " \"" + props_.caption +
                                               "\": it is hidden or disabled");
  }
}

std::shared_ptr<CommandBar> CommandBarControl::Parent() const {
  CheckAlive();
  auto parent = parent_.lock();
  // Null when the collection is gone or sits on no bar.
  return parent ? parent->Parent() : nullptr;
}

std::shared_ptr<CommandBars> CommandBarControl::Bars() const {
  auto bar = Parent();
  return bar ? bar->Bars() : nullptr;
}

int CommandBarControl::Index() const {
  CheckAlive();
  auto parent = parent_.lock();
  // 0 when the control is in no collection.
  return parent ? parent->IndexOf(this) : 0;
}

void CommandBarControl::Written() const {
  // Changes to a temporary control never mark its bar as changed.
  if (props_.temporary) return;
  if (auto bar = Parent()) bar->Written();
}

void CommandBarControl::Record(const char* action, bool cancel_default) const {
  if (auto bars = Bars()) bars->Record({action, props_.id, props_.caption, props_.tag, cancel_default});
}

void CommandBarControl::Delete() {
  CheckAlive();
  // Bar and collection are looked up before deleted_ is set, since Parent() would raise
  // afterwards.
  auto parent = parent_.lock();
  auto bar = parent ? parent->Parent() : nullptr;
  if (parent) parent->Remove(this);
  deleted_ = true;
  if (bar && !props_.temporary) bar->Written();
}

std::shared_ptr<CommandBarControl> CommandBarControl::Copy(const std::shared_ptr<CommandBar>& bar,
                                                           std::optional<int> before) {
  CheckAlive();
  if (!bar) throw AutomationError(kErrInvalidCall, "Copy needs a bar to copy \"" + props_.caption + "\" to");
  // Copies the full snapshot, temporary entries included; a missing `before` is passed on to
  // Insert unchanged.
  return bar->Controls()->Insert(Snapshot(false), before);
}

void CommandBarControl::Execute() {
  CheckAlive();
  Record("Execute");
  // Built-in controls raise BuiltInCommand on the window's bars, which is skipped when none is
  // reachable; custom ones run OnExecute.
  if (BuiltIn()) {
    if (auto bars = Bars()) bars->BuiltInCommand.Raise(shared_from_this());
  } else {
    OnExecute();
  }
}

ControlSpec CommandBarControl::Snapshot(bool stored_only) const {
  CheckAlive();
  ControlSpec spec = props_;
  AddChildren(spec, stored_only);
  return spec;
}

}  // namespace platform::office
