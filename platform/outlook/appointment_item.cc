/*
 * Serves an appointment's calendar fields straight from the item's record. Each getter passes its
 * member name to Enter and reads one ItemRecord field; Body passes it to Guarded instead. Each
 * setter hands SetField a pointer to the field, the new value and the member name, so one helper
 * serves every field. GetRecurrencePattern builds a pattern bound to this item.
 */
#include "platform/outlook/appointment_item.h"

#include "platform/outlook/recurrence_pattern.h"

namespace platform::outlook {

std::string AppointmentItem::Body() {
  // Guarded takes the place of Enter here, making the body the one field of this file read through
  // the guard.
  Guarded("Body");
  return record().body;
}

bool AppointmentItem::AllDayEvent() {
  Enter("AllDayEvent");
  return record().all_day;
}

// The member pointer picks which record field SetField writes; the string names the member.
void AppointmentItem::SetAllDayEvent(bool all_day) { SetField(&ItemRecord::all_day, all_day, "AllDayEvent"); }

bool AppointmentItem::IsRecurring() {
  Enter("IsRecurring");
  return record().is_recurring;
}

void AppointmentItem::SetIsRecurring(bool recurring) {
  SetField(&ItemRecord::is_recurring, recurring, "IsRecurring");
}

bool AppointmentItem::ReminderSet() {
  Enter("ReminderSet");
  return record().reminder_set;
}

void AppointmentItem::SetReminderSet(bool set) { SetField(&ItemRecord::reminder_set, set, "ReminderSet"); }

bool AppointmentItem::ReminderPlaySound() {
  Enter("ReminderPlaySound");
  return record().reminder_play_sound;
}

void AppointmentItem::SetReminderPlaySound(bool play) {
  SetField(&ItemRecord::reminder_play_sound, play, "ReminderPlaySound");
}

std::string AppointmentItem::Mileage() {
  Enter("Mileage");
  return record().mileage;
}

void AppointmentItem::SetMileage(const std::string& text) { SetField(&ItemRecord::mileage, text, "Mileage"); }

std::string AppointmentItem::BillingInformation() {
  Enter("BillingInformation");
  return record().billing_information;
}

void AppointmentItem::SetBillingInformation(const std::string& text) {
  SetField(&ItemRecord::billing_information, text, "BillingInformation");
}

std::string AppointmentItem::Categories() {
  Enter("Categories");
  return record().categories;
}

void AppointmentItem::SetCategories(const std::string& text) { SetField(&ItemRecord::categories, text, "Categories"); }

std::string AppointmentItem::NetMeetingDocPathName() {
  Enter("NetMeetingDocPathName");
  return record().net_meeting_doc_path;
}

void AppointmentItem::SetNetMeetingDocPathName(const std::string& text) {
  SetField(&ItemRecord::net_meeting_doc_path, text, "NetMeetingDocPathName");
}

// Each call makes a new RecurrencePattern, so two calls give two distinct objects.
std::shared_ptr<RecurrencePattern> AppointmentItem::GetRecurrencePattern() {
  auto session = Enter("GetRecurrencePattern");
  // shared_from_this needs this item to be held by a shared_ptr already. The downcast gives the
  // pattern its owner as an AppointmentItem.
  return std::make_shared<RecurrencePattern>(session,
                                             std::static_pointer_cast<AppointmentItem>(shared_from_this()));
}

}  // namespace platform::outlook
