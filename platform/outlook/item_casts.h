// Type tests on items ("is an appointment item", "is a mail"): the cast, or
// null for another kind. Like any call they can be made to raise (fault
// member "TypeOf" of the item's kind).
#pragma once

#include <memory>

#include "platform/outlook/appointment_item.h"
#include "platform/outlook/journal_item.h"
#include "platform/outlook/mail_item.h"

namespace platform::outlook {

std::shared_ptr<AppointmentItem> AsAppointmentItem(const std::shared_ptr<Item>& item);
std::shared_ptr<MailItem> AsMailItem(const std::shared_ptr<Item>& item);
std::shared_ptr<JournalItem> AsJournalItem(const std::shared_ptr<Item>& item);

}  // namespace platform::outlook
