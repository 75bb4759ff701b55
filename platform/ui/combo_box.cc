/*
 * Keeps a combo box's entries, selected index and text. Setters change these without raising
 * events. The User* calls act for the user: they check that the box can be used, record the
 * action, then raise Click or Change.
 */
#include "platform/ui/combo_box.h"

#include <algorithm>

#include "platform/office/automation_error.h"
#include "platform/ui/form.h"

namespace platform::ui {

void ComboBox::CheckIndex(int index, int highest) const {
  // `highest` is inclusive. AddItem passes ListCount so the end is a valid insertion point, and
  // List passes ListCount - 1, so an empty list refuses every index.
  if (index < 0 || index > highest) {
    throw office::AutomationError(office::kErrInvalidCall,
                                  "No entry " + std::to_string(index) + " in " + ParentForm().Name() + "." + Name());
  }
}

void ComboBox::AddItem(const std::string& text, int index) {
  // Any negative index appends.
  const int at = index < 0 ? ListCount() : index;
  CheckIndex(at, ListCount());
  list_.insert(list_.begin() + at, text);
  // Selection 2 with an insert at 1 becomes 3. With nothing selected, -1 is never >= at.
  if (list_index_ >= at) ++list_index_;  // the selection stays on its entry
}

void ComboBox::Clear() {
  list_.clear();
  list_index_ = -1;
  text_.clear();
}

const std::string& ComboBox::List(int index) const {
  CheckIndex(index, ListCount() - 1);
  return list_[static_cast<size_t>(index)];
}

void ComboBox::SetListIndex(int index) {
  // Clearing the selection keeps the text; any other negative index raises in List.
  if (index == -1) {
    list_index_ = -1;
    return;
  }
  // List raises before anything changes, so a bad index leaves the box as it was.
  text_ = List(index);
  list_index_ = index;
}

void ComboBox::SetText(const std::string& text) {
  auto it = std::find(list_.begin(), list_.end(), text);
  list_index_ = it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
  text_ = text;
}

void ComboBox::UserPick(int index) {
  CheckUsable("pick from");
  // This check refuses -1, which SetListIndex alone would accept.
  CheckIndex(index, ListCount() - 1);
  SetListIndex(index);
  Record("Pick", text_);
  Click.Raise();
}

void ComboBox::UserPick(const std::string& entry) {
  auto it = std::find(list_.begin(), list_.end(), entry);
  if (it == list_.end()) {
    std::string entries;
    for (const std::string& e : list_) entries += (entries.empty() ? "\"" : ", \"") + e + "\"";
    throw office::AutomationError(office::kErrInvalidCall, "No entry \"" + entry + "\" in " + ParentForm().Name() +
                                                               "." + Name() + "; its entries: " +
                                                               (entries.empty() ? "none" : entries));
  }
  // The usability check happens in the index form, so a missing entry is reported even on a hidden
  // box.
  UserPick(static_cast<int>(it - list_.begin()));
}

void ComboBox::UserType(const std::string& text) {
  CheckUsable("type into");
  // Only a list-only box refuses typing; any other style value allows it.
  if (style_ == kDropdownList) {
    throw office::AutomationError(office::kErrInvalidCall, "Typing is not possible in " + Name());
  }
  SetText(text);
  Record("Type", text);
  Change.Raise();
}

}  // namespace platform::ui
