// A pop-up (menu) control: its entries live on its own command bar.
#pragma once

#include "platform/office/command_bar_control.h"

namespace platform::office {

class CommandBarPopup : public CommandBarControl {
 public:
  explicit CommandBarPopup(ControlSpec spec) : CommandBarControl(std::move(spec)) {}

  // The entries; the same collection as CommandBar()->Controls().
  std::shared_ptr<CommandBarControls> Controls() const;
  std::shared_ptr<office::CommandBar> CommandBar() const;

 protected:
  void AddChildren(ControlSpec& spec, bool stored_only) const override;

 private:
  friend class CommandBarControls;
  std::shared_ptr<office::CommandBar> bar_;
};

}  // namespace platform::office
