// A calendar item. A recurring series is one item, its master, with its own
// Start and End; the stand-in never expands series.
#pragma once

#include "platform/outlook/timed_item.h"

namespace platform::outlook {

class RecurrencePattern;

class AppointmentItem : public TimedItem {
 public:
  AppointmentItem(std::weak_ptr<Session> session, ItemRecord&& record, std::shared_ptr<const FormDefinition> form)
      : TimedItem(std::move(session), "AppointmentItem", std::move(record), std::move(form)) {}

  // Reading the body is guarded (287 while the guard refuses).
  std::string Body() override;

  bool AllDayEvent();
  void SetAllDayEvent(bool all_day);
  bool IsRecurring();
  void SetIsRecurring(bool recurring);  // harness: what GetRecurrencePattern set-up gives
  bool ReminderSet();
  void SetReminderSet(bool set);
  bool ReminderPlaySound();
  void SetReminderPlaySound(bool play);
  std::string Mileage();
  void SetMileage(const std::string& text);
  std::string BillingInformation();
  void SetBillingInformation(const std::string& text);
  std::string Categories();
  void SetCategories(const std::string& text);
  std::string NetMeetingDocPathName();
  void SetNetMeetingDocPathName(const std::string& text);
  std::shared_ptr<RecurrencePattern> GetRecurrencePattern();
};

}  // namespace platform::outlook
