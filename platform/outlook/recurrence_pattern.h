// The recurrence of an appointment series. Every field is set by the harness
// and read by the add-ins, which expand the series themselves.
#pragma once

#include <memory>

#include "platform/locale/automation_date.h"
#include "platform/outlook/session_object.h"

namespace platform::outlook {

class AppointmentItem;
struct RecurrenceRecord;

class RecurrencePattern : public SessionObject {
 public:
  RecurrencePattern(std::weak_ptr<Session> session, std::shared_ptr<AppointmentItem> item)
      : SessionObject(std::move(session), "RecurrencePattern"), item_(std::move(item)) {}

  int RecurrenceType();  // 0 daily, 1 weekly, 2 monthly, 3 month-Nth, 5 yearly, 6 year-Nth
  void SetRecurrenceType(int type);
  int Interval();
  void SetInterval(int interval);
  int DayOfWeekMask();  // Sunday 1, Monday 2, ... Saturday 64
  void SetDayOfWeekMask(int mask);
  int DayOfMonth();
  void SetDayOfMonth(int day);
  int MonthOfYear();
  void SetMonthOfYear(int month);
  int Instance();  // 1..4, 5 = last
  void SetInstance(int instance);
  platform::locale::Date PatternStartDate();
  void SetPatternStartDate(platform::locale::Date date);
  platform::locale::Date PatternEndDate();
  void SetPatternEndDate(platform::locale::Date date);
  std::shared_ptr<AppointmentItem> Parent();

 private:
  // The item's pattern, entered for `member`: to read, and to change.
  const RecurrenceRecord& Pattern(const char* member) const;
  RecurrenceRecord& MutablePattern(const char* member) const;
  std::shared_ptr<AppointmentItem> item_;
};

}  // namespace platform::outlook
