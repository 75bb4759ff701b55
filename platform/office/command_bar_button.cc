/*
 * UserClick raises Click, records the final cancel flag and runs a built-in button's own command
 * unless a sink cancelled it; OnExecute, reached from Execute for custom buttons, raises Click
 * with a flag nobody reads.
 */
#include "platform/office/command_bar_button.h"

namespace platform::office {

bool CommandBarButton::UserClick() {
  CheckUsable("click");
  auto self = std::static_pointer_cast<CommandBarButton>(shared_from_this());
  bool cancel_default = false;
  Click.Raise(self, cancel_default);
  Record("Click", cancel_default);
  if (!cancel_default && BuiltIn()) Execute();
  return cancel_default;
}

void CommandBarButton::OnExecute() {
  bool cancel_default = false;
  Click.Raise(std::static_pointer_cast<CommandBarButton>(shared_from_this()), cancel_default);
}

}  // namespace platform::office
