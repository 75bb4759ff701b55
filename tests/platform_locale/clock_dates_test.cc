/*
 * Pins the zone to UTC and the platform clock to a manual time, so that Now, Today and
 * SecondsSinceMidnight can be checked against exact parts. The destructor hands the clock back to
 * the real time source.
 */
#include "platform/locale/clock_dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/win/clock.h"

namespace platform::locale {
namespace {

class ClockDatesTest : public ::testing::Test {
 protected:
  ClockDatesTest() {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2009-01-05 23:59:30.250 UTC
    platform::win::clock::UseManual(1231199970LL * 1000000 + 250000);
  }
  ~ClockDatesTest() override { platform::win::clock::UseReal(); }
};

TEST_F(ClockDatesTest, ReadsThePlatformClockInLocalTime) {
  EXPECT_DOUBLE_EQ(Now(), FromParts(2009, 1, 5, 23, 59, 30));
  EXPECT_DOUBLE_EQ(Today(), FromParts(2009, 1, 5));
  // 23:59:30 is 86370 seconds after midnight. The extra 0.25 s is kept here, though Now() drops
  // it.
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 86370.25);
  platform::win::clock::Advance(30 * 1000000LL);  // past midnight
  EXPECT_DOUBLE_EQ(Today(), FromParts(2009, 1, 6));
}

}  // namespace
}  // namespace platform::locale
