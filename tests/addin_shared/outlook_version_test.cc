/*
 * The cases expect OutlookMajorVersion to read up to the first two characters as digits: "12.0"
 * gives 12 and "1x" gives 1, while "" and "x1" give 0.
 */
#include "addin-shared/outlook_version.h"

#include <gtest/gtest.h>

namespace {

TEST(OutlookVersionTest, MajorFromTheFirstTwoCharacters) {
  struct Case {
    const char* version;
    int major;
  } cases[] = {
      {"8.0.0.4212", 8}, {"9.0.0.2416", 9}, {"10.0.2627", 10}, {"11.0.5608.0", 11},
      {"12.0.4518.1014", 12}, {"9", 9}, {"", 0}, {"x1", 0}, {"1x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(OutlookMajorVersion(c.version), c.major);
  }
}

}  // namespace
