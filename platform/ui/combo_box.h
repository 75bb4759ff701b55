// An editable combo box of a dialog: a list whose positions count from 0
// (ListIndex -1 = nothing selected) and a text the user may also type.
// Click comes when the user picks an entry, Change when the user types;
// code that fills or sets the box raises neither.
#pragma once

#include <string>
#include <vector>

#include "platform/office/event_source.h"
#include "platform/ui/control.h"

namespace platform::ui {

class ComboBox : public Control {
 public:
  using Control::Control;
  static constexpr int kDropdownCombo = 0;  // a list plus typing
  static constexpr int kDropdownList = 2;   // the list only

  int Style() const { return style_; }
  void SetStyle(int style) { style_ = style; }

  // Appends `text`, or inserts it at `index` (0 = first); raises for an
  // index outside 0..ListCount().
  void AddItem(const std::string& text, int index = -1);
  void Clear();
  int ListCount() const { return static_cast<int>(list_.size()); }
  // Entry `index` (from 0); raises outside the list.
  const std::string& List(int index) const;
  int ListIndex() const { return list_index_; }
  // Selects entry `index` (-1 = none) and shows its text.
  void SetListIndex(int index);
  const std::string& Text() const { return text_; }
  // Shows `text`; the selection follows the first entry equal to it.
  void SetText(const std::string& text);

  office::Event<> Click;
  office::Event<> Change;

  void UserPick(int index);
  void UserPick(const std::string& entry);  // raises when no entry has that text
  void UserType(const std::string& text);   // raises for a list-only box

 private:
  void CheckIndex(int index, int highest) const;

  int style_ = kDropdownCombo;
  std::vector<std::string> list_;
  int list_index_ = -1;
  std::string text_;
};

}  // namespace platform::ui
