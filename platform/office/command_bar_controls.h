// The controls of one command bar, by position from 1 or by caption.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/office/bar_spec.h"

namespace platform::office {

class CommandBar;
class CommandBarControl;

class CommandBarControls : public std::enable_shared_from_this<CommandBarControls> {
 public:
  explicit CommandBarControls(std::weak_ptr<CommandBar> bar) : bar_(std::move(bar)) {}

  int Count() const;
  // Raises for a position outside 1..Count().
  std::shared_ptr<CommandBarControl> Item(int index) const;
  // The first control with exactly that caption; raises when there is none.
  std::shared_ptr<CommandBarControl> Item(const std::string& caption) const;

  // A new control of `type` (kControlButton, kControlComboBox,
  // kControlPopup). A built-in `id` makes that built-in control (its
  // caption, face and entries); no id, or kCustomControlId, a plain one; an
  // unknown id raises. `before` = p puts it in front of the control now at
  // p (1..Count()+1), else it goes to the end. Temporary controls are never
  // written to the stored set of bars.
  std::shared_ptr<CommandBarControl> Add(int type, std::optional<int> id = std::nullopt,
                                         std::optional<std::string> parameter = std::nullopt,
                                         std::optional<int> before = std::nullopt,
                                         bool temporary = false);

  auto begin() const { return controls_.begin(); }
  auto end() const { return controls_.end(); }

  // The bar these controls sit on.
  std::shared_ptr<CommandBar> Parent() const { return bar_.lock(); }

  // Used by the bars and controls themselves.
  std::shared_ptr<CommandBarControl> Insert(const ControlSpec& spec, std::optional<int> before);
  void Remove(const CommandBarControl* control);
  int IndexOf(const CommandBarControl* control) const;

 private:
  std::weak_ptr<CommandBar> bar_;
  std::vector<std::shared_ptr<CommandBarControl>> controls_;
};

}  // namespace platform::office
