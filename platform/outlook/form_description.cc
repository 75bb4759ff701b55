/*
 * Exposes a form's message class and editable display name, and each member first enters the
 * session. PublishForm passes the kept form definition and the current display name to the
 * session, and only for the personal registry.
 */
#include "platform/outlook/form_description.h"

#include "platform/outlook/error.h"
#include "platform/outlook/session.h"

namespace platform::outlook {

std::string FormDescription::DisplayName() {
  Enter("DisplayName");
  return display_name_;
}

void FormDescription::SetDisplayName(const std::string& name) {
  Enter("DisplayName");
  display_name_ = name;
}

std::string FormDescription::MessageClass() {
  Enter("MessageClass");
  return message_class_;
}

int FormDescription::Class() {
  Enter("Class");
  return kOlFormDescription;
}

void FormDescription::PublishForm(int registry) {
  auto session = Enter("PublishForm");
  // Any other registry number raises before the form itself is checked.
  if (registry != kOlPersonalRegistry) {
    Raise(Kind(), "PublishForm", "only the personal registry (2) is supported, not " + std::to_string(registry));
  }
  if (!form_) Raise(Kind(), "PublishForm", "the item has no form of its own to publish");
  session->Publish(form_, display_name_);
}

}  // namespace platform::outlook
