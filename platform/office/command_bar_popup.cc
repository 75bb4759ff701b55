/*
 * Gives a pop-up's entries through its own command bar and folds them into the pop-up's snapshot.
 */
#include "platform/office/command_bar_popup.h"

#include "platform/office/command_bar.h"
#include "platform/office/command_bar_control.h"
#include "platform/office/command_bar_controls.h"

namespace platform::office {

std::shared_ptr<CommandBarControls> CommandBarPopup::Controls() const { return CommandBar()->Controls(); }

std::shared_ptr<CommandBar> CommandBarPopup::CommandBar() const {
  CheckAlive();
  return bar_;
}

void CommandBarPopup::AddChildren(ControlSpec& spec, bool stored_only) const {
  if (!bar_) return;  // still being built
  // Each entry's snapshot recurses, so stored_only drops temporary entries at every depth.
  for (const auto& entry : *bar_->Controls()) {
    if (!stored_only || !entry->Temporary()) spec.children.push_back(entry->Snapshot(stored_only));
  }
}

}  // namespace platform::office
