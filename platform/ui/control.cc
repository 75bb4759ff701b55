/*
 * Checks whether the user could act on a control, and records user actions under the form and
 * control names.
 */
#include "platform/ui/control.h"

#include "platform/office/automation_error.h"
#include "platform/ui/form.h"
#include "platform/ui/recorder.h"

namespace platform::ui {

void Control::CheckUsable(const char* action) const {
  // A hidden form, a hidden control or a disabled control each blocks the action.
  if (!form_->Visible() || !visible_ || !enabled_) {
    throw office::AutomationError(office::kErrInvalidCall, std::string("The user cannot ") + action + " " +
                                                               form_->Name() + "." + name_ +
                                                               ": it is not shown or not enabled");
  }
}

void Control::Record(const std::string& action, const std::string& value) const {
  ui::Record({form_->Name(), name_, action, value});
}

}  // namespace platform::ui
