/*
 * Appointment-like items keep Start and End in the item's record, each cut to whole minutes, while
 * Duration is never stored and is read as End minus Start. Each getter enters the item under the
 * member's name before reading the record.
 */
#include "platform/outlook/timed_item.h"

namespace platform::outlook {
namespace {

using platform::locale::Date;
using platform::locale::FromMinutes;
using platform::locale::ToMinutes;

// Converts to a whole-minute count and back, which drops the seconds.
Date ToTheMinute(Date d) { return FromMinutes(ToMinutes(d)); }

}  // namespace

Date TimedItem::Start() {
  Enter("Start");
  return record().start;
}

void TimedItem::SetStart(Date start) {
  Enter("Start");
  // The duration is taken before Start changes, so End moves with it: Start 9:00 and End 10:30
  // give 90, and a new Start of 14:00 puts End at 15:30.
  int64_t duration = ToMinutes(record().end) - ToMinutes(record().start);
  mutable_record().start = ToTheMinute(start);
  // Reads the start that was just rounded, so End also lands on a whole minute.
  mutable_record().end = FromMinutes(ToMinutes(record().start) + duration);
  Changed("Start");
}

Date TimedItem::End() {
  Enter("End");
  return record().end;
}

void TimedItem::SetEnd(Date end) { SetField(&ItemRecord::end, ToTheMinute(end), "End"); }

long TimedItem::Duration() {
  Enter("Duration");
  return static_cast<long>(ToMinutes(record().end) - ToMinutes(record().start));
}

void TimedItem::SetDuration(long minutes) {
  // Only End is written and Start stays: a Duration of 45 from a 9:00 start puts End at 9:45, and
  // a negative count puts End before Start.
  SetField(&ItemRecord::end, FromMinutes(ToMinutes(record().start) + minutes), "Duration");
}

std::string TimedItem::Companies() {
  Enter("Companies");
  return record().companies;
}

void TimedItem::SetCompanies(const std::string& companies) {
  SetField(&ItemRecord::companies, companies, "Companies");
}

}  // namespace platform::outlook
