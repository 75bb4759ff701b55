/*
 * Finds a day's clock change by turning its local midnight and the next one into time_t with
 * mktime. It compares the UTC offsets at the two ends, then binary-searches for the first second
 * on the new offset.
 */
#include "platform/locale/clock_change.h"

#include <ctime>

namespace platform::locale {
namespace {

long OffsetAt(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

time_t LocalMidnight(const DateParts& day) {
  std::tm tm{};
  tm.tm_year = day.year - 1900;
  tm.tm_mon = day.month - 1;
  tm.tm_mday = day.day;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

std::optional<ClockChange> ClockChangeOn(Date day) {
  const DateParts parts = Split(DatePart(day));
  const DateParts next = Split(AddDays(DatePart(day), 1));
  const time_t midnight = LocalMidnight(parts);
  const time_t end = LocalMidnight(next);
  if (midnight == -1 || end <= midnight) return std::nullopt;
  const long before = OffsetAt(midnight);
  if (OffsetAt(end - 1) == before) return std::nullopt;
  // The first instant of the day on the other offset.
  time_t low = midnight, high = end - 1;
  // Keeps OffsetAt(low) equal to before and OffsetAt(high) different, so high ends as the first
  // second on the new offset; one change per day is reported.
  while (low + 1 < high) {
    const time_t middle = low + (high - low) / 2;
    (OffsetAt(middle) == before ? low : high) = middle;
  }
  return ClockChange{static_cast<int32_t>(high - midnight), static_cast<int32_t>(OffsetAt(high) - before)};
}

}  // namespace platform::locale
