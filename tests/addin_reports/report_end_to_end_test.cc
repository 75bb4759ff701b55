// Reports in the host: the add-in loaded from its registration in a
// temporary system root, a tracked day (11 March 2024) in its data folder
// and a stopped clock at 18:00; sessions played by outlook-host, the user
// working through the menu and the "Create Reports" dialog.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/addin_reports/csv_reader.h"
#include "tests/addin_reports/report_end_to_end_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(ReportEndToEndTest, OnDemandReportThenTheDailyReportSentOnce) {
  const std::string saved = root_ + "/saved";
  const std::string output = Play(std::string("start\n") +
                                  "explorer folder Tallyvane\n"
                                  "click \"Create &Reports...\"\n"
                                  "dialog pick SingleReportTypeCombo Project\n"
                                  "dialog click Command1\n"
                                  "outbox\n"
                                  "outbox save '" + saved + "'\n"
                                  "quit\n");
  EXPECT_EQ(Count(output, "displayed \"Tallyvane Report (By Project) Monday, March 11, 2024\""), 1) << output;
  EXPECT_EQ(Count(output, "sent \""), 0) << output;
  EXPECT_NE(output.find("attachment: Tallyvane Monday, March 11, 2024.csv"), std::string::npos) << output;
  const std::vector<std::vector<std::string>> expected = {
      {"Project", "Application", "Description", "People", "Day", "Start time", "End time", "Duration (minutes)"},
      {"No Project", "Microsoft Excel", "\"Costs.xls\"", "", "Monday, March 11, 2024", "10:00 AM", "10:20 AM", "20"},
      {"No Project", "Microsoft Word", "\"Plan, \"final\".doc\"", "", "Monday, March 11, 2024", "9:00 AM",
       "9:30 AM", "30"},
  };
  EXPECT_EQ(ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv")), expected);
  const std::string page = Read(saved + "/Tallyvane Report (By Project) Monday, March 11, 2024.html");
  EXPECT_NE(page.find("No Project - 0 hours 50 minutes"), std::string::npos) << page;
  EXPECT_EQ(Files(platform::win::DataFolder(), ".csv"), std::vector<std::string>{}) << "the attachment is a copy";
  EXPECT_EQ(Files(platform::win::DataFolder(), ".tmp"), std::vector<std::string>{});

  // The daily report switched on: yesterday's report is due at once, and a
  // day later today's. Two selection changes and a restart send each once.
  Play(std::string(kTwoMails) + "start\n" + kDailySchedule + "clock advance 1d\n" + kTwoSelections + "quit\n");
  const std::string sent = Play("dump 'Sent Items'\n");
  EXPECT_EQ(Count(sent, "Tallyvane Report (By Application) Sunday, March 10, 2024"), 1) << sent;
  EXPECT_EQ(Count(sent, "Tallyvane Report (By Application) Monday, March 11, 2024"), 1) << sent;
  EXPECT_EQ(SentReports(), 2) << sent;
  SetDay(1);
  Play(std::string("start\n") + kTwoSelections + "quit\n");
  EXPECT_EQ(SentReports(), 2);
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 2u);
}

// The host ends right after the first scheduled mail's Send returned,
// before the add-in could record it; the next session must not send it
// again, but does send the periods still due. A next session that cannot
// look in Sent Items for it sends nothing (the crashed mail might go out
// twice), and the one after does.
struct NextSession {
  const char* name;
  const char* first_lines;
  int sessions_to_send;
};
std::ostream& operator<<(std::ostream& out, const NextSession& n) { return out << n.name; }

class CrashAfterSendTest : public ReportEndToEndTest, public testing::WithParamInterface<NextSession> {};

TEST_P(CrashAfterSendTest, ACrashRightAfterSendingSendsNothingTwice) {
  Play(std::string(kTwoMails) + "start\n" + kDailySchedule + "quit\n");
  SetDay(2);  // Sunday (yesterday when switched on), Monday and Tuesday are due
  int code = 0;
  const std::string crashed = Play("fail MailItem Send exit\nstart\n" + std::string(kTwoSelections) + "quit\n", &code);
  ASSERT_EQ(code, kExitedByRule) << crashed;
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u);

  const std::string next = Play(std::string(GetParam().first_lines) + "start\n" + kTwoSelections + "quit\n", &code);
  EXPECT_EQ(code, 0) << next;
  if (GetParam().sessions_to_send > 1) {
    EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u);
    Play(std::string("start\n") + kTwoSelections + "quit\n");
  }
  const std::string sent = Play("dump 'Sent Items'\n");
  for (const char* day : {"Sunday, March 10", "Monday, March 11", "Tuesday, March 12"}) {
    EXPECT_EQ(Count(sent, std::string("Tallyvane Report (By Application) ") + day + ", 2024"), 1) << sent;
  }
  EXPECT_EQ(SentReports(), 3) << sent;
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(NextSessions, CrashAfterSendTest,
                         testing::Values(NextSession{"Clean", "", 1},
                                         NextSession{"SentItemsUnreadOnce", "fail Items Count times=1\n", 2}),
                         [](const testing::TestParamInfo<NextSession>& info) { return info.param.name; });

// On Tuesday the only report due of a schedule goes out, and the host ends
// right after its Send returned. The next session finds the mail in Sent
// Items and stores what the pass would have stored after it: the period
// and the last-sent day. Nothing is sent again.
struct OnlyReportDue {
  const char* schedule;
  std::vector<std::pair<const char*, const char*>> settings;
  const char* period;
  const char* last_sent_before;
};
std::ostream& operator<<(std::ostream& out, const OnlyReportDue& o) { return out << o.schedule; }

class CrashAfterTheOnlySendTest : public ReportEndToEndTest, public testing::WithParamInterface<OnlyReportDue> {};

TEST_P(CrashAfterTheOnlySendTest, TheNextSessionStoresTheLastSentDayAsThePassWould) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  SetDay(1);
  for (const auto& [name, value] : GetParam().settings) SetProductText(HKEY_CURRENT_USER, name, value);
  const std::string schedule = GetParam().schedule;
  int code = 0;
  const std::string crashed = Play("fail MailItem Send exit\nstart\n" + std::string(kTwoSelections) + "quit\n", &code);
  ASSERT_EQ(code, kExitedByRule) << crashed;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Last Sent").c_str()), GetParam().last_sent_before);

  const std::string next = Play(std::string("start\n") + kTwoSelections + "quit\n", &code);
  EXPECT_EQ(code, 0) << next;
  EXPECT_EQ(Count(next, "sent \""), 0) << next;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Period Sent").c_str()), GetParam().period);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Last Sent").c_str()), "3/12/2024");
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Pending").c_str()), "(missing)");
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "\nTallyvane Report "), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, CrashAfterTheOnlySendTest,
    testing::Values(OnlyReportDue{"Daily",
                                  {{"Daily Report Email Address", "boss@example.com"},
                                   {"Daily Report Last Sent", "3/11/2024"}},
                                  "2024-03-11", "3/11/2024"},
                    // Monday's report of last week, due since Monday.
                    OnlyReportDue{"Weekly",
                                  {{"Weekly Report Email Address", "boss@example.com"},
                                   {"Weekly Report Email Day", "2"},
                                   {"Weekly Report Last Sent", "3/4/2024"}},
                                  "2024-03-04", "3/4/2024"}),
    [](const testing::TestParamInfo<OnlyReportDue>& info) { return info.param.schedule; });

// The mark of its period, by which a next session finds a mail sent before
// a crash, cannot be written: the report is not sent without it, and goes
// out once in the next session, not a second time after the crash. Monday
// is imported on Monday, so that Tuesday's import adds no item whose
// properties the failed call would hit instead.
TEST_F(ReportEndToEndTest, AReportWithoutItsPeriodMarkIsNotSentSoACrashSendsNothingTwice) {
  Play(std::string(kTwoMails) + "start\nexplorer folder Tallyvane\nquit\n");
  MondaysReportDue();
  int code = 0;
  const std::string first =
      Play("fail UserProperties Add times=1\nfail MailItem Send exit\nstart\n" + std::string(kTwoSelections) + "quit\n",
           &code);
  EXPECT_EQ(code, 0) << first;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), "report not made: its subject, body or period could not be set"), 1);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "");
  Play(std::string("start\n") + kTwoSelections + "quit\n");
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "Tallyvane Report Monday, March 11, 2024"), 1);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
}

// Date-typed user properties in reports: an activity's "Start" groups it
// under that day, a meeting's "Project" shows as the date's text. Nothing
// of this, nor the first showing of the dialog, writes an error line.
// An appointment dropped in the work log whose delete fails once its
// activity copy is made stays beside the copy: the report counts the
// meeting's half hour once, with the day's 50 minutes.
TEST_F(ReportEndToEndTest, AnAppointmentLeftBesideItsCopyIsCountedOnce) {
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "the delete fails" : "control");
    const std::string saved = root_ + (failing ? "/failing" : "/control");
    const std::string output = Play(std::string("start\nexplorer folder Tallyvane\n") +
                                    (failing ? "fail AppointmentItem Delete times=1\n" : "") +
                                    "appointment add subject=Planning start=\"2024-03-11 14:00\" "
                                    "end=\"2024-03-11 14:30\" folder=Tallyvane\n"
                                    "fail clear\n"
                                    "click \"Create &Reports...\" window=explorer:1\n"
                                    "dialog pick SingleReportTypeCombo Project\n"
                                    "dialog click Command1\n"
                                    "outbox save '" + saved + "'\n"
                                    "dump Tallyvane\n"
                                    "quit\n");
    EXPECT_EQ(Count(output, "\nPlanning "), failing ? 2 : 1) << output;
    const std::string page = Read(saved + "/Tallyvane Report (By Project) Monday, March 11, 2024.html");
    EXPECT_NE(page.find("No Project - 1 hour 20 minutes"), std::string::npos) << page;
    EXPECT_EQ(Count(page, "Planning"), 1) << page;
    EXPECT_EQ(Count(Read(saved + "/Tallyvane Monday, March 11, 2024.csv"), "\"2:00 PM\""), 1);
    if (!failing) Play("item delete Planning folder=Tallyvane\n");
  }
}

// An activity's "Duration" as the user typed it or a stored file holds
// it: a whole number is its minutes on its detail line; any other text is
// read, shows 00 minutes there and stands in the CSV file as stored; the
// report is made each time, with the day's minutes.
TEST_F(ReportEndToEndTest, AnActivitysDurationThatIsNoNumberShowsNoMinutes) {
  const struct {
    const char* duration;
    const char* detail;  // the minutes' cell of its detail line
    const char* csv;     // the line's last field as a CSV reader reads it
  } cases[] = {
      {"15", "SIZE=2>15&nbsp;", "15"},
      {"abc", "SIZE=2>00&nbsp;", "abc"},
      {"12\\\"", "SIZE=2>00&nbsp;", "12\""},
      {"99999999999", "SIZE=2>00&nbsp;", "99999999999"},
      {"", "SIZE=2>30&nbsp;", "30"},
  };
  Play("start\nexplorer folder Tallyvane\n"
       "appointment add subject=Typed start=\"2024-03-11 14:00\" end=\"2024-03-11 14:30\" "
       "class=IPM.Appointment.TLActivity1 folder=Tallyvane\nquit\n");
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv);
    const std::string saved = root_ + "/saved" + std::to_string(made++);
    const std::string output = Play(std::string("start\nexplorer folder Tallyvane\n") +
                                    "item set Typed Duration \"" + c.duration + "\" type=text folder=Tallyvane\n"
                                    "click \"Create &Reports...\" window=explorer:1\n"
                                    "dialog pick SingleReportTypeCombo Project\n"
                                    "dialog click Command1\n"
                                    "outbox save '" + saved + "'\nquit\n");
    EXPECT_EQ(Count(output, "could not be made"), 0) << output;
    const std::string page = Read(saved + "/Tallyvane Report (By Project) Monday, March 11, 2024.html");
    EXPECT_NE(page.find("1 hour 20 minutes"), std::string::npos) << page;
    EXPECT_NE(page.find(std::string(c.detail) + "</FONT></TD><TD><FONT FACE='Arial,Helvetica,sans-serif' SIZE=2>Typed"),
              std::string::npos) << page;
    const auto lines = ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv"));
    ASSERT_EQ(lines.size(), 4u);
    bool found = false;
    for (const auto& line : lines) found |= line.at(5) == "2:00 PM" && line.back() == c.csv;
    EXPECT_TRUE(found);
  }
}

TEST_F(ReportEndToEndTest, DateTypedPropertiesShowAsDates) {
  const std::string saved = root_ + "/saved";
  const std::string output = Play(
      "appointment add subject=Review start=\"2024-03-11 15:00\" end=\"2024-03-11 16:00\"\n"
      "item set Review Project \"2024-03-10 17:00\" type=date folder=Calendar\n"
      "start\nexplorer folder Tallyvane\n"
      "appointment add subject=A start=\"2024-03-11 14:00\" end=\"2024-03-11 14:30\" folder=Tallyvane\n"
      "item set A Start \"2024-03-10 17:00\" type=date folder=Tallyvane\n"
      "click \"Create &Reports...\" window=explorer:1\ndialog pick SingleReportTypeCombo \"Date and Time\"\ndialog click Command1\n"
      "click \"Create &Reports...\" window=explorer:1\ndialog pick SingleReportTypeCombo Project\ndialog click Command1\n"
      "outbox save 1 '" + saved + "/date'\noutbox save 2 '" + saved + "/project'\nquit\n");
  const std::string by_date = Read(saved + "/date/Tallyvane Report (By Date) Monday, March 11, 2024.html");
  EXPECT_NE(by_date.find("Sunday, March 10, 2024 - 0 hours 30 minutes"), std::string::npos) << output << by_date;
  const std::string by_project = Read(saved + "/project/Tallyvane Report (By Project) Monday, March 11, 2024.html");
  EXPECT_NE(by_project.find("3/10/2024 5:00:00 PM - 1 hour 00 minutes"), std::string::npos) << by_project;
  EXPECT_EQ(Count(Read(saved + "/project/Tallyvane Monday, March 11, 2024.csv"), "\"3/10/2024 5:00:00 PM\""), 1);
  const std::string log = Read(Data("WorkLogTrace1.out"));
  EXPECT_EQ(Count(log, "Type mismatch"), 0) << log;
}

// Daily reports sent under the US short date, the last on 4 March; then
// the user switched to day-first dates, so the stored "3/4/2024" reads as
// 3 April. The period record still knows 3 March went out last.
TEST_F(ReportEndToEndTest, AChangedDateFormatNeitherStopsNorRepeatsTheDailyReports) {
  DailyReportsTo("3/4/2024");
  SetProductText(HKEY_CURRENT_USER, "Daily Report Period Sent", "2024-03-03");
  SetRegistryText(HKEY_CURRENT_USER, "Control Panel\\International", "sShortDate", "dd/MM/yyyy");
  SetDay(-6);  // Tuesday 5 March
  std::string script = std::string(kTwoMails) + "start\n" + kTwoSelections;
  for (int day = 6; day <= 8; ++day) script += "clock advance 1d\nexplorer select One\nexplorer select Two\n";
  Play(script + "quit\n");
  SetDay(-3);  // a second session on Friday 8 March
  Play(std::string("start\n") + kTwoSelections + "quit\n");

  const std::string sent = Play("dump 'Sent Items'\n");
  for (const char* day : {"Monday, March 04", "Tuesday, March 05", "Wednesday, March 06", "Thursday, March 07"}) {
    EXPECT_EQ(Count(sent, std::string("Tallyvane Report ") + day + ", 2024"), 1) << sent;
  }
  EXPECT_EQ(Count(sent, "\nTallyvane Report "), 4) << sent;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-07");
}

// A report mail that can be neither sent nor shown is kept in Drafts and
// counts as delivered; one that cannot be saved either stays due, is not
// tried again in that session and goes out once in the next.
TEST_F(ReportEndToEndTest, AReportThatReachesNoOneStaysDue) {
  DailyReportsTo("3/10/2024");
  const std::string failing = "fail MailItem Send\nfail MailItem Display\n";
  Play(std::string(kTwoMails) + failing + "fail MailItem Save\nstart\nexplorer folder Inbox\nexplorer select One\n" +
       "fail clear\nexplorer select Two\nquit\n");
  EXPECT_EQ(Count(Play("dump 'Sent Items'\ndump Drafts\n"), "\nTallyvane Report "), 0);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "(missing)");

  Play(std::string("start\n") + kTwoSelections + "quit\n");
  Play(std::string("start\n") + kTwoSelections + "quit\n");
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "Tallyvane Report Sunday, March 10, 2024"), 1);

  SetDay(1);  // Monday's report is due
  Play(failing + "start\n" + kTwoSelections + "quit\n");
  const std::string drafts = Play("dump Drafts\n");
  EXPECT_EQ(Count(drafts, "Tallyvane Report Monday, March 11, 2024"), 1) << drafts;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
  Play(std::string("start\n") + kTwoSelections + "quit\n");
  EXPECT_EQ(Count(Play("dump 'Sent Items'\ndump Drafts\n"), "\nTallyvane Report "), 2);
}

// Under the e-mail security guard the support address cannot be put on the
// problem report; its body then names it, the first time too.
TEST_F(ReportEndToEndTest, AProblemReportRefusedItsRecipientSaysWhereItGoes) {
  const std::string output = Play("start\nguard refuse\n"
                                  "click \"&Report a Problem\"\n"
                                  "dialog set ExpectedText \"A report\"\n"
                                  "dialog click OK\n"
                                  "outbox\n"
                                  "quit\n");
  EXPECT_EQ(Count(output, "displayed \"Tallyvane Problem Report: "), 1) << output;
  const size_t body = output.find("body: Please send this problem report to: ");
  ASSERT_NE(body, std::string::npos) << output;
  EXPECT_LT(output.find('@', body), output.find("\\r\\n\\r\\nDay: ", body)) << output;
}

// A scheduled report that could not read all of its data, or whose mail
// would go without its text, is neither sent nor recorded: the period
// stays due and goes out whole in the next session.
TEST_F(ReportEndToEndTest, AReportShortOfItsDataOrTextIsNotSentAndGoesOutNextSession) {
  const struct {
    const char* name;
    const char* fault;
  } cases[] = {
      {"no fault", ""},
      // Only reports sort items: the first sort is of the day's
      // activities, the second of its meetings.
      {"the day's activities unread", "fail Items Sort times=1\n"},
      {"the day's meetings unread", "fail Items Sort from=2 times=1\n"},
      {"the mail's text refused", "fail MailItem HTMLBody\n"},
  };
  Play(std::string(kTwoMails) + "start\nquit\n");
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MondaysReportDue();
    const bool faulty = *c.fault != '\0';
    const std::string saved = root_ + "/saved" + std::to_string(sent);
    const std::string save = "outbox save '" + saved + "'\n";
    const std::string first =
        Play(c.fault + std::string("start\n") + kTwoSelections + "outbox\n" + (faulty ? "" : save) + "quit\n");
    EXPECT_EQ(Count(first, "sent \"Tallyvane Report"), faulty ? 0 : 1) << first;
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), faulty ? "" : "2024-03-11");
    EXPECT_EQ(Files(platform::win::DataFolder(), ".csv"), std::vector<std::string>{});
    EXPECT_EQ(Files(platform::win::DataFolder(), ".tmp"), std::vector<std::string>{});

    const std::string next = Play(std::string("start\n") + kTwoSelections + "outbox\n" + (faulty ? save : "") + "quit\n");
    EXPECT_EQ(Count(next, "sent \"Tallyvane Report"), faulty ? 1 : 0) << next;
    EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "Tallyvane Report Monday, March 11, 2024"), ++sent);
    EXPECT_EQ(ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv")).size(), 3u);
    const std::string page = Read(saved + "/Tallyvane Report Monday, March 11, 2024.html");
    EXPECT_NE(page.find("0 hours 50 minutes"), std::string::npos) << page;
  }
}

// A schedule switched off and on again: the period it sent that day is not
// sent again; switched on days later it starts from yesterday, without
// the days it was off.
TEST_F(ReportEndToEndTest, ASwitchedOffAndOnScheduleSendsEachPeriodOnce) {
  SetDay(1);
  Play(std::string(kTwoMails) + "start\n" + kDailySchedule + kTwoSelections + kNoDailySchedule + kDailySchedule +
       kTwoSelections + kNoDailySchedule + "quit\n");
  std::string sent = Play("dump 'Sent Items'\n");
  EXPECT_EQ(Count(sent, "Tallyvane Report (By Application) Monday, March 11, 2024"), 1) << sent;

  SetDay(3);  // Thursday
  Play(std::string("start\n") + kDailySchedule + kTwoSelections + "quit\n");
  sent = Play("dump 'Sent Items'\n");
  EXPECT_EQ(Count(sent, "Tallyvane Report (By Application) Wednesday, March 13, 2024"), 1) << sent;
  EXPECT_EQ(SentReports(), 2) << sent;
}

// The scheduled pass reports as the stored settings say, also when they
// were stored by the same OK that switched the schedule on.
TEST_F(ReportEndToEndTest, TheScheduledPassUsesTheStoredReportSettings) {
  OnTuesday();
  const std::string dialog = Play(std::string(kTwoMails) + "start\n" +
                                  "click \"Create &Reports...\"\n"
                                  "dialog pick SingleReportTypeCombo Project\n"
                                  "dialog pick ReportTypeCombo Project\n"
                                  "dialog tick DailyCheck on\n"
                                  "dialog type DailyEmail boss@example.com\n"
                                  "dialog click Command1\n" +
                                  kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(dialog, "sent \"Tallyvane Report (By Project) Monday, March 11, 2024\""), 1) << dialog;

  // An activity after the work day and an all-day event, for the flags.
  Play("start\nexplorer folder Tallyvane\n"
       "appointment add subject=Evening start=\"2024-03-11 19:00\" end=\"2024-03-11 19:30\" folder=Tallyvane\n"
       "appointment add subject=Offsite start=\"2024-03-11 00:00\" end=\"2024-03-12 00:00\" allday=true "
       "folder=Calendar\nquit\n");
  const struct {
    const char* name;
    const char* value;
    const char* setting;
    std::vector<std::string> shown;
  } cases[] = {
      {"as stored", "Scheduled Report Type", "1",
       {"sent \"Tallyvane Report (By Project) Monday", "html: ", "1 hour 20 minutes", "9 hours 00 minutes"}},
      {"by date", "Scheduled Report Type", "4", {"sent \"Tallyvane Report (By Date) Monday"}},
      {"plain text", "Report In HTML", "false", {"body: ", "Total time at PC: 1 hour 20 minutes"}},
      {"work days only", "Report Workday Only", "true", {"0 hours 50 minutes"}},
      {"no all-day meetings", "Include all day meetings", "false", {"1 hour 20 minutes", "0 hours 00 minutes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MondaysReportDue();
    SetProductText(HKEY_CURRENT_USER, "Scheduled Report Type", "1");
    SetProductText(HKEY_CURRENT_USER, "Report In HTML", "true");
    SetProductText(HKEY_CURRENT_USER, "Report Workday Only", "false");
    SetProductText(HKEY_CURRENT_USER, "Include all day meetings", "true");
    SetProductText(HKEY_CURRENT_USER, c.value, c.setting);
    const std::string output = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Count(output, "sent \""), 1) << output;
    for (const std::string& shown : c.shown) EXPECT_NE(output.find(shown), std::string::npos) << shown << output;
  }
}

// A send whose move to Sent Items is refused has sent nothing: no mail file
// is written and the add-in shows the report for the user to send, so the
// report reaches its reader once. The control sends it.
TEST_F(ReportEndToEndTest, ASendWhoseStoreIsRefusedSendsNothing) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the store refused" : "no fault");
    fs::remove_all(SentFiles());
    for (const char* name : {"Daily Report Email Address", "Daily Report Last Sent", "Daily Report Period Sent"}) {
      SetProductText(HKEY_CURRENT_USER, name, "");
    }
    // The report mail is not saved before it is sent: the first mail store
    // is the send's move to Sent Items.
    const std::string output = Play(std::string(refused ? "fail MailItem Save times=1\n" : "") + "start\n" +
                                    kDailySchedule + kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Count(output, "sent \"Tallyvane Report"), refused ? 0 : 1) << output;
    EXPECT_EQ(Count(output, "displayed \"Tallyvane Report"), refused ? 1 : 0) << output;
    EXPECT_EQ(Files(SentFiles(), ".eml").size(), refused ? 0u : 1u);
  }
  EXPECT_EQ(SentReports(), 1);
}

// Under the e-mail security guard a scheduled report is shown for the user
// to send: it names its address, whether the guard refused this time or
// was known from an earlier session.
TEST_F(ReportEndToEndTest, AScheduledReportShownUnderTheGuardSaysWhereItGoes) {
  const struct {
    const char* name;
    bool guard;
    const char* html;
    const char* line;  // the address line as the mail shows it
  } cases[] = {
      {"no guard", false, "true", ""},
      {"refused now, HTML", true, "true", "<p>Please send this report to: boss@example.com</p>"},
      {"known guard, plain text", true, "false", "body: Please send this report to: boss@example.com\\r\\n\\r\\n"},
  };
  Play(std::string(kTwoMails) + "start\nquit\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MondaysReportDue();
    SetProductText(HKEY_CURRENT_USER, "Report In HTML", c.html);
    const std::string output =
        Play(std::string("start\n") + (c.guard ? "guard refuse\n" : "") + kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Count(output, "sent \"Tallyvane Report"), c.guard ? 0 : 1) << output;
    EXPECT_EQ(Count(output, "displayed \"Tallyvane Report"), c.guard ? 1 : 0) << output;
    EXPECT_EQ(Count(output, "Please send this report to: "), c.guard ? 1 : 0) << output;
    if (c.guard) {
      EXPECT_NE(output.find(c.line), std::string::npos) << output;
    }
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
  }
}


// A failure rule played before a session's first line, "" for none.
struct ReportFault {
  const char* name;
  const char* fault;
};

std::string FaultName(const ::testing::TestParamInfo<ReportFault>& info) { return info.param.name; }

// A report to be shown whose note of where it goes cannot be written is not
// shown without it: the period stays due and the next session shows it
// with its note.
TEST_F(ReportEndToEndTest, AShownReportThatCannotSayWhereItGoesStaysDue) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  MondaysReportDue();
  SetProductText(HKEY_CURRENT_USER, "Report In HTML", "true");
  const std::string refused =
      Play(std::string("fail MailItem HTMLBody from=2 times=1\nstart\nguard refuse\n") + kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(refused, "displayed \"Tallyvane Report"), 0) << refused;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "");
  const std::string next = Play(std::string("start\nguard refuse\n") + kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(next, "displayed \"Tallyvane Report"), 1) << next;
  EXPECT_EQ(Count(next, "Please send this report to: "), 1) << next;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
}


// Monday's day not imported before Tuesday's first session: the scheduled
// pass imports it first, then the report imports again and reads the day.
// A day whose report could not read it is neither sent nor recorded: the
// period stays due and goes out whole, once, in the next session. (One
// whose import failed goes out at the session's next pass: the import
// tests show it.)
class ScheduledReportFaultTest : public ReportEndToEndTest, public ::testing::WithParamInterface<ReportFault> {};

TEST_P(ScheduledReportFaultTest, ADayNotReadIsNotSentAndGoesOutNextSession) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  MondaysReportDue();
  const bool faulty = *GetParam().fault != '\0';
  const std::string saved = root_ + "/saved";
  const std::string save = "outbox\noutbox save '" + saved + "'\n";
  const std::string first = Play(GetParam().fault + std::string("start\n") + kTwoSelections + (faulty ? "" : save) +
                                 "quit\n");
  EXPECT_EQ(Count(first, "sent \"Tallyvane Report"), faulty ? 0 : 1) << first;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), faulty ? "" : "2024-03-11");
  EXPECT_EQ(Files(platform::win::DataFolder(), ".csv"), std::vector<std::string>{});

  const std::string next = Play(std::string("start\n") + kTwoSelections + (faulty ? save : "") + "quit\n");
  EXPECT_EQ(Count(next, "sent \"Tallyvane Report"), faulty ? 1 : 0) << next;
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "\nTallyvane Report "), 1);
  EXPECT_EQ(ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv")).size(), 3u);
  const std::string page = Read(saved + "/Tallyvane Report Monday, March 11, 2024.html");
  EXPECT_NE(page.find("Total time</td><td colspan=\"2\">0 hours 50 minutes"), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScheduledReportFaultTest,
    ::testing::Values(ReportFault{"NoFault", ""},
                      // Without bookkeeping the import's first step is to
                      // look up the day's activities to rebuild its marks
                      // (1); the report then looks up its day's activities
                      // (2) and meetings (3).
                      ReportFault{"TheReportsMeetingsUnread", "fail Items Restrict from=3 times=1\n"},
                      // The import fills in each activity's minutes and
                      // subject (1 and 2); the report reads the first
                      // activity's minutes for its total (3), its CSV line
                      // (4) and its detail line (5), its subject for the
                      // detail line (3); the 22nd value read is one of its
                      // activities' user properties.
                      ReportFault{"AnActivitysMinutesUnreadForItsCsvLine",
                                  "fail AppointmentItem Duration from=4 times=1\n"},
                      ReportFault{"AnActivitysMinutesUnreadForItsDetailLine",
                                  "fail AppointmentItem Duration from=5 times=1\n"},
                      ReportFault{"AnActivitysSubjectUnread", "fail AppointmentItem Subject from=3 times=1\n"},
                      ReportFault{"AnActivitysPropertyUnread", "fail UserProperty Value from=22 times=1\n"}),
    FaultName);

// The report from the dialog: one whose data could not all be read is not
// shown with other figures, and the user is told; asked for again, it
// comes whole.
class DialogReportFaultTest : public ReportEndToEndTest, public ::testing::WithParamInterface<ReportFault> {};

TEST_P(DialogReportFaultTest, AReportShortOfItsDataIsNotShown) {
  const bool faulty = *GetParam().fault != '\0';
  const std::string saved = root_ + "/saved";
  const std::string report = "click \"Create &Reports...\"\ndialog pick SingleReportTypeCombo Project\n"
                             "dialog click Command1\noutbox\n";
  const std::string save = "outbox save '" + saved + "'\n";
  const std::string first = Play(GetParam().fault + std::string("start\nexplorer folder Tallyvane\n") +
                                 (faulty ? "answer ok\n" + report : report + save) + "quit\n");
  EXPECT_EQ(Count(first, "displayed \"Tallyvane Report"), faulty ? 0 : 1) << first;
  EXPECT_EQ(Count(first, "The report could not be made. Please try again. -> OK"), faulty ? 1 : 0) << first;
  EXPECT_EQ(Count(first, "\"Tallyvane Report"), faulty ? 0 : 1) << first;
  EXPECT_EQ(Files(platform::win::DataFolder(), ".csv"), std::vector<std::string>{});
  EXPECT_EQ(Files(platform::win::DataFolder(), ".tmp"), std::vector<std::string>{});
  if (faulty) {
    const std::string again = Play("start\n" + report + save + "quit\n");
    EXPECT_EQ(Count(again, "displayed \"Tallyvane Report"), 1) << again;
  }
  EXPECT_EQ(ReadCsv(Read(saved + "/Tallyvane Monday, March 11, 2024.csv")).size(), 3u);
  const std::string page = Read(saved + "/Tallyvane Report (By Project) Monday, March 11, 2024.html");
  EXPECT_NE(page.find("No Project - 0 hours 50 minutes"), std::string::npos) << page;
  // Each activity's detail line with its minutes.
  for (const char* minutes : {"SIZE=2>30&nbsp;", "SIZE=2>20&nbsp;"}) {
    EXPECT_NE(page.find(minutes), std::string::npos) << minutes << page;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DialogReportFaultTest,
    ::testing::Values(ReportFault{"NoFault", ""},
                      // As in the scheduled report: the import reads the
                      // minutes of each activity (1 and 2); the report then
                      // the first one's for its total (3), its CSV line (4)
                      // and its detail line (5); the 22nd value read is one
                      // of its activities' user properties.
                      ReportFault{"AnActivitysMinutesUnreadForItsDetailLine",
                                  "fail AppointmentItem Duration from=5 times=1\n"},
                      ReportFault{"AnActivitysPropertyUnread", "fail UserProperty Value from=22 times=1\n"},
                      // The report looks up its day's activities (2) and
                      // meetings (3).
                      ReportFault{"TheReportsActivitiesUnread", "fail Items Restrict from=2 times=1\n"},
                      ReportFault{"TheReportsMeetingsUnread", "fail Items Restrict from=3 times=1\n"}),
    FaultName);

// Something not the user's own file at the CSV's name, or a file the mail
// could not take: the report goes without its CSV file, and its mail tells
// the user which file and why. A file written but not attached stays.
TEST_F(ReportEndToEndTest, AReportWithoutItsCsvFileSaysSoInItsMail) {
  const fs::path csv = fs::path(platform::win::DataFolder()) / "Tallyvane Monday, March 11, 2024.csv";
  const struct {
    const char* name;
    void (*plant)(const fs::path&);
    const char* fault;
    const char* reason;
    fs::file_type left;  // what stays at the CSV file's name
  } cases[] = {
      {"FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "", "not a regular file",
       fs::file_type::fifo},
      {"dangling link", [](const fs::path& at) { fs::create_symlink(at.string() + ".gone", at); }, "", "link",
       fs::file_type::symlink},
      {"attachment refused", [](const fs::path&) {}, "fail Attachments Add times=1\n", ": could not be attached",
       fs::file_type::regular},
      {"attachments unreadable", [](const fs::path&) {}, "fail MailItem Attachments times=1\n",
       ": could not be attached", fs::file_type::regular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(csv);
    c.plant(csv);
    const std::string output = Play(c.fault + std::string("start\n") +
                                    "explorer folder Tallyvane\n"
                                    "click \"Create &Reports...\"\n"
                                    "dialog pick SingleReportTypeCombo Project\n"
                                    "dialog tick HTMLOption off\n"
                                    "dialog click Command1\n"
                                    "outbox\n"
                                    "quit\n");
    EXPECT_EQ(Count(output, "displayed \"Tallyvane Report (By Project) Monday, March 11, 2024\""), 1) << output;
    EXPECT_EQ(output.find("attachment: "), std::string::npos) << output;
    const size_t line = output.find("body: This report goes without its CSV file: " + csv.string());
    ASSERT_NE(line, std::string::npos) << output;
    EXPECT_NE(output.find(c.reason, line), std::string::npos) << output;
    EXPECT_EQ(fs::symlink_status(csv).type(), c.left);
    if (c.left == fs::file_type::regular) {
      EXPECT_EQ(ReadCsv(Read(csv.string())).size(), 3u);
    }
  }
}

}  // namespace
