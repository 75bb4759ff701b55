#include "platform/locale/clock_dates.h"

#include <ctime>

#include "platform/win/clock.h"

namespace platform::locale {
namespace {

struct LocalNow {
  std::tm tm{};
  int64_t micros_in_second = 0;
};

LocalNow ReadLocalNow() {
  int64_t micros = platform::win::clock::NowMicros();
  int64_t seconds = micros / 1000000;
  LocalNow now;
  now.micros_in_second = micros - seconds * 1000000;
  if (now.micros_in_second < 0) {
    now.micros_in_second += 1000000;
    seconds -= 1;
  }
  time_t t = static_cast<time_t>(seconds);
  localtime_r(&t, &now.tm);
  return now;
}

}  // namespace

Date Now() { return LocalTimeOf(NowSecond()); }

int64_t NowSecond() {
  const int64_t micros = platform::win::clock::NowMicros();
  return micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0);
}

Date LocalTimeOf(int64_t second) {
  const time_t t = static_cast<time_t>(second);
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

Date Today() { return DatePart(Now()); }

double SecondsSinceMidnight() {
  LocalNow now = ReadLocalNow();
  return now.tm.tm_hour * 3600.0 + now.tm.tm_min * 60.0 + now.tm.tm_sec + now.micros_in_second / 1e6;
}

}  // namespace platform::locale
