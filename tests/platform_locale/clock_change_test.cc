#include "platform/locale/clock_change.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace platform::locale {
namespace {

struct ChangeCase {
  const char* zone;  // POSIX form: needs no zone files
  Date day;
  std::optional<ClockChange> change;
};

TEST(ClockChangeTest, FindsTheSecondAndTheShiftOfTheDaysChange) {
  const ChangeCase cases[] = {
      // Summer time ends at 03:00 and starts at 02:00.
      {"CET-1CEST,M3.5.0,M10.5.0/3", FromParts(2024, 10, 27), ClockChange{10800, -3600}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", FromParts(2024, 3, 31, 15, 0, 0), ClockChange{7200, 3600}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", FromParts(2024, 3, 30), std::nullopt},
      // Summer time ending at 11:00 on the second Monday of March.
      {"XST-1XDT,M10.1.0/2,M3.2.1/11", FromParts(2024, 3, 11), ClockChange{39600, -3600}},
      // Half an hour forward.
      {"AAA-1BBB-1:30,M3.2.1/1,M10.1.0/2", FromParts(2024, 3, 11), ClockChange{3600, 1800}},
      {"UTC", FromParts(2024, 10, 27), std::nullopt},
  };
  const char* saved = std::getenv("TZ");
  const std::string kept = saved ? saved : "";
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.day));
    setenv("TZ", c.zone, 1);
    tzset();
    const std::optional<ClockChange> change = ClockChangeOn(c.day);
    ASSERT_EQ(change.has_value(), c.change.has_value());
    if (!change) continue;
    EXPECT_EQ(change->at, c.change->at);
    EXPECT_EQ(change->shift, c.change->shift);
  }
  if (saved) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace platform::locale
