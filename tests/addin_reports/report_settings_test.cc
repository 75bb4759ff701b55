/*
 * Unit tests for how Report reads its schedule and format settings from the registry and writes
 * them back. The fixture reads and writes raw values through hub_.utils. Reloaded runs Initialize
 * again on the same report_, so each check sees what a fresh start would parse from the stored
 * text. Tests therefore store text first and reload after. The fixture's clock is a Monday, so
 * defaults and corrections land on its yesterday or today.
 */
#include <gtest/gtest.h>

#include "platform/locale/clock_dates.h"
#include "platform/locale/date_format.h"
#include "tests/addin_reports/report_fixture.h"

namespace {

using platform::locale::FromParts;

class ReportSettingsTest : public ReportTest {
 protected:
  std::string Stored(const std::string& name) {
    // Converts the registry's stored data to text, so assertions compare against the exact string
    // that was written.
    return RegistryDataText(hub_.utils.GetRegistryValue(name));
  }
  void Store(const std::string& name, const std::string& value) { hub_.utils.SetRegistryValue(name, value); }
  // Re-initializes the existing report_ in place rather than building a new one, so any state
  // Initialize leaves alone carries over; values must be stored before this call.
  const Report& Reloaded() {
    report_.Initialize(&hub_, hub_.app, &hub_.log);
    return report_;
  }
};

// Now is Monday 5 January 2009.
TEST_F(ReportSettingsTest, EmptyRegistryGivesTheDefaults) {
  const Report& s = report_;
  EXPECT_FALSE(s.mSendDaily);
  EXPECT_FALSE(s.mSendWeekly);
  EXPECT_EQ(s.mSendWeeklyDay, 1);
  EXPECT_EQ(s.mLastSentDaily, FromParts(2009, 1, 4));
  EXPECT_EQ(s.mLastSentWeekly, FromParts(2009, 1, 4));
  EXPECT_EQ(s.mScheduledReportType, 0);
  EXPECT_TRUE(s.mHTMLEmail);
  EXPECT_FALSE(s.mWorkWeekOnly);
  EXPECT_TRUE(s.mIncludeAllDayMeetings);
}

TEST_F(ReportSettingsTest, GarbledValuesKeepTheirDefaults) {
  Store("Weekly Report Email Day", "nine");
  Store("Daily Report Last Sent", "not a date");
  Store("Weekly Report Last Sent", "3/1/2010");  // after today: today
  Store("Scheduled Report Type", "x");
  Store("Report In HTML", "TRUE");
  Store("Report Workday Only", "True");
  const Report& s = Reloaded();
  EXPECT_EQ(s.mSendWeeklyDay, 1);
  EXPECT_EQ(s.mLastSentDaily, FromParts(2009, 1, 4));
  // A last-sent day later than today is clamped to today rather than falling back to the yesterday
  // default.
  EXPECT_EQ(s.mLastSentWeekly, FromParts(2009, 1, 5));
  EXPECT_EQ(s.mScheduledReportType, 0);
  EXPECT_TRUE(s.mHTMLEmail);
  EXPECT_FALSE(s.mWorkWeekOnly);
  // A value that parses as a number but lies out of range, such as 8, still falls back to the
  // default day 1, so the range is checked as well as the parse.
  Store("Weekly Report Email Day", "8");
  EXPECT_EQ(Reloaded().mSendWeeklyDay, 1);
}

TEST_F(ReportSettingsTest, SchedulesSwitchOnAndOff) {
  report_.SetLastSentDaily(FromParts(2008, 12, 1));
  report_.DailyReportSettings(true, "me@example.org");  // switched on: yesterday
  EXPECT_EQ(Stored("Daily Report Last Sent"), "1/4/2009");
  report_.SetLastSentDaily(FromParts(2008, 12, 1));
  report_.DailyReportSettings(true, "other@example.org");  // stays on: unchanged
  EXPECT_EQ(Stored("Daily Report Last Sent"), "12/1/2008");
  EXPECT_EQ(Stored("Daily Report Email Address"), "other@example.org");
  // Switching off clears the stored address whatever address is passed in.
  report_.DailyReportSettings(false, "ignored@example.org");
  EXPECT_EQ(Stored("Daily Report Email Address"), "");
  EXPECT_FALSE(Reloaded().mSendDaily);

  report_.SetLastSentWeekly(FromParts(2008, 12, 1));
  // Switching weekly off still stores the day but leaves the last-sent day untouched, unlike a
  // switch-on.
  report_.WeeklyReportSettings(false, "x@example.org", 1);
  EXPECT_EQ(Stored("Weekly Report Email Address"), "");
  EXPECT_EQ(Stored("Weekly Report Email Day"), "1");
  EXPECT_EQ(Stored("Weekly Report Last Sent"), "12/1/2008");
  report_.WeeklyReportSettings(true, "x@example.org", 2);
  const Report& s = Reloaded();
  EXPECT_TRUE(s.mSendWeekly);
  EXPECT_EQ(s.mSendWeeklyDay, 2);
  EXPECT_EQ(s.mLastSentWeekly, FromParts(2009, 1, 4));

  report_.SetSchedReportType(4);
  EXPECT_EQ(Stored("Scheduled Report Type"), "4");
  report_.SetReportFlags(true, false, false);
  // Booleans are stored as lowercase words, and the first flag passed lands in Report Workday
  // Only.
  EXPECT_EQ(Stored("Report Workday Only") + Stored("Report In HTML") + Stored("Include all day meetings"),
            "truefalsefalse");
}

TEST_F(ReportSettingsTest, LastSentDayWrittenUnderOneLocaleReadUnderAnother) {
  report_.SetLastSentDaily(FromParts(2008, 12, 20));
  // The US locale is copied and only its date pattern and separator are changed, so the US-written
  // day above no longer parses and the last-sent day falls back to yesterday.
  platform::locale::Locale german = platform::locale::UsEnglish();
  german.short_date = "dd.MM.yyyy";
  german.date_separator = ".";
  platform::locale::ScopedLocale pinned(german);
  EXPECT_EQ(Reloaded().mLastSentDaily, FromParts(2009, 1, 4));  // unreadable: yesterday
}

}  // namespace
