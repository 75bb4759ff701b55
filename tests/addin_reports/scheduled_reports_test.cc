/*
 * Exercises Report::CreateScheduledReports, the pass that sends the daily and weekly reports due
 * since the last ones. It runs against a fake Outlook whose mail log records each mail as sent or
 * displayed, and whose fault list can make chosen calls fail. Each test stores registry values
 * (address, last-sent text, period record, pending marker) and calls Restart so Initialize reads
 * them. It then runs the pass, often twice, to show that a second pass adds nothing. Cases within
 * one test share one fixture, so they compare only the mails added after a saved count and reset
 * the period record first.
 */
#include <gtest/gtest.h>

#include "addin/core/progress_bar_form.h"
#include "tests/addin_reports/report_fixture.h"

namespace {

using platform::locale::FromParts;
using platform::outlook::MailLogEntry;

// Now is Monday 5 January 2009, 14:30.
class ScheduledReportsTest : public ReportTest {
 protected:
  ScheduledReportsTest() {
    // Three half-hour activities, one on each of the three days before today, give the recent days
    // something to report.
    for (int day = 2; day <= 4; ++day) Activity(FromParts(2009, 1, day, 9, 0, 0), 30, "Acme");
  }

  void Store(const std::string& name, const std::string& value) { hub_.utils.SetRegistryValue(name, value); }
  std::string Stored(const std::string& name) { return RegistryDataText(hub_.utils.GetRegistryValue(name)); }
  void Restart() { report_.Initialize(&hub_, hub_.app, &hub_.log); }
  // Stores the daily address and last-sent text, then reloads. The stored address alone is enough
  // for Initialize to treat the daily schedule as on.
  void Daily(const std::string& last_sent) {
    Store("Daily Report Email Address", "boss@example.org");
    Store("Daily Report Last Sent", last_sent);
    Restart();
  }
  // The day is stored as its number. With 2 the weeks in the subjects run Monday to Sunday.
  void Weekly(int day, const std::string& last_sent) {
    Store("Weekly Report Email Address", "boss@example.org");
    Store("Weekly Report Email Day", std::to_string(day));
    Store("Weekly Report Last Sent", last_sent);
    Restart();
  }
  // Subjects of the mails, by how they went.
  std::vector<std::string> Subjects(MailLogEntry::Kind kind) {
    // Scans the session's whole mail log, which nothing here clears between cases, and keeps the
    // subjects of one kind.
    std::vector<std::string> subjects;
    for (const auto& mail : hub_.app->MailLog()) {
      if (mail.kind == kind) subjects.push_back(mail.subject);
    }
    return subjects;
  }
  std::vector<std::string> Sent() { return Subjects(MailLogEntry::Kind::kSent); }
};

TEST_F(ScheduledReportsTest, DailyCatchUpSendsEachMissedDayOnceOldestFirst) {
  // Days from the last-sent day through yesterday go out. Last sent 1/2 gives the 2nd, 3rd and
  // 4th; last sent today gives none.
  const struct {
    const char* last_sent;
    std::vector<std::string> sent;
  } cases[] = {
      {"1/4/2009", {"Tallyvane Report Sunday, January 04, 2009"}},
      {"1/5/2009", {}},
      {"1/2/2009",
       {"Tallyvane Report Friday, January 02, 2009", "Tallyvane Report Saturday, January 03, 2009",
        "Tallyvane Report Sunday, January 04, 2009"}},
  };
  // Carried across cases because the log keeps earlier mails, so each case compares only the new
  // tail.
  size_t before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_sent);
    // The period record is cleared first so the last-sent text decides; a later test shows that a
    // record overrides the text.
    Store("Daily Report Period Sent", "");
    Daily(c.last_sent);
    report_.CreateScheduledReports();
    report_.CreateScheduledReports();  // nothing more is due
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.sent);
    before = sent.size();
    // However far behind the pass started, it ends by storing today as last sent and leaving no
    // pending marker.
    EXPECT_EQ(Stored("Daily Report Last Sent"), "1/5/2009");
    EXPECT_EQ(Stored("Daily Report Pending"), "");
  }
}

TEST_F(ScheduledReportsTest, WeeklyReportsCoverTheWeeksThatEnded) {
  // Only weeks that ended before today go out. With day 2 and last sent 12/21, the weeks starting
  // 12/22 and 12/29 go out, and the later one ends yesterday.
  const struct {
    const char* name;
    int day;
    const char* last_sent;
    std::vector<std::string> sent;
  } cases[] = {
      {"a week after", 2, "12/29/2008", {"Tallyvane Report Monday, December 29, 2008 - Sunday, January 04, 2009"}},
      {"nothing ended", 1, "1/4/2009", {}},
      {"two weeks behind, oldest first", 2, "12/21/2008",
       {"Tallyvane Report Monday, December 22, 2008 - Sunday, December 28, 2008",
        "Tallyvane Report Monday, December 29, 2008 - Sunday, January 04, 2009"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Sent().size();
    Store("Weekly Report Period Sent", "");
    Weekly(c.day, c.last_sent);
    report_.CreateScheduledReports();
    report_.CreateScheduledReports();
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.sent);
  }
}

TEST_F(ScheduledReportsTest, AReportThatCannotBeSentIsShownOnceAndCountsAsHandled) {
  const struct {
    const char* name;
    bool guard;
    const char* kind;
    const char* member;
    long number;
  } cases[] = {
      {"guard", true, nullptr, nullptr, 0},
      {"287 at Recipients.Add", false, "Recipients", "Add", 287},
      {"failure at Send", false, "MailItem", "Send", 440},
      {"failure at Attachments.Add", false, "Attachments", "Add", 440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case either sets the hub's mSecurityPopups flag or makes one Outlook call fail. In
    // every case the report is displayed instead of sent, and only once across two passes.
    hub_.mSecurityPopups = c.guard;
    hub_.app->Faults().Clear();
    if (c.kind) hub_.app->Faults().Inject(c.kind, c.member, platform::outlook::Fault::Always(c.number, "refused"));
    const size_t shown = Subjects(MailLogEntry::Kind::kDisplayed).size();
    Store("Daily Report Period Sent", "");
    Daily("1/4/2009");
    report_.CreateScheduledReports();
    report_.CreateScheduledReports();
    // The displayed report counts as handled for its period, so the second pass adds no second
    // display.
    EXPECT_EQ(Subjects(MailLogEntry::Kind::kDisplayed).size(), shown + 1);
    EXPECT_TRUE(Sent().empty());
  }
}

// Recorded is only what reached the user: sent, shown or kept in Drafts.
// A mail that went nowhere leaves its period due for the next session,
// not for the next event of this one.
TEST_F(ScheduledReportsTest, AMailNeitherSentNorShownIsKeptInDraftsOrStaysDue) {
  using platform::outlook::Fault;
  // Counts the items in default folder 16, read before and after each case.
  const auto drafts = [&] { return hub_.app->GetNamespace("MAPI")->GetDefaultFolder(16)->Items()->Count(); };
  const struct {
    const char* name;
    bool save_fails;
    int drafts;
    const char* period_sent;
  } cases[] = {
      {"kept in Drafts", false, 1, "2009-01-04"},
      {"nowhere", true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub_.app->Faults().Clear();
    hub_.app->Faults().Inject("MailItem", "Send", Fault::Always(440, "cannot send"));
    hub_.app->Faults().Inject("MailItem", "Display", Fault::Always(440, "cannot show"));
    // With Send and Display both failing, Save decides the outcome. A saved item records the
    // period; a failed save leaves the record empty and the period still due.
    if (c.save_fails) hub_.app->Faults().Inject("MailItem", "Save", Fault::Always(440, "cannot save"));
    const int before = drafts();
    Store("Daily Report Period Sent", "");
    Daily("1/4/2009");
    report_.CreateScheduledReports();
    report_.CreateScheduledReports();
    EXPECT_EQ(drafts() - before, c.drafts);
    EXPECT_EQ(Stored("Daily Report Period Sent"), c.period_sent);
    // Nothing was sent or displayed, so the log stays empty.
    EXPECT_TRUE(hub_.app->MailLog().empty());
  }
  hub_.app->Faults().Clear();
  // The faults are cleared, yet this pass in the same session still sends nothing; only after
  // Restart does the due period go out.
  report_.CreateScheduledReports();
  EXPECT_TRUE(Sent().empty()) << "not again in the same session";
  Restart();
  report_.CreateScheduledReports();
  report_.CreateScheduledReports();
  EXPECT_EQ(Sent(), std::vector<std::string>{"Tallyvane Report Sunday, January 04, 2009"});
}

TEST_F(ScheduledReportsTest, ACrashBetweenSendingAndRecordingSendsNothingTwice) {
  Daily("1/4/2009");
  report_.CreateScheduledReports();
  ASSERT_EQ(Sent().size(), 1u);
  // As the registry stood right after Send returned.
  Store("Daily Report Last Sent", "1/4/2009");
  Store("Daily Report Pending", "2009-01-04");
  hub_.utils.DeleteRegistryValue("Daily Report Period Sent");
  Restart();
  // The pending period's mail was already sent, so the pass sends nothing and writes the pending
  // period as the record.
  report_.CreateScheduledReports();
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Stored("Daily Report Period Sent"), "2009-01-04");

  // A pending period that never reached Sent Items goes out now, and the
  // days after it that the record, set back here, says are due.
  Store("Daily Report Last Sent", "1/3/2009");
  Store("Daily Report Pending", "2009-01-03");
  Store("Daily Report Period Sent", "2009-01-02");
  Restart();
  report_.CreateScheduledReports();
  // The slice skips the earlier send, so the 4th going out a second time is expected here.
  const std::vector<std::string> sent = Sent();
  EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()),
            (std::vector<std::string>{"Tallyvane Report Saturday, January 03, 2009",
                                      "Tallyvane Report Sunday, January 04, 2009"}));
}

TEST_F(ScheduledReportsTest, AnUnreadableLastSentDayDefersToThePeriodRecord) {
  // This text does not parse as a US date. With the record at yesterday and a garbled pending
  // marker, nothing is due, and the bad text starts no catch-up.
  Daily("4.1.2009");
  Store("Daily Report Period Sent", "2009-01-04");
  Store("Daily Report Pending", "garbled");
  Restart();
  report_.CreateScheduledReports();
  EXPECT_TRUE(Sent().empty());
}

// The last-sent text may read as another day under a changed date format;
// once a period record exists it alone says what is due. A text behind the
// record (a pass whose last-sent day the registry refused, or that ended
// before storing it) is stored anew as that pass would have stored it.
TEST_F(ScheduledReportsTest, ThePeriodRecordDecidesOverTheLastSentText) {
  // Due days start the day after the record. A daily record of the 2nd sends the 3rd and 4th
  // whatever the text says, and a weekly record of the week starting 12/22 sends the next week.
  // With no record, the text's own day is sent first.
  const struct {
    const char* name;
    const char* schedule;
    const char* last_sent;
    const char* record;
    std::vector<std::string> sent;
  } cases[] = {
      {"daily, text a month ahead", "Daily", "2/4/2009", "2009-01-02",
       {"Tallyvane Report Saturday, January 03, 2009", "Tallyvane Report Sunday, January 04, 2009"}},
      {"daily, text behind", "Daily", "1/1/2009", "2009-01-04", {}},
      {"daily, no record: the text", "Daily", "1/4/2009", "", {"Tallyvane Report Sunday, January 04, 2009"}},
      {"weekly, text says just sent", "Weekly", "1/5/2009", "2008-12-22",
       {"Tallyvane Report Monday, December 29, 2008 - Sunday, January 04, 2009"}},
      {"weekly, text behind", "Weekly", "12/1/2008", "2008-12-29", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Sent().size();
    Store(std::string(c.schedule) + " Report Period Sent", c.record);
    if (std::string(c.schedule) == "Daily") Daily(c.last_sent);
    else Weekly(2, c.last_sent);
    report_.CreateScheduledReports();
    report_.CreateScheduledReports();
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.sent);
    // Every case rewrites the last-sent text to today, even one that sends nothing.
    EXPECT_EQ(Stored(std::string(c.schedule) + " Report Last Sent"), "1/5/2009");
    // The addresses are removed so the next case's other schedule is off; the schedule it needs is
    // stored again by Daily or Weekly.
    hub_.utils.DeleteRegistryValue("Daily Report Email Address");
    hub_.utils.DeleteRegistryValue("Weekly Report Email Address");
  }
}

// Switched on anew, a schedule starts from yesterday, whatever it sent
// while it was on before; a period sent lately is still never sent again.
TEST_F(ScheduledReportsTest, ASwitchedOnScheduleStartsFromYesterdayAndSendsNoPeriodTwice) {
  // Long-past records alone would mean weeks of catch-up, yet only yesterday and last week go out,
  // because switching on moves the start to yesterday.
  const struct {
    const char* name;
    const char* daily_sent;
    const char* weekly_sent;
    std::vector<std::string> sent;
  } cases[] = {
      {"records long past", "2008-11-30", "2008-11-24",
       {"Tallyvane Report Sunday, January 04, 2009",
        "Tallyvane Report Monday, December 29, 2008 - Sunday, January 04, 2009"}},
      {"yesterday and last week already sent", "2009-01-04", "2008-12-29", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Sent().size();
    // Both schedules are switched off first, so the switch-on below is a fresh one that resets
    // last sent.
    report_.DailyReportSettings(false, "");
    report_.WeeklyReportSettings(false, "", 1);
    // The records are stored between off and on, and the switch-on keeps them, so a record at
    // yesterday or last week blocks a repeat send.
    Store("Daily Report Period Sent", c.daily_sent);
    Store("Weekly Report Period Sent", c.weekly_sent);
    report_.DailyReportSettings(true, "boss@example.org");
    report_.WeeklyReportSettings(true, "boss@example.org", 2);
    report_.CreateScheduledReports();
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.sent);
  }
}

TEST_F(ScheduledReportsTest, EventsInsideAReportSendNothingTwice) {
  Daily("1/3/2009");
  int nested = 0;
  // At the progress form's first pump, a nested pass runs while the outer one is mid-report. Only
  // two mails, for the 3rd and 4th, may result.
  platform::ui::AtPump("ProgressBarForm", 1, [&](platform::ui::Form&) {
    ++nested;
    report_.CreateScheduledReports();  // a selection change meanwhile
  });
  report_.CreateScheduledReports();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(ScheduledReportsTest, ACancelledReportStaysDueAndEndsThePass) {
  Daily("1/3/2009");
  Weekly(2, "12/29/2008");
  // Escape at the first pump cancels the first report. The pass then stops without sending
  // anything, the weekly report included, and last sent keeps its old text.
  platform::ui::AtPump("ProgressBarForm", 1, [](platform::ui::Form& form) { form.UserPressEscape(); });
  report_.CreateScheduledReports();
  EXPECT_TRUE(hub_.app->MailLog().empty());
  EXPECT_EQ(Stored("Daily Report Last Sent"), "1/3/2009");
  platform::ui::ClearPumpActions();
  // With the pump action removed, a new pass sends all three: two daily reports and one weekly.
  report_.CreateScheduledReports();
  EXPECT_EQ(Sent().size(), 3u);
}

// An import the user cancelled, that found another import under way, or
// that failed, leaves the reports due for the next pass, which sends them
// once its import is complete.
TEST_F(ScheduledReportsTest, AnImportNotDoneLeavesTheReportsToTheNextPass) {
  // For each shortfall kind, sync_fails makes the pass's import fall short, so it sends nothing.
  // Once that is cleared, the next pass sends the one due day and clears the pending marker.
  for (ImportShortfall shortfall : {ImportShortfall::kCancelled, ImportShortfall::kBusy, ImportShortfall::kFailed}) {
    SCOPED_TRACE(static_cast<int>(shortfall));
    Store("Daily Report Period Sent", "");
    Daily("1/4/2009");
    const size_t before = Sent().size();
    hub_.sync_fails = true;
    hub_.shortfall = shortfall;
    report_.CreateScheduledReports();
    EXPECT_EQ(Sent().size(), before);
    hub_.sync_fails = false;
    report_.CreateScheduledReports();
    EXPECT_EQ(Sent().size(), before + 1);
    EXPECT_EQ(Stored("Daily Report Pending"), "");
  }
}

TEST_F(ScheduledReportsTest, AReportUnderWayWhenTheHubEndsStopsAndStaysDue) {
  Daily("1/3/2009");
  // Setting terminated during the first report's progress pump stops it before anything reaches
  // the mail log. The last-sent day is kept, so those days stay due.
  platform::ui::AtPump("ProgressBarForm", 1, [&](platform::ui::Form&) { hub_.terminated = true; });
  report_.CreateScheduledReports();
  EXPECT_TRUE(hub_.app->MailLog().empty());
  EXPECT_EQ(Stored("Daily Report Last Sent"), "1/3/2009");
}

}  // namespace
