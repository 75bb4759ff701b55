/*
 * Implements the combo box's list and text edits, keeping list_index on the same entry as the list
 * changes, and the harness actions that raise Change. Code-side setters never raise Change; only
 * UserPick and UserType do, after the change is recorded.
 */
#include "platform/office/command_bar_combo_box.h"

#include <algorithm>

#include "platform/office/automation_error.h"

namespace platform::office {

// `highest` is inclusive; AddItem passes ListCount()+1 so appending is allowed.
void CommandBarComboBox::CheckIndex(int index, int highest) const {
  if (index < 1 || index > highest) {
    throw AutomationError(kErrInvalidCall, "No entry " + std::to_string(index) + " in the combo box \"" +
                                               Caption() + "\"");
  }
}

void CommandBarComboBox::SetText(const std::string& v) {
  const auto& list = Get(&ControlSpec::list);
  auto it = std::find(list.begin(), list.end(), v);
  // With list {"a","b"}, SetText("b") selects 2, while SetText("c") selects 0 and still shows "c".
  Set(&ControlSpec::list_index, it == list.end() ? 0 : static_cast<int>(it - list.begin()) + 1);
  Set(&ControlSpec::text, v);
}

void CommandBarComboBox::AddItem(const std::string& text, std::optional<int> index) {
  // Edits a copy and stores the whole list back in one Set.
  auto list = Get(&ControlSpec::list);
  const int at = index.value_or(ListCount() + 1);
  CheckIndex(at, ListCount() + 1);
  list.insert(list.begin() + (at - 1), text);
  // The selection stays on the entry it was on.
  const int selected = ListIndex();
  Set(&ControlSpec::list, std::move(list));
  // With entry 2 selected, inserting at 1 moves the selection to 3, inserting at 3 leaves it at 2;
  // no selection (0) stays 0.
  if (selected >= at) Set(&ControlSpec::list_index, selected + 1);
}

void CommandBarComboBox::Clear() {
  Set(&ControlSpec::list, std::vector<std::string>{});
  Set(&ControlSpec::list_index, 0);
  Set(&ControlSpec::text, std::string());
}

const std::string& CommandBarComboBox::List(int index) const {
  CheckIndex(index, ListCount());
  return Get(&ControlSpec::list)[static_cast<size_t>(index - 1)];
}

void CommandBarComboBox::SetListIndex(int index) {
  // Clears the selection but leaves the shown text as it was.
  if (index == 0) {
    Set(&ControlSpec::list_index, 0);
    return;
  }
  // List raises for an index outside the list before anything changes.
  Set(&ControlSpec::text, List(index));
  Set(&ControlSpec::list_index, index);
}

void CommandBarComboBox::UserPick(int index) {
  CheckUsable("pick from");
  // Checked here because SetListIndex would accept 0, which the user cannot pick.
  CheckIndex(index, ListCount());
  SetListIndex(index);
  Record("Change");
  Change.Raise(std::static_pointer_cast<CommandBarComboBox>(shared_from_this()));
}

void CommandBarComboBox::UserType(const std::string& text) {
  CheckUsable("type into");
  SetText(text);
  Record("Change");
  Change.Raise(std::static_pointer_cast<CommandBarComboBox>(shared_from_this()));
}

}  // namespace platform::office
