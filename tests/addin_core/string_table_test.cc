/*
 * Checks the string-table and configuration texts that Initialize builds from other members,
 * comparing each with its full expected value.
 */
#include <gtest/gtest.h>

#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"

namespace {

// Only the texts that are assembled from other members are checked here.
TEST(StringTableTest, AssembledTexts) {
  TallyvaneStrings s;
  s.Initialize();
  EXPECT_EQ(s.mTableViewName, "Tallyvane List");
  EXPECT_EQ(s.mCalendarViewName, "Tallyvane Calendar");
  EXPECT_EQ(s.mToolbarFAQ2, "&Tallyvane Help");
  EXPECT_EQ(s.mToolbarAbout, "&About Tallyvane");
  EXPECT_EQ(s.mApplicationOutlookwrote, "Microsoft Outlook (writing)");
  EXPECT_EQ(s.mReportDetailText, "\r\n\r\nDetailed activities grouped by project\r\n");
  EXPECT_EQ(s.mReport2002header, "Please send this problem report to: " + s.mReportRecip + "\r\n");
  EXPECT_EQ(s.mBCMSuffixLen, 6);

  // One default project entry, whose name is swapped in below; the '|' that closes it also follows
  // the last of the five entries.
  const std::string first =
      "<project><name>Critical</name><subjrules></subjrules><peoplerules></peoplerules>"
      "<notsubjrules></notsubjrules><precedence>2</precedence></project>|";
  std::string expected;
  for (const char* name : {"Critical", "Supportive", "Wish", "Personal", "Other"}) {
    std::string element = first;
    // Swaps the eight characters of "Critical" for each name in turn, so "Wish" yields
    // "<project><name>Wish</name>...|" and the entries join in this order.
    element.replace(element.find("Critical"), 8, name);
    expected += element;
  }
  EXPECT_EQ(s.mRegistryValueDefaultProjects, expected);
}

TEST(StringTableTest, BackApplyDaysTextFollowsTheNumber) {
  TallyvaneConfig c;
  c.Initialize();
  // The days text must be the number written in decimal, and the day choices must hold exactly ten
  // entries.
  EXPECT_EQ(c.mApplyBackDaysText, std::to_string(c.mApplyBackDays));
  EXPECT_EQ(c.mApplyBackDayArray.size(), 10u);
}

}  // namespace
