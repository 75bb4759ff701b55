// A command-bar button: style, picture and mask, and the Click event that
// the user's press raises.
#pragma once

#include "platform/office/command_bar_control.h"
#include "platform/office/event_source.h"

namespace platform::office {

class CommandBarButton : public CommandBarControl {
 public:
  explicit CommandBarButton(ControlSpec spec) : CommandBarControl(std::move(spec)) {}

  int Style() const { return Get(&ControlSpec::style); }
  void SetStyle(int v) { Set(&ControlSpec::style, v); }
  const std::shared_ptr<const office::Picture>& Picture() const { return Get(&ControlSpec::picture); }
  void SetPicture(std::shared_ptr<const office::Picture> v) { Set(&ControlSpec::picture, std::move(v)); }
  const std::shared_ptr<const office::Picture>& Mask() const { return Get(&ControlSpec::mask); }
  void SetMask(std::shared_ptr<const office::Picture> v) { Set(&ControlSpec::mask, std::move(v)); }

  // Raised by the user's press with the button and the cancel-default flag,
  // which every sink may read and set.
  Event<std::shared_ptr<CommandBarButton>, bool&> Click;

  // Harness: the user presses the button. Raises Click; unless a sink set
  // the cancel-default flag, a built-in button then runs its own command.
  // Recorded with the final flag, which is returned. Raises when the user
  // could not press it (deleted, hidden or disabled).
  bool UserClick();

 protected:
  void OnExecute() override;
};

}  // namespace platform::office
