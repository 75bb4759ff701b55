// Where the scheduled report mails go, in the host: to each address of the
// address setting, and never twice for a period whose mark could not be
// stored.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/addin_reports/report_end_to_end_fixture.h"
#include "tests/support/strict_mail_reader.h"

namespace {

namespace fs = std::filesystem;

class ReportMailEndToEndTest : public ReportEndToEndTest {
 protected:
  // The same start for each session of a sweep over file writes: the
  // debug logs' length decides how many writes come before the CSV's.
  void ForgetTheDebugLogs() {
    for (const std::string& log : Files(Data(""), ".out")) {
      if (log.starts_with("WorkLogTrace")) fs::remove(Data(log));
    }
  }

  // Monday's report sent in a session under `rule`, which ends with `code`,
  // its last-sent day left as it was; then the next session.
  void SentButLastSentDayNotStored(const std::string& rule, int code) {
    Play(std::string(kTwoMails) + "start\nquit\n");
    MondaysReportDue();
    int ended = 0;
    const std::string session = Play(rule + "start\n" + kTwoSelections + "outbox\nquit\n", &ended);
    EXPECT_EQ(ended, code) << session;
    EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u) << session;
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Last Sent"), "3/11/2024");

    const std::string next = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u) << next;
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Last Sent"), "3/12/2024");
  }
};

// The daily report's address setting holds one address or several, as the
// mail program writes an address line or a mail's header does: the mail
// goes to each, and a strict reader of the mail file reads each.
TEST_F(ReportMailEndToEndTest, TheDailyReportGoesToEachAddressOfItsSetting) {
  const struct {
    const char* setting;
    const char* to;          // as the strict reader shows the mail's To line
    const char* recipients;  // as the mail item holds them
  } cases[] = {
      {"boss@example.com", "to: boss@example.com", "to boss@example.com"},
      {"a@b.org; c@d.org", "to: a@b.org, c@d.org", "to a@b.org; to c@d.org"},
      {"Ann <a@b.org>; Cid <c@d.org>", "to: Ann <a@b.org>, Cid <c@d.org>", "to a@b.org (Ann); to c@d.org (Cid)"},
      {"\"Lee; Ann\" <a@b.org>;c@d.org;", "to: Lee; Ann <a@b.org>, c@d.org", "to a@b.org (Lee; Ann); to c@d.org"},
      // Commas, as a mail's header separates its addresses; never inside a
      // quoted name or an address's brackets.
      {"a@b.org, c@d.org", "to: a@b.org, c@d.org", "to a@b.org; to c@d.org"},
      {"Ann <a@b.org>, Cid <c@d.org>", "to: Ann <a@b.org>, Cid <c@d.org>", "to a@b.org (Ann); to c@d.org (Cid)"},
      {"\"Doe, Ann\" <a@b.org>,c@d.org; e@f.org", "to: Doe, Ann <a@b.org>, c@d.org, e@f.org",
       "to a@b.org (Doe, Ann); to c@d.org; to e@f.org"},
      // A name as the mail program writes it, its comma unquoted: the comma
      // is the name's, and the address is read whole.
      {"Doe, Ann <a@b.org>; Cid <c@d.org>", "to: Doe, Ann <a@b.org>, Cid <c@d.org>",
       "to a@b.org (Doe, Ann); to c@d.org (Cid)"},
      {"Doe, Ann <a@b.org>, c@d.org", "to: Doe, Ann <a@b.org>, c@d.org", "to a@b.org (Doe, Ann); to c@d.org"},
      // Empty pieces between and after commas are left out.
      {"a@b.org,,c@d.org,", "to: a@b.org, c@d.org", "to a@b.org; to c@d.org"},
  };
  Play(std::string(kTwoMails) + "start\nquit\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    MondaysReportDue();
    SetProductText(HKEY_CURRENT_USER, "Daily Report Email Address", c.setting);
    fs::remove_all(SentFiles());
    const std::string output = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Count(output, "sent \"Tallyvane Report"), 1) << output;
    EXPECT_EQ(Count(output, std::string("  recipients: ") + c.recipients + "\n"), 1) << output;
    const std::vector<std::string> mails = Files(SentFiles(), ".eml");
    ASSERT_EQ(mails.size(), 1u) << output;
    std::string shown;
    EXPECT_EQ(testing_support::ReadMailStrictly((SentFiles() / mails[0]).string(), shown), 0) << shown;
    EXPECT_NE(shown.find(std::string(c.to) + "\n"), std::string::npos) << shown;
  }
}

// A session whose registry cannot be written (its lock is a folder, as a
// hive on a read-only or full file system refuses every write) sends no
// daily report, whose pending mark it could not store; the next session,
// its registry writable, sends it once.
TEST_F(ReportMailEndToEndTest, AReportWhosePendingMarkCannotBeStoredIsNotSentTwice) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  MondaysReportDue();
  const fs::path lock = fs::path(root_) / "registry" / "HKCU.reg.lock";
  fs::remove(lock);
  fs::create_directory(lock);
  const std::string unwritable = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(unwritable, "sent \"Tallyvane Report"), 0) << unwritable;
  fs::remove(lock);

  const std::string next = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
  EXPECT_EQ(Count(next, "sent \"Tallyvane Report"), 1) << next;
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "Tallyvane Report Monday, March 11, 2024"), 1);
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
}

// The record of a daily report just sent cannot be written (one registry
// write fails), the record of Sunday's report before it: the next
// selection's pass finds Monday's mail in Sent Items and records it,
// instead of sending Monday again.
TEST_F(ReportMailEndToEndTest, AReportWhoseRecordCannotBeStoredIsNotSentTwice) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  MondaysReportDue();
  SetProductText(HKEY_CURRENT_USER, "Daily Report Period Sent", "2024-03-10");
  const std::string session = Play(std::string("fail Hive Rename from=6 times=1\nstart\n") + kTwoSelections +
                                   "explorer select One\noutbox\nquit\n");
  EXPECT_EQ(Count(session, "sent \"Tallyvane Report"), 1) << session;
  const std::string log = Read(Data("WorkLogTrace1.out"));
  // The sixth write of the session is the record, written again by the
  // next pass.
  EXPECT_EQ(Count(log, "SetRegistryValue: Daily Report Period Sent to 2024-03-11"), 2) << log;
  EXPECT_EQ(Count(Play("dump 'Sent Items'\n"), "Tallyvane Report Monday, March 11, 2024"), 1);
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "2024-03-11");
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Last Sent"), "3/12/2024");
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Pending"), "(missing)");
}

// The record of the only report due is refused twice in a row: when it is
// sent, and again when the next pass finds the mail in Sent Items; the
// program ends after the next registry write. The pending mark stays until
// the period is stored as sent, so the next session records the mail it
// finds instead of sending the period again.
struct OnlyReportDue {
  const char* schedule;
  std::vector<std::pair<const char*, const char*>> settings;
  const char* period;
};
std::ostream& operator<<(std::ostream& out, const OnlyReportDue& o) { return out << o.schedule; }

class RecordRefusedTwiceTest : public ReportMailEndToEndTest, public testing::WithParamInterface<OnlyReportDue> {};

TEST_P(RecordRefusedTwiceTest, AReportWhoseRecordIsRefusedTwiceIsNotSentTwice) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  OnTuesday();
  for (const auto& [name, value] : GetParam().settings) SetProductText(HKEY_CURRENT_USER, name, value);
  const std::string schedule = GetParam().schedule;
  int code = 0;
  const std::string refused = Play("fail Hive Write from=6 times=2\nfail Hive Rename exit from=6\nstart\n" +
                                       std::string(kTwoSelections) + "explorer select One\nquit\n",
                                   &code);
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u) << refused;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Pending").c_str()), GetParam().period);

  const std::string next = Play(std::string("start\n") + kTwoSelections + "quit\n");
  EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u) << next;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Period Sent").c_str()), GetParam().period);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Last Sent").c_str()), "3/12/2024");
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, (schedule + " Report Pending").c_str()), "(missing)");
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, RecordRefusedTwiceTest,
    testing::Values(OnlyReportDue{"Daily",
                                  {{"Daily Report Email Address", "boss@example.com"},
                                   {"Daily Report Last Sent", "3/11/2024"}},
                                  "2024-03-11"},
                    // Monday's report of last week, due since Monday.
                    OnlyReportDue{"Weekly",
                                  {{"Weekly Report Email Address", "boss@example.com"},
                                   {"Weekly Report Email Day", "2"},
                                   {"Weekly Report Last Sent", "3/4/2024"}},
                                  "2024-03-04"}),
    [](const testing::TestParamInfo<OnlyReportDue>& info) { return info.param.schedule; });

// The daily report is sent and recorded, but its last-sent day is not
// stored: the next session sends nothing again and stores the day the
// record says, so that the two values agree again. In a session after
// the first, the eighth hive write is the last-sent day, the seventh the
// pending mark removed once the period is recorded.
TEST_F(ReportMailEndToEndTest, ALastSentDayTheRegistryRefusedIsStoredByTheNextSession) {
  SentButLastSentDayNotStored("fail Hive Rename from=8 times=1\n", 0);
}

TEST_F(ReportMailEndToEndTest, ALastSentDayNotStoredAsTheProgramEndedIsStoredByTheNextSession) {
  SentButLastSentDayNotStored("fail Hive Rename exit from=7\n", kExitedByRule);
}

constexpr const char* kWholeCSV = "attachment: Tallyvane Monday, March 11, 2024.csv (292 bytes)";

// Each file write of a session about the CSV's making fails in turn, its
// header's among them: the daily report goes out with the whole file or
// not at all, never with a file short of its header or of a line; one that
// did not go out stays due and the next session sends it once, whole.
TEST_F(ReportMailEndToEndTest, AReportGoesOnlyWithItsWholeCSV) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  int held = 0;
  for (int write = 100; write <= 140; ++write) {
    SCOPED_TRACE("file write " + std::to_string(write));
    ForgetTheDebugLogs();
    MondaysReportDue();
    fs::remove_all(SentFiles());
    const std::string failed = Play("fail File Write from=" + std::to_string(write) + " times=1\nstart\n" +
                                    kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Count(failed, "attachment: "), Count(failed, kWholeCSV)) << failed;
    if (Count(failed, "sent \"Tallyvane Report") == 1) continue;
    ++held;
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Period Sent"), "");
    const std::string next = Play(std::string("start\n") + kTwoSelections + "outbox\nquit\n");
    EXPECT_EQ(Count(next, "sent \"Tallyvane Report Monday, March 11, 2024\""), 1) << next;
    EXPECT_EQ(Count(next, kWholeCSV), 1) << next;
    EXPECT_EQ(Files(SentFiles(), ".eml").size(), 1u);
  }
  EXPECT_GT(held, 0);
}

// The same for the report the user asks for: it is shown with the whole
// file, or the user is told it could not be made.
TEST_F(ReportMailEndToEndTest, AReportAskedForIsShownOnlyWithItsWholeCSV) {
  const std::string report =
      "click \"Create &Reports...\"\ndialog pick SingleReportTypeCombo Project\ndialog click Command1\noutbox\n";
  int told = 0;
  for (int write = 130; write <= 150; ++write) {
    SCOPED_TRACE("file write " + std::to_string(write));
    ForgetTheDebugLogs();
    const std::string output = Play("fail File Write from=" + std::to_string(write) +
                                    " times=1\nstart\nexplorer folder Tallyvane\nanswer ok\n" + report + "quit\n");
    EXPECT_EQ(Count(output, "attachment: "), Count(output, kWholeCSV)) << output;
    const int not_made = Count(output, "The report could not be made. Please try again. -> OK");
    EXPECT_EQ(Count(output, "displayed \"Tallyvane Report") + not_made, 1) << output;
    told += not_made;
  }
  EXPECT_GT(told, 0);
}

}  // namespace
