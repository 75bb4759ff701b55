// A command-bar combo box: a list whose positions count from 1 (0 = none)
// and a text; the Change event comes only from the user, never from code.
#pragma once

#include <optional>

#include "platform/office/command_bar_control.h"
#include "platform/office/event_source.h"

namespace platform::office {

class CommandBarComboBox : public CommandBarControl {
 public:
  explicit CommandBarComboBox(ControlSpec spec) : CommandBarControl(std::move(spec)) {}

  int Style() const { return Get(&ControlSpec::style); }
  void SetStyle(int v) { Set(&ControlSpec::style, v); }
  const std::string& Text() const { return Get(&ControlSpec::text); }
  // Shows `v`; the selection follows the first entry equal to it, if any.
  void SetText(const std::string& v);

  // Appends `text`, or inserts it at `index` (1 = first); raises for an
  // index outside 1..ListCount()+1.
  void AddItem(const std::string& text, std::optional<int> index = std::nullopt);
  void Clear();
  int ListCount() const { return static_cast<int>(Get(&ControlSpec::list).size()); }
  // Entry `index` (from 1); raises outside the list.
  const std::string& List(int index) const;
  int ListIndex() const { return Get(&ControlSpec::list_index); }
  // Selects entry `index` (0 = none) and shows its text; raises outside.
  void SetListIndex(int index);

  Event<std::shared_ptr<CommandBarComboBox>> Change;

  // Harness: the user picks entry `index` (from 1), or types `text` and
  // confirms it; either raises Change. Raises when the user could not.
  void UserPick(int index);
  void UserType(const std::string& text);

 private:
  void CheckIndex(int index, int highest) const;
};

}  // namespace platform::office
