/*
 * Implements the user-driven actions of the dialog controls and the progress bar's range checks.
 * Each User* call first checks that the control can be used, stores the new value, records the
 * action and only then raises the event, so a sink already sees the new value. Default and cancel
 * state is kept on the parent form, not on the button.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/office/automation_error.h"
#include "platform/ui/form.h"

namespace platform::ui {

void TextBox::UserType(const std::string& text) {
  CheckUsable("type into");
  text_ = text;
  Record("Type", text);
  Change.Raise();
}

void CheckBox::UserClick() {
  CheckUsable("click");
  // Toggles between the two states; any other value that code has set, such as 2, becomes
  // kChecked.
  value_ = value_ == kChecked ? kUnchecked : kChecked;
  Record("Click", std::to_string(value_));
  Click.Raise();
}

bool CommandButton::Default() const { return ParentForm().DefaultButton() == this; }
// Turning the flag off clears the form's default only while this button holds it, as
// Form::SetDefaultButton decides.
void CommandButton::SetDefault(bool on) { ParentForm().SetDefaultButton(on ? this : nullptr, this); }
bool CommandButton::Cancel() const { return ParentForm().CancelButton() == this; }
void CommandButton::SetCancel(bool on) { ParentForm().SetCancelButton(on ? this : nullptr, this); }

void CommandButton::UserClick() {
  CheckUsable("click");
  Record("Click");
  Click.Raise();
}

namespace {

[[noreturn]] void InvalidValue(const std::string& what) {
  throw office::AutomationError(office::kErrInvalidPropertyValue, "Invalid property value: " + what);
}

}  // namespace

void ProgressBar::SetMin(int min) {
  if (min > max_) InvalidValue(Name() + ".Min " + std::to_string(min));
  min_ = min;
  // Keeps the value inside the range: with Min 0, Max 100 and Value 5, SetMin(20) leaves Value at
  // 20.
  value_ = std::max(value_, min_);
}

void ProgressBar::SetMax(int max) {
  if (max < min_) InvalidValue(Name() + ".Max " + std::to_string(max));
  max_ = max;
  value_ = std::min(value_, max_);
}

void ProgressBar::SetValue(int value) {
  if (value < min_ || value > max_) InvalidValue(Name() + ".Value " + std::to_string(value));
  value_ = value;
  Record("Value", std::to_string(value));
}

}  // namespace platform::ui
