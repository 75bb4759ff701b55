/*
 * These tests seed activities and meetings through the ReportTest fixture, build a report over a
 * date range with a grouping, and check both results. For the CSV they check the header, the
 * parsed lines and the raw quoting; for the page they check the bars, totals and escaping. Other
 * cases cover the file's safety rules, work-day and midnight clipping, missing templates,
 * cancellation and spreadsheet-formula guarding. Each Build returns the outcome, the page text,
 * the CSV text and the CSV path, and the tests read those fields directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "addin/core/progress_bar_form.h"
#include "platform/locale/date_format.h"
#include "tests/addin_reports/csv_reader.h"
#include "tests/support/planted_path.h"
#include "tests/addin_reports/report_fixture.h"

namespace {

using platform::locale::FromParts;
using Records = std::vector<std::vector<std::string>>;

class ReportBuilderTest : public ReportTest {
 protected:
  // Every CSV line has the header's eight fields.
  static Records Lines(const std::string& csv) {
    // The header counts as a record, so the eight-field check covers it too before it is dropped.
    Records records = ReadCsv(csv);
    EXPECT_FALSE(records.empty());
    for (const auto& record : records) EXPECT_EQ(record.size(), 8u);
    // The guard keeps an empty parse from erasing begin() of an empty vector; the caller then gets
    // an empty list after the failed EXPECT.
    if (!records.empty()) records.erase(records.begin());
    return records;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// Monday 5 January 2009.
platform::locale::Date Monday5th() { return FromParts(2009, 1, 5); }

// The two activities total 90 minutes; the 75-minute meeting is summed apart under its own
// heading.
TEST_F(ReportBuilderTest, OneDayGivesCsvLinesAndAnHtmlPage) {
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme", "Word", "notes");
  Activity(FromParts(2009, 1, 5, 10, 0, 0), 60, "Beta", "Excel", "sheet, \"quoted\"");
  Meeting("Review", FromParts(2009, 1, 5, 14, 0, 0), 75);

  EXPECT_EQ(report_.BuildHeader(Monday5th(), Monday5th(), kReportByProject),
            "Tallyvane Report (By Project) Monday, January 05, 2009");
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject);
  EXPECT_EQ(built.outcome, TallyvaneReport::BuildOutcome::kComplete);
  // The CSV name joins the product name and the long form of the first day.
  EXPECT_EQ(std::filesystem::path(built.csv_path).filename(), "Tallyvane Monday, January 05, 2009.csv");
  EXPECT_EQ(built.csv.substr(0, built.csv.find("\r\n")),
            "Project,Application,Description,People,Day,Start time,End time,Duration (minutes)");
  // The expected order puts Beta's 60 minutes before Acme's 30, and the meeting comes last under
  // "No Project".
  const Records expected = {
      {"Beta", "Excel", "sheet, \"quoted\"", "", "Monday, January 05, 2009", "10:00 AM", "11:00 AM", "60"},
      {"Acme", "Word", "notes", "", "Monday, January 05, 2009", "9:00 AM", "9:30 AM", "30"},
      {"No Project", "Meeting", "Review", "", "Monday, January 05, 2009", "2:00 PM", "3:15 PM", "75"},
  };
  EXPECT_EQ(Lines(built.csv), expected);
  // The raw text shows the quoting rule: text fields are quoted, the constant "Meeting" is not,
  // and an empty People field is written as nothing.
  EXPECT_TRUE(Has(built.csv, "\"No Project\",Meeting,\"Review\",,"));

  const std::string& page = built.text;
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_TRUE(page.ends_with("</body></html>"));
  EXPECT_TRUE(Has(page, "Beta - 1 hour 00 minutes</td><td><div class=\"bar\" style=\"width:268px; background:#3399FF\""));
  EXPECT_TRUE(Has(page, "Acme - 0 hours 30 minutes</td><td><div class=\"bar\" style=\"width:132px; background:#33CCFF\""));
  EXPECT_TRUE(Has(page, "No Project - 1 hour 15 minutes"));
  EXPECT_TRUE(Has(page, "data-rows=\"4\""));  // entry 0 and two projects
  // 1 hour 30 minutes is the activities' 60 + 30; the meeting's 75 is not part of this total.
  EXPECT_TRUE(Has(page, "1 hour 30 minutes</td></tr>"));
  EXPECT_TRUE(Has(page, "<h3>Meetings</h3>"));
  // The embedded double quotes reach the page as &quot; while the CSV keeps them doubled.
  EXPECT_TRUE(Has(page, "sheet, &quot;quoted&quot;"));
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"Tallyvane Monday, January 05, 2009.csv"});
}

TEST_F(ReportBuilderTest, TheCsvIsTheOwnersOnlyAndNeverReplacesALinkOrFifo) {
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme", "Word", "notes");
  const std::string name = platform::win::JoinPath(platform::win::DataFolder(), "Tallyvane Monday, January 05, 2009.csv");
  // Each planted kind sits at the exact final CSV name while the report is built, then is removed
  // when `place` goes out of scope.
  for (auto planted : testing_support::kEveryPlanted) {
    testing_support::PlantedPath place(planted, name, Temp());
    const Built built = Build(Monday5th(), Monday5th(), kReportByProject);
    EXPECT_EQ(built.csv_path, "");  // refused: the report itself still comes
    EXPECT_TRUE(Has(built.text, "Acme - 0 hours 30 minutes"));
    place.ExpectUntouched();
    // The one data file is the planted entry itself, so any extra name would be a leftover
    // temporary.
    EXPECT_EQ(DataFiles().size(), 1u);  // no temporary file left beside it
  }
  // With nothing planted, the same build writes the file at the expected name.
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject);
  ASSERT_EQ(built.csv_path, name);
  // Only the permission bits are compared, masked with perms::all, so the file must be exactly
  // owner read and write.
  EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ReportBuilderTest, WorkDayWindowEdges) {
  // With work days only, activities ending by 8:00 or starting at 17:00 drop out, while kept ones
  // keep their full span: SevenToNine stays 7:00–9:00 for 120 minutes.
  Activity(FromParts(2009, 1, 5, 7, 0, 0), 60, "EndsAtEight");
  Activity(FromParts(2009, 1, 5, 16, 59, 0), 10, "StartsAt1659");
  Activity(FromParts(2009, 1, 5, 17, 0, 0), 10, "StartsAtFive");
  Activity(FromParts(2009, 1, 5, 7, 0, 0), 120, "SevenToNine");
  // Meetings are clipped to 8:00–17:00 instead: Early 7:00+150 becomes 8:00–9:30 (90), Late
  // 16:00+120 becomes 16:00–17:00 (60), and After is dropped.
  Meeting("Early", FromParts(2009, 1, 5, 7, 0, 0), 150);
  Meeting("Late", FromParts(2009, 1, 5, 16, 0, 0), 120);
  Meeting("After", FromParts(2009, 1, 5, 17, 0, 0), 30);
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject, true, true);
  const Records lines = Lines(built.csv);
  std::vector<std::string> seen;
  // Each line is reduced to project, description, start–end and minutes, so one comparison checks
  // both order and clipping.
  for (const auto& line : lines) seen.push_back(line[0] + " " + line[2] + " " + line[5] + "-" + line[6] + " " + line[7]);
  const std::vector<std::string> expected = {
      "StartsAt1659 notes 4:59 PM-5:09 PM 10",
      "SevenToNine notes 7:00 AM-9:00 AM 120",
      "No Project Late 4:00 PM-5:00 PM 60",
      "No Project Early 8:00 AM-9:30 AM 90",
  };
  EXPECT_EQ(seen, expected);
  // 2 hours 10 minutes is StartsAt1659's 10 plus SevenToNine's 120; the meetings are not counted.
  EXPECT_TRUE(Has(built.text, "Total time at PC: 2 hours 10 minutes ***"));
}

TEST_F(ReportBuilderTest, ItemsAndMeetingsAcrossMidnightCountOnBothDays) {
  Activity(FromParts(2009, 1, 5, 23, 30, 0), 60, "Night");
  Meeting("Late call", FromParts(2009, 1, 5, 23, 0, 0), 90);
  // The range spans both days, so the items that cross midnight must appear once per day.
  const Built built = Build(Monday5th(), FromParts(2009, 1, 6), kReportByProject, true);
  const Records lines = Lines(built.csv);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0][7], "60");
  EXPECT_EQ(lines[1][7], "60");  // the meeting's first day
  EXPECT_EQ(lines[2][7], "60");
  // The meeting's second-day part runs 12:00 AM to 12:30 AM, the 30 minutes left of its 90 after
  // the first day's 60.
  EXPECT_EQ(lines[3][5] + "-" + lines[3][6] + " " + lines[3][7], "12:00 AM-12:30 AM 30");
  // Night totals 2 hours because both day lines carry 60 minutes.
  EXPECT_TRUE(Has(built.text, "Night - 2 hours 00 minutes (100%)"));
}

TEST_F(ReportBuilderTest, GroupValuesAreCutAt35CharactersAndKeepTheirCase) {
  // long_a is exactly 35 characters, the cut length.
  const std::string long_a(35, 'x');
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 10, long_a + "A");
  Activity(FromParts(2009, 1, 5, 10, 0, 0), 10, long_a + "B");
  Activity(FromParts(2009, 1, 5, 11, 0, 0), 10, long_a);
  Activity(FromParts(2009, 1, 5, 12, 0, 0), 10, "acme");
  Activity(FromParts(2009, 1, 5, 13, 0, 0), 10, "Acme");
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject, true);
  // Five 10-minute items make 50 minutes, so each 10 minutes is 20%; "acme" and "Acme" stay two
  // groups.
  EXPECT_TRUE(Has(built.text, "Acme - 0 hours 10 minutes (20%)"));
  EXPECT_TRUE(Has(built.text, "acme - 0 hours 10 minutes (20%)"));
  // The leading "\r\n" pins the match to the uncut 35-character group, not the start of the cut
  // group's line.
  EXPECT_TRUE(Has(built.text, "\r\n" + long_a + " - 0 hours 10 minutes (20%)"));
  // The 36-character values ending in A and B share their first 35 characters, so they merge into
  // one "..." group: 20 minutes, 40%.
  EXPECT_TRUE(Has(built.text, long_a + "... - 0 hours 20 minutes (40%)"));
  // The CSV keeps the whole values.
  EXPECT_TRUE(Has(built.csv, "\"" + long_a + "A\""));
}

TEST_F(ReportBuilderTest, EmptyRangesGiveAnEmptyReport) {
  // The activity falls on Saturday 10 January; neither range may pick it up.
  Activity(FromParts(2009, 1, 10, 9, 0, 0), 30, "Weekend");
  const struct {
    const char* name;
    platform::locale::Date from, to;
    bool work_days;
  } cases[] = {
      {"inverted", FromParts(2009, 1, 10), FromParts(2009, 1, 9), false},
      {"weekend, work days only", FromParts(2009, 1, 10), FromParts(2009, 1, 11), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Built built = Build(c.from, c.to, kReportByProject, false, c.work_days);
    EXPECT_TRUE(Lines(built.csv).empty());
    // Two separate finds are needed because a single Has would pass on one summary alone.
    const size_t first = built.text.find("data-rows=\"2\"");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(built.text.find("data-rows=\"2\"", first + 1), std::string::npos);  // both summaries
    EXPECT_TRUE(Has(built.text, "Total time</td><td colspan=\"2\">0 hours 00 minutes"));
    EXPECT_TRUE(Has(built.text, "Total meeting time</td><td colspan=\"2\">0 hours 00 minutes"));
    EXPECT_FALSE(Has(built.text, "Weekend"));
  }
}

TEST_F(ReportBuilderTest, MissingTemplatesFallBack) {
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme");
  const std::filesystem::path installed = std::filesystem::path(Temp()) / "install";
  std::filesystem::create_directories(installed);
  InstallTemplatesFrom(installed.string());
  // An empty install folder leaves only the closing tags in the page.
  EXPECT_EQ(Build(Monday5th(), Monday5th(), kReportByProject).text, "</body></html>");

  // Without the bar template only: plain bars in the page.
  for (const char* name : {"ReportHeaderTemplate.html", "ReportSummaryTemplate.html", "ReportDetailsTemplate.html",
                           "ReportSummaryCalendarTemplate.html", "ReportDetailLineTemplate.html"}) {
    // Every template but the bar one is copied, so the bars fall back to plain text lines.
    std::filesystem::copy_file(std::string(TV_SOURCE_DIR) + "/resources/" + name, installed / name);
  }
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject);
  EXPECT_TRUE(Has(built.text, "\nAcme - 0 hours 30 minutes (100%)\r\n"));
  EXPECT_TRUE(built.text.ends_with("</body></html>"));
}

TEST_F(ReportBuilderTest, NoGroupingPutsEverythingInOneBar) {
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme");
  Activity(FromParts(2009, 1, 5, 10, 0, 0), 30, "Beta");
  // Grouping 0 drops "(By ...)" from the header, and a two-day range shows both dates.
  EXPECT_EQ(report_.BuildHeader(Monday5th(), FromParts(2009, 1, 6), 0),
            "Tallyvane Report Monday, January 05, 2009 - Tuesday, January 06, 2009");
  const Built built = Build(Monday5th(), Monday5th(), 0, true);
  // With no grouping the single bar has an empty name and holds the whole 60 minutes.
  EXPECT_TRUE(built.text.starts_with(" - 1 hour 00 minutes (100%)\r\n"));
  EXPECT_TRUE(Has(built.text, "(None) Activity List"));
}

TEST_F(ReportBuilderTest, CancelOnTheThirdDayLeavesNoFile) {
  for (int day = 5; day <= 9; ++day) Activity(FromParts(2009, 1, day, 9, 0, 0), 30, "Acme");
  // At the progress form's third pump the user presses Escape.
  platform::ui::AtPump("ProgressBarForm", 3, [](platform::ui::Form& form) { form.UserPressEscape(); });
  const Built built = Build(Monday5th(), FromParts(2009, 1, 9), kReportByProject);
  EXPECT_EQ(built.outcome, TallyvaneReport::BuildOutcome::kCancelled);
  // A cancelled build yields no text, no path and no file, not even a partial one.
  EXPECT_EQ(built.text, "");
  EXPECT_EQ(built.csv_path, "");
  EXPECT_TRUE(DataFiles().empty());
}

TEST_F(ReportBuilderTest, AStaleFileAtTheFinalNameIsReplaced) {
  const std::string final_name = DataFile("Tallyvane Monday, January 05, 2009.csv");
  // A regular file is already at the final name; unlike a link or FIFO it is replaced.
  WriteFile(final_name, "planted\r\n");
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme");
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject);
  EXPECT_EQ(built.csv_path, final_name);
  EXPECT_FALSE(Has(built.csv, "planted"));
  // The one line left after the header is Acme's, so none of the planted text remains.
  EXPECT_EQ(Lines(built.csv).size(), 1u);
}

TEST_F(ReportBuilderTest, AllDayAndRecurringMeetings) {
  // The all-day meeting covers 1440 minutes and is clipped to 8:00–17:00, which gives 540.
  auto all_day = Meeting("Offsite", Monday5th(), 1440);
  all_day->SetAllDayEvent(true);
  all_day->Save();
  auto series = Meeting("Standup", FromParts(2009, 1, 1, 7, 0, 0), 120, "Acme");
  series->SetIsRecurring(true);
  auto pattern = series->GetRecurrencePattern();
  pattern->SetRecurrenceType(0);
  pattern->SetInterval(1);
  // The series runs from 1 Jan to 1 Feb, so it has an occurrence on 5 Jan, 7:00–9:00.
  pattern->SetPatternStartDate(FromParts(2009, 1, 1));
  pattern->SetPatternEndDate(FromParts(2009, 2, 1));
  series->Save();
  const Built with = Build(Monday5th(), Monday5th(), kReportByProject, false, true, true);
  std::vector<std::string> seen;
  for (const auto& line : Lines(with.csv)) seen.push_back(line[2] + " " + line[5] + "-" + line[6] + " " + line[7]);
  EXPECT_EQ(seen, (std::vector<std::string>{"Offsite 8:00 AM-5:00 PM 540", "Standup 7:00 AM-9:00 AM 120"}));
  // With the last flag off, the all-day meeting is left out and only Standup's line remains.
  const Built without = Build(Monday5th(), Monday5th(), kReportByProject, false, true, false);
  EXPECT_EQ(Lines(without.csv).size(), 1u);
}

TEST_F(ReportBuilderTest, OutsideTextIsEscapedOnceInThePage) {
  // The description already holds entity text, a URL and an apostrophe after it.
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "<script>alert('x')</script>", "Word", "title &lt;b&gt; see http://a.org/'x");
  const Built built = Build(Monday5th(), Monday5th(), kReportByProject);
  EXPECT_FALSE(Has(built.text, "<script>"));
  EXPECT_TRUE(Has(built.text, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"));
  // "&lt;" becomes "&amp;lt;" because it is escaped once as plain text. The link stops before the
  // apostrophe, which is written as &#39; after </a>.
  EXPECT_TRUE(Has(built.text, "title &amp;lt;b&amp;gt; see <a href='http://a.org/'>http://a.org/</a>&#39;x"));
}

TEST_F(ReportBuilderTest, DateGroupingWithoutAStartPropertyUsesTheItemsDay) {
  Activity(FromParts(2009, 1, 5, 9, 0, 0), 30, "Acme");
  Activity(FromParts(2009, 1, 6, 9, 0, 0), 30, "Acme");
  const Built built = Build(Monday5th(), FromParts(2009, 1, 6), kReportByDate, true);
  // Each day holds 30 of the 60 minutes, so each is 50%.
  EXPECT_TRUE(Has(built.text, "Monday, January 05, 2009 - 0 hours 30 minutes (50%)"));
  EXPECT_TRUE(Has(built.text, "Tuesday, January 06, 2009 - 0 hours 30 minutes (50%)"));
}

// Date-typed user properties read as their dates, in the locale's
// general date form, wherever the report shows them.
TEST_F(ReportBuilderTest, DateTypedPropertiesReadAsDates) {
  const Date thursday = FromParts(2009, 1, 8);
  auto a = Activity(FromParts(2009, 1, 8, 9, 0, 0), 30, "Acme");
  // A date in Start moves this activity's date grouping to Wednesday 7 Jan, the date stored there.
  a->UserProperties()->Add("Start", platform::outlook::kOlDateTime)->SetValue(FromParts(2009, 1, 7, 17, 0, 0));
  a->Save();
  // Item b has no Start, so it groups under its own Thursday; its Project holds the date.
  auto b = Add(hub_.worklog, "B", FromParts(2009, 1, 8, 10, 0, 0), 60);
  b->UserProperties()->Add("Project", platform::outlook::kOlDateTime)->SetValue(FromParts(2009, 1, 7, 17, 0, 0));
  b->Save();

  const Built by_date = Build(thursday, thursday, kReportByDate, true);
  EXPECT_TRUE(Has(by_date.text, "Wednesday, January 07, 2009 - 0 hours 30 minutes")) << by_date.text;
  EXPECT_TRUE(Has(by_date.text, "Thursday, January 08, 2009 - 1 hour 00 minutes")) << by_date.text;

  const Built by_project = Build(thursday, thursday, kReportByProject, true);
  // In project grouping the date shows in the general date form, on the page and in the CSV's
  // first field.
  EXPECT_TRUE(Has(by_project.text, "1/7/2009 5:00:00 PM - 1 hour 00 minutes")) << by_project.text;
  EXPECT_EQ(Lines(by_project.csv)[0][0], "1/7/2009 5:00:00 PM");
}

// A spreadsheet runs a field starting with = + - @ TAB or CR as a formula;
// such outside texts are written behind an apostrophe, inside the quotes.
// Day, time and number columns stay as they are.
TEST_F(ReportBuilderTest, CsvTextsASpreadsheetWouldRunStayText) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {
      {"=HYPERLINK(\"http://evil.example\",\"x\")", "'=HYPERLINK(\"http://evil.example\",\"x\")"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(1+1)", "'@SUM(1+1)"},
      {"\tcmd", "'\tcmd"},
      {"\rcmd", "'\rcmd"},
      {"plain = text", "plain = text"},
  };
  Date day = Monday5th();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Add(hub_.worklog, "activity", day + 9.0 / 24, 30,
        {{"Project", c.text}, {"Type", c.text}, {"Description", c.text}, {"People", c.text}, {"Duration", "-5"}});
    // The meeting takes the text as both subject and project, so its Project and Description
    // fields are checked too.
    Meeting(c.text, day + 14.0 / 24, 60, c.text);
    const Records lines = Lines(Build(day, day, kReportByProject).csv);
    ASSERT_EQ(lines.size(), 2u);
    const std::string long_day = platform::locale::FormatDate(day, platform::locale::DateForm::kLongDate);
    EXPECT_EQ(lines[0], (std::vector<std::string>{c.field, c.field, c.field, c.field, long_day, "9:00 AM", "9:30 AM", "-5"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{c.field, "Meeting", c.field, "", long_day, "2:00 PM", "3:00 PM", "60"}));
    // Each case moves to the next day, so every build sees only that case's two items.
    day = platform::locale::AddDays(day, 1);
  }
}

}  // namespace
