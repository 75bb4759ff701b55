// The form behind an item: its message class, display name and publishing.
// PublishForm(2) registers the form for the whole profile, so Items.Add of its
// class gives items of it from then on; publishing again replaces it.
#pragma once

#include <memory>
#include <string>

#include "platform/outlook/form_definition.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

constexpr int kOlPersonalRegistry = 2;
// The object-class number of a form description.
constexpr int kOlFormDescription = 37;

class FormDescription : public SessionObject {
 public:
  FormDescription(std::weak_ptr<Session> session, std::shared_ptr<const FormDefinition> form,
                  std::string message_class)
      : SessionObject(std::move(session), "FormDescription"),
        form_(std::move(form)),
        message_class_(std::move(message_class)),
        display_name_(form_ ? form_->display_name : "") {}

  std::string DisplayName();
  void SetDisplayName(const std::string& name);
  std::string MessageClass();
  int Class();
  // Only the personal registry (2) is kept; raises for an item without a
  // form of its own.
  void PublishForm(int registry);

 private:
  std::shared_ptr<const FormDefinition> form_;
  std::string message_class_;
  std::string display_name_;
};

}  // namespace platform::outlook
