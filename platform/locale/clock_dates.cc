/*
 * Turns the platform clock's microseconds into a whole second, then into local calendar parts with
 * localtime_r, and those parts into an Automation date.
 */
#include "platform/locale/clock_dates.h"

#include <ctime>

#include "platform/win/clock.h"

namespace platform::locale {
namespace {

// The second a moment in microseconds falls in, rounded down before 1970 too.
int64_t SecondOf(int64_t micros) { return micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0); }

std::tm LocalPartsOf(int64_t second) {
  const time_t t = static_cast<time_t>(second);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

Date Now() { return LocalTimeOf(NowSecond()); }

int64_t NowSecond() { return SecondOf(platform::win::clock::NowMicros()); }

Date LocalTimeOf(int64_t second) {
  const std::tm tm = LocalPartsOf(second);
  return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

Date Today() { return DatePart(Now()); }

double SecondsSinceMidnight() {
  const int64_t micros = platform::win::clock::NowMicros();
  // SecondOf rounds down, so micros - second * 1000000 is in 0..999999 and the fraction stays
  // below one second, from the same clock reading as the whole second.
  const int64_t second = SecondOf(micros);
  const std::tm tm = LocalPartsOf(second);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(micros - second * 1000000) / 1e6;
}

}  // namespace platform::locale
