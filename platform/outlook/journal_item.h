// A journal entry (the history items of a contact-manager store, whose class
// is defined by that store's fixture).
#pragma once

#include "platform/outlook/timed_item.h"

namespace platform::outlook {

class JournalItem : public TimedItem {
 public:
  JournalItem(std::weak_ptr<Session> session, ItemRecord&& record, std::shared_ptr<const FormDefinition> form)
      : TimedItem(std::move(session), "JournalItem", std::move(record), std::move(form)) {}

  // The entry type text ("Meeting", "Phone call", ...).
  std::string Type();
  void SetType(const std::string& type);
};

}  // namespace platform::outlook
