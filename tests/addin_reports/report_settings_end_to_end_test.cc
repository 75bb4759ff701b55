// The report dialog's settings in a session whose registry refuses every
// write (its hive's lock cannot be taken): the user is told, and what the
// user typed is neither stored nor silently dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/addin_reports/report_end_to_end_fixture.h"
#include "tests/addin_shared/in_process_host.h"

namespace {

constexpr const char* kNotSaved = "The report settings could not be saved.";

class ReportSettingsEndToEndTest : public ReportEndToEndTest {
 protected:
  // The start-up's own values written first, so that only the dialog's
  // writes meet the refusing registry.
  void RefuseRegistryWrites() {
    Play("start\nquit\n");
    lock_ = root_ + "/registry/HKCU.reg.lock";
    std::filesystem::remove(lock_);
    std::filesystem::create_directory(lock_);
  }
  void AcceptRegistryWrites() { std::filesystem::remove(lock_); }

  std::string lock_;
};

// An OK that only saves the daily report's address keeps the dialog open
// on it; OK pressed again once the registry takes writes stores it.
TEST_F(ReportSettingsEndToEndTest, ASaveThatCannotBeStoredIsToldAndTheDialogKeepsTheEdit) {
  RefuseRegistryWrites();
  std::ostringstream shown;
  {
    InProcessHost host(shown);
    host.Run("start\n"
             "click \"Create &Reports...\"\n"
             "dialog tick OneOffCheck off\n"
             "dialog tick DailyCheck on\n"
             "dialog type DailyEmail boss@example.com\n"
             "answer ok\n"
             "dialog click Command1\n"
             "dialog show\n");
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Email Address"), "(missing)");
    AcceptRegistryWrites();
    host.Run("dialog click Command1\nquit\n");
  }
  EXPECT_EQ(Count(shown.str(), kNotSaved), 1) << shown.str();
  EXPECT_NE(shown.str().find("TextBox DailyEmail \"boss@example.com\""), std::string::npos) << shown.str();
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Daily Report Email Address"), "boss@example.com");
}

// A report asked for is made all the same, from the settings the dialog
// holds; the user learns that they were not stored.
TEST_F(ReportSettingsEndToEndTest, AReportAskedForIsMadeWhenItsSettingsCannotBeStored) {
  RefuseRegistryWrites();
  const std::string refused = Play(
      "start\n"
      "explorer folder Tallyvane\n"
      "click \"Create &Reports...\"\n"
      "dialog pick SingleReportTypeCombo Project\n"
      "answer ok\n"
      "dialog click Command1\n"
      "outbox\n"
      "quit\n");
  AcceptRegistryWrites();
  EXPECT_EQ(Count(refused, kNotSaved), 1) << refused;
  EXPECT_EQ(Count(refused, "displayed \"Tallyvane Report (By Project) Monday, March 11, 2024\""), 1) << refused;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Report Type"), "(missing)");
}

// A schedule switched on again while the registry still holds the
// last-sent day of an earlier one (2 February): the refused OK leaves the
// schedule on for the session, and the OK that stores it must store
// yesterday as its last-sent day too, or the next session (Tuesday)
// reports every period since that older day.
struct SwitchOn {
  const char* name;
  const char* last_sent_value;
  const char* dialog;  // the schedule's lines, before the OK
  int reports_next_session;
};
std::ostream& operator<<(std::ostream& out, const SwitchOn& s) { return out << s.name; }

class SwitchOnTest : public ReportSettingsEndToEndTest, public testing::WithParamInterface<SwitchOn> {};

TEST_P(SwitchOnTest, ASwitchOnStoredAtTheSecondOkCountsFromYesterday) {
  SetProductText(HKEY_CURRENT_USER, GetParam().last_sent_value, "2/1/2024");
  RefuseRegistryWrites();
  std::ostringstream shown;
  {
    InProcessHost host(shown);
    host.Run(std::string("start\nclick \"Create &Reports...\"\ndialog tick OneOffCheck off\n") + GetParam().dialog +
             "answer ok\ndialog click Command1\n");
    AcceptRegistryWrites();
    host.Run("dialog click Command1\nquit\n");
  }
  EXPECT_EQ(Count(shown.str(), kNotSaved), 1) << shown.str();
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, GetParam().last_sent_value), "3/10/2024");
  OnTuesday();
  const std::string next = Play(std::string(kTwoMails) + "start\n" + kTwoSelections + "quit\n");
  EXPECT_EQ(SentReports(), GetParam().reports_next_session) << next;
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, SwitchOnTest,
    testing::Values(
        // Sunday's and Monday's.
        SwitchOn{"Daily", "Daily Report Last Sent", "dialog tick DailyCheck on\ndialog type DailyEmail boss@example.com\n",
                 2},
        // Sunday's week has not ended since Sunday.
        SwitchOn{"Weekly", "Weekly Report Last Sent",
                 "dialog tick WeeklyCheck on\ndialog type WeeklyEmail boss@example.com\n", 0}),
    [](const testing::TestParamInfo<SwitchOn>& info) { return std::string(info.param.name); });

// A schedule switched on while the registry still holds the last-sent day
// and the period record of one switched off long ago (1 February), with
// one registry write of the session refused: the OK either stores the
// switch-on whole, or tells the user, who then cancels or closes Outlook
// with the dialog open. The next session (Tuesday) reports as the user was
// told: after a save Sunday's and Monday's daily reports, or last week's
// weekly one; nothing after the message.
struct RefusedSwitchOn {
  const char* name;
  const char* prefix;  // of the schedule's values
  const char* dialog;  // the schedule's lines, before the OK
  int refused_write;   // the session's hive write refused
  bool told;
  bool cancelled;      // after the message; else Outlook is closed
  int reports_next_session;
};
std::ostream& operator<<(std::ostream& out, const RefusedSwitchOn& r) { return out << r.name; }

constexpr const char* kDaily = "dialog tick DailyCheck on\ndialog type DailyEmail boss@example.com\n";
// Last week's report is due on Monday.
constexpr const char* kWeekly =
    "dialog tick WeeklyCheck on\ndialog pick dayofweekcombo Monday\ndialog type WeeklyEmail boss@example.com\n";

class RefusedSwitchOnTest : public ReportSettingsEndToEndTest, public testing::WithParamInterface<RefusedSwitchOn> {};

TEST_P(RefusedSwitchOnTest, ASwitchOnIsStoredWholeOrNotAtAll) {
  const RefusedSwitchOn& c = GetParam();
  const std::string prefix = c.prefix;
  Play(std::string(kTwoMails) + "start\nquit\n");
  SetProductText(HKEY_CURRENT_USER, (prefix + "Last Sent").c_str(), "2/1/2024");
  SetProductText(HKEY_CURRENT_USER, (prefix + "Period Sent").c_str(), "2024-01-29");
  const std::string session =
      Play("fail Hive Rename from=" + std::to_string(c.refused_write) + " times=1\n" +
           "start\nclick \"Create &Reports...\"\ndialog tick OneOffCheck off\n" + c.dialog +
           (c.told ? "answer ok\n" : "") + "dialog click Command1\n" + (c.cancelled ? "dialog click Command2\n" : "") +
           "quit\n");
  const std::string log = Read(Data("WorkLogTrace1.out"));
  EXPECT_EQ(Count(session, kNotSaved), c.told ? 1 : 0) << session << log.substr(log.rfind("SESSION START"));
  OnTuesday();
  const std::string next = Play(std::string("start\n") + kTwoSelections + "quit\n");
  EXPECT_EQ(SentReports(), c.reports_next_session) << next;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RefusedSwitchOnTest,
    testing::Values(
        // The session's first three writes are the work log's folder.
        RefusedSwitchOn{"DailyBeforeTheDialog", "Daily Report ", kDaily, 1, false, false, 2},
        RefusedSwitchOn{"DailyPeriodRecord", "Daily Report ", kDaily, 4, true, true, 0},
        RefusedSwitchOn{"DailyLastSent", "Daily Report ", kDaily, 5, true, true, 0},
        RefusedSwitchOn{"DailyLastSentOutlookClosed", "Daily Report ", kDaily, 5, true, false, 0},
        RefusedSwitchOn{"DailyAddress", "Daily Report ", kDaily, 6, true, true, 0},
        RefusedSwitchOn{"DailyThenAFlag", "Daily Report ", kDaily, 10, true, true, 0},
        RefusedSwitchOn{"DailyThenAFlagOutlookClosed", "Daily Report ", kDaily, 10, true, false, 0},
        // The daily address comes first.
        RefusedSwitchOn{"WeeklyBeforeTheDialog", "Weekly Report ", kWeekly, 1, false, false, 1},
        RefusedSwitchOn{"WeeklyPeriodRecordOutlookClosed", "Weekly Report ", kWeekly, 5, true, false, 0},
        RefusedSwitchOn{"WeeklyLastSent", "Weekly Report ", kWeekly, 6, true, true, 0},
        RefusedSwitchOn{"WeeklyAddress", "Weekly Report ", kWeekly, 7, true, true, 0},
        RefusedSwitchOn{"WeeklyThenAFlagOutlookClosed", "Weekly Report ", kWeekly, 11, true, false, 0}),
    [](const testing::TestParamInfo<RefusedSwitchOn>& info) { return std::string(info.param.name); });

// The same switch-on, the schedules' records of long ago in the registry:
// each registry write of the OK refused once, and twice in a row (the
// second refusal of the last write falls on the first value put back, which
// the user is told and which the program's end puts back), the message
// answered and the dialog cancelled. The product's key is then value for
// value as before the session, whatever part of the save was stored.
TEST_F(ReportSettingsEndToEndTest, ACancelAfterARefusedSaveLeavesTheKeyAsBeforeTheDialog) {
  Play(std::string(kTwoMails) + "start\nquit\n");
  for (const char* schedule : {"Daily Report ", "Weekly Report "}) {
    SetProductText(HKEY_CURRENT_USER, (std::string(schedule) + "Last Sent").c_str(), "2/1/2024");
    SetProductText(HKEY_CURRENT_USER, (std::string(schedule) + "Period Sent").c_str(), "2024-01-29");
  }
  const std::string hive_path = root_ + "/registry/HKCU.reg";
  const std::string hive = Read(hive_path);
  const std::map<std::string, std::string> before = ProductValues(HKEY_CURRENT_USER);
  const struct {
    const char* name;
    const char* dialog;
    std::vector<int> times;
  } schedules[] = {{"daily", kDaily, {1, 2}}, {"weekly", kWeekly, {1}}};
  for (const auto& s : schedules) {
    // The session's first three writes are the work log's folder; the OK
    // makes ten.
    for (int refused = 4; refused <= 13; ++refused) {
      for (int times : s.times) {
        SCOPED_TRACE(std::string(s.name) + " write " + std::to_string(refused) + " refused " +
                     std::to_string(times) + " times");
        std::ofstream(hive_path, std::ios::binary | std::ios::trunc) << hive;
        const std::string session = Play(
            "fail Hive Rename from=" + std::to_string(refused) + " times=" + std::to_string(times) +
            "\nstart\nclick \"Create &Reports...\"\ndialog tick OneOffCheck off\n" + s.dialog +
            "answer ok prompt=\"could not be saved\"\nanswer ok prompt=\"could not be put back\"\n"
            "dialog click Command1\ndialog click Command2\nquit\n");
        EXPECT_EQ(Count(session, kNotSaved), 1) << session;
        EXPECT_EQ(ProductValues(HKEY_CURRENT_USER), before) << session;
      }
    }
  }
}

// An address list an administrator stored (the reports go to each) is kept
// as it is when the user leaves it and changes another setting; a list the
// user types is refused, as a single address is asked for, and nothing is
// stored.
TEST_F(ReportEndToEndTest, AStoredAddressListIsKeptUnlessTheUserChangesIt) {
  constexpr const char* kList = "boss@example.com; lead@example.com";
  const struct {
    const char* name;
    const char* address_value;
    const char* typed;  // the dialog's line that changes the address, if any
    bool refused;
    const char* stored;  // the address after the OK
  } cases[] = {
      {"daily list untouched", "Daily Report Email Address", "", false, kList},
      {"weekly list untouched", "Weekly Report Email Address", "", false, kList},
      {"daily list typed", "Daily Report Email Address", "dialog type DailyEmail \"boss@example.com; ann@example.com\"\n",
       true, kList},
      {"weekly list typed", "Weekly Report Email Address", "dialog type WeeklyEmail \"ann@example.com, x@example.com\"\n",
       true, kList},
      {"list cut to one", "Daily Report Email Address", "dialog type DailyEmail boss@example.com\n", false,
       "boss@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* value : {"Daily Report Email Address", "Weekly Report Email Address", "Report In HTML"}) {
      SetProductText(HKEY_CURRENT_USER, value, "");
    }
    SetProductText(HKEY_CURRENT_USER, c.address_value, kList);
    const std::string output =
        Play(std::string("start\nclick \"Create &Reports...\"\ndialog tick OneOffCheck off\ndialog tick HTMLOption off\n") +
             c.typed + (c.refused ? "answer ok\n" : "") + "dialog click Command1\nquit\n");
    EXPECT_EQ(Count(output, "Invalid single email address"), c.refused ? 1 : 0) << output;
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, c.address_value), c.stored);
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Report In HTML"), c.refused ? "" : "false");
  }
}

}  // namespace
