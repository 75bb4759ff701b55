/*
 * Type tests on items, all going through one template.
 */
#include "platform/outlook/item_casts.h"


namespace platform::outlook {
namespace {

template <typename T>
std::shared_ptr<T> As(const std::shared_ptr<Item>& item) {
  // A null item gives null without entering. Otherwise the test can raise, and another kind gives
  // null.
  if (!item) return nullptr;
  item->EnterTypeTest();
  return std::dynamic_pointer_cast<T>(item);
}

}  // namespace

std::shared_ptr<AppointmentItem> AsAppointmentItem(const std::shared_ptr<Item>& item) {
  return As<AppointmentItem>(item);
}
std::shared_ptr<MailItem> AsMailItem(const std::shared_ptr<Item>& item) { return As<MailItem>(item); }
std::shared_ptr<JournalItem> AsJournalItem(const std::shared_ptr<Item>& item) { return As<JournalItem>(item); }

}  // namespace platform::outlook
