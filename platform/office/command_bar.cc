/*
 * Implements the live command bar: scalar properties sit in props_, the controls in a separate
 * CommandBarControls, and the bar links either to the window's CommandBars or to the pop-up whose
 * entries it holds. Create is the only way in, because the controls need a shared pointer to their
 * bar. Setters call Written, which climbs through non-temporary pop-ups to the window's
 * BarWritten. Once Delete succeeds, every checked accessor raises kErrObjectRequired.
 */
#include "platform/office/command_bar.h"

#include <atomic>

#include "platform/office/automation_error.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/office/command_bars.h"

namespace platform::office {

uint64_t NewBarKey() {
  // Starts at 1 because 0 means "no key yet"; atomic so concurrent callers get distinct keys.
  static std::atomic<uint64_t> next{1};
  return next++;
}

CommandBar::CommandBar(BarSpec props, std::weak_ptr<CommandBars> owner,
                       std::weak_ptr<CommandBarPopup> popup)
    : props_(std::move(props)), owner_(std::move(owner)), popup_(std::move(popup)) {
  props_.controls.clear();
  // A spec that already has a key keeps it, so copies of one stored bar in several windows share
  // an identity.
  if (props_.key == 0) props_.key = NewBarKey();
}

std::shared_ptr<CommandBar> CommandBar::Create(const BarSpec& spec, std::weak_ptr<CommandBars> owner,
                                               std::weak_ptr<CommandBarPopup> popup) {
  std::shared_ptr<CommandBar> bar(new CommandBar(spec, std::move(owner), std::move(popup)));
  // Made only after the shared pointer exists, since the collection holds the bar; the spec's
  // controls are then inserted in order.
  bar->controls_ = std::make_shared<CommandBarControls>(bar);
  for (const auto& control : spec.controls) bar->controls_->Insert(control, std::nullopt);
  return bar;
}

void CommandBar::CheckAlive() const {
  if (deleted_) throw AutomationError(kErrObjectRequired, "The bar \"" + props_.name + "\" has been deleted");
}

std::shared_ptr<CommandBarControls> CommandBar::Controls() const {
  CheckAlive();
  return controls_;
}

void CommandBar::Delete() {
  CheckAlive();
  // Only a non-built-in bar owned directly by a window can be deleted; a pop-up's entry bar
  // cannot.
  if (props_.built_in || !popup_.expired()) {
    throw AutomationError(kErrAutomation, "The bar \"" + props_.name + "\" cannot be deleted");
  }
  // With the window's bars already gone, the bar is still marked deleted.
  if (auto bars = owner_.lock()) bars->Remove(this);
  deleted_ = true;
}

std::shared_ptr<CommandBarControl> CommandBar::FindControl(const FindCriteria& criteria) const {
  CheckAlive();
  for (const auto& c : *controls_) {
    // An unset criterion does not filter: with neither given, the first control is returned, and
    // with both, both must match.
    if (criteria.id && c->Id() != *criteria.id) continue;
    if (criteria.tag && c->Tag() != *criteria.tag) continue;
    return c;
  }
  return nullptr;
}

BarSpec CommandBar::Snapshot(bool stored_only) const {
  CheckAlive();
  BarSpec spec = props_;
  for (const auto& c : *controls_) {
    if (!stored_only || !c->Temporary()) spec.controls.push_back(c->Snapshot(stored_only));
  }
  return spec;
}

std::shared_ptr<CommandBars> CommandBar::Bars() const {
  // A pop-up's entry bar reaches the window through the pop-up's own bar, recursively for nested
  // pop-ups.
  if (auto popup = popup_.lock()) {
    auto bar = popup->Parent();
    return bar ? bar->Bars() : nullptr;
  }
  return owner_.lock();
}

void CommandBar::Written() const {
  if (deleted_) return;
  if (auto popup = popup_.lock()) {
    // An entry of a pop-up belongs to the bar the pop-up sits on; a
    // temporary pop-up takes its entries with it.
    if (popup->Temporary()) return;
    if (auto bar = popup->Parent()) bar->Written();
    return;
  }
  if (auto bars = owner_.lock()) bars->BarWritten(*this);
}

}  // namespace platform::office
