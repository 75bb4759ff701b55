/*
 * Exposes an appointment's recurrence record field by field. Each getter and setter enters the
 * owning appointment under its own member's name, then reads or writes the record held in that
 * appointment directly. The setters store values unchecked, leaving the meaning of each number to
 * whoever reads them.
 */
#include "platform/outlook/recurrence_pattern.h"

#include "platform/outlook/appointment_item.h"
#include "platform/outlook/error.h"

namespace platform::outlook {

using platform::locale::Date;

const RecurrenceRecord& RecurrencePattern::Pattern(const char* member) const {
  // Reading goes through record() and writing through mutable_record(); both first pass EnterOwner
  // with the member's name.
  return EnterOwner(item_, *this, member)->record().recurrence;
}

RecurrenceRecord& RecurrencePattern::MutablePattern(const char* member) const {
  return EnterOwner(item_, *this, member)->mutable_record().recurrence;
}

int RecurrencePattern::RecurrenceType() { return Pattern("RecurrenceType").type; }
// Any value is kept as given: a type of 4, which the header's list skips, is stored unchanged.
void RecurrencePattern::SetRecurrenceType(int type) { MutablePattern("RecurrenceType").type = type; }
int RecurrencePattern::Interval() { return Pattern("Interval").interval; }
void RecurrencePattern::SetInterval(int interval) { MutablePattern("Interval").interval = interval; }
int RecurrencePattern::DayOfWeekMask() { return Pattern("DayOfWeekMask").day_of_week_mask; }
void RecurrencePattern::SetDayOfWeekMask(int mask) { MutablePattern("DayOfWeekMask").day_of_week_mask = mask; }
int RecurrencePattern::DayOfMonth() { return Pattern("DayOfMonth").day_of_month; }
void RecurrencePattern::SetDayOfMonth(int day) { MutablePattern("DayOfMonth").day_of_month = day; }
int RecurrencePattern::MonthOfYear() { return Pattern("MonthOfYear").month_of_year; }
void RecurrencePattern::SetMonthOfYear(int month) { MutablePattern("MonthOfYear").month_of_year = month; }
int RecurrencePattern::Instance() { return Pattern("Instance").instance; }
void RecurrencePattern::SetInstance(int instance) { MutablePattern("Instance").instance = instance; }
Date RecurrencePattern::PatternStartDate() { return Pattern("PatternStartDate").pattern_start; }
void RecurrencePattern::SetPatternStartDate(Date date) { MutablePattern("PatternStartDate").pattern_start = date; }
Date RecurrencePattern::PatternEndDate() { return Pattern("PatternEndDate").pattern_end; }
void RecurrencePattern::SetPatternEndDate(Date date) { MutablePattern("PatternEndDate").pattern_end = date; }

std::shared_ptr<AppointmentItem> RecurrencePattern::Parent() {
  // The pattern is read only to enter the owner, so Parent fails exactly where a field read would;
  // the result is the appointment held since construction.
  Pattern("Parent");
  return item_;
}

}  // namespace platform::outlook
