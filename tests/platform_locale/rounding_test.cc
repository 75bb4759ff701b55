/*
 * Checks half-to-even rounding, and the 16- and 32-bit conversions that round first and then
 * refuse any result outside the type's range.
 */
#include "platform/locale/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace platform::locale {
namespace {

TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
  const struct {
    double in, out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RoundHalfEven(c.in), c.out);
  }
}

TEST(RoundingTest, SixteenBitOverflowsAbove32767) {
  EXPECT_EQ(ToInt16(32767.4), 32767);
  EXPECT_EQ(ToInt16(-32768), -32768);
  EXPECT_THROW(ToInt16(32767.5), std::overflow_error);  // rounds to 32768
  // NaN has no integer value, so it is refused as an overflow too.
  EXPECT_THROW(ToInt16(std::nan("")), std::overflow_error);
  EXPECT_EQ(ToInt32(32768), 32768);
  EXPECT_THROW(ToInt32(3e9), std::overflow_error);
}

}  // namespace
}  // namespace platform::locale
