// The explorer and activity windows in the host: the demo's session over
// its short morning, a problem report sent by the user, and the command
// bars across restarts, in a system root where the add-in is installed
// and registered as the user's Outlook finds it.
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/addin_shared/installed_addin_test.h"

namespace {

namespace fs = std::filesystem;

constexpr char kExcel[] = "[Internal] Microsoft Excel, Budget 2024 forecast";

class WindowsEndToEndTest : public InstalledAddInTest {
 protected:
  WindowsEndToEndTest() { PrepareTheWindowsDay(); }

  std::string DemoSession() { return Play(Read(std::string(TV_SOURCE_DIR) + "/scripts/demo.d/75-windows-session.txt")); }

  // The single .eml file of the profile's outbox folder.
  std::string SentMail() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root_ + "/profiles/Default/outbox")) files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : Read(files.front().string());
  }

  // The text part of a mail written as MIME: its base64 lines decoded.
  static std::string TextPart(const std::string& eml) {
    size_t at = eml.find("Content-Type: text/plain");
    if (at == std::string::npos) return "";
    at = eml.find("\r\n\r\n", at) + 4;
    std::string text;
    unsigned bits = 0;
    int count = 0;
    for (; at < eml.size() && eml[at] != '-'; ++at) {
      const char c = eml[at];
      int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                  : c >= 'a' && c <= 'z' ? c - 'a' + 26
                  : c >= '0' && c <= '9' ? c - '0' + 52
                  : c == '+'             ? 62
                  : c == '/'             ? 63
                                         : -1;
      if (value < 0) continue;  // line ends and padding
      bits = (bits << 6) | static_cast<unsigned>(value);
      if ((count += 6) >= 8) text += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    }
    return text;
  }
};

// The project settings dialog opened from an activity window belongs to
// that window: it shows the window's project, and a project added there
// takes that project's rules and reaches the window's project box without
// changing the item. A form page, control or project read that fails as
// the window opens or at the click costs nothing: the window looks its
// controls up again when it needs them and reads the project once more.
struct SettingsCase {
  const char* name;
  const char* fault;    // set just before the window opens
  bool listed_at_open;  // the window's own look-ups at its open found the box
};
std::ostream& operator<<(std::ostream& out, const SettingsCase& c) { return out << c.name; }

class SettingsFromAnActivityWindowTest : public WindowsEndToEndTest,
                                         public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFromAnActivityWindowTest, TheDialogWorksOnThatWindow) {
  const std::string list = "[\"Apollo\", \"Gemini\", \"Internal\", ";
  const std::string ends = "\"<New project..>\", \"No Project\"]";
  std::string out = Play(
      "start\nexplorer folder Tallyvane\n"
      "explorer select \"Microsoft Excel, \\\"Budget 2024.xls\\\"\"\npick \"&Project: \" Internal\n" +
      std::string(GetParam().fault) +
      "inspector open \"[Internal] Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\n"
      "inspector show ProjectComboBox\n"
      "click \"Pro&ject Settings...\" window=inspector:1\n"
      "dialog type ProjectComboBox Omega\n"
      "dialog click SaveandCloseButton\n"
      "inspector show ProjectComboBox\n"
      "inspector close\n"
      "dump Tallyvane\nquit\n");
  EXPECT_EQ(Count(out, "control ProjectComboBox \"Internal\" " + list + ends), GetParam().listed_at_open ? 1 : 0)
      << out;
  EXPECT_EQ(Count(out, "ComboBox ProjectComboBox \"Internal\""), 1) << out;
  EXPECT_EQ(Count(out, "control ProjectComboBox \"Internal\" " + list + "\"Omega\", " + ends), 1) << out;
  const std::string rule = "<subjrules>&quot;Microsoft Excel, &quot;Budget 2024.xls&quot;&quot;</subjrules>";
  EXPECT_EQ(Count(ProductText(HKEY_CURRENT_USER, "ProjectXML"), "<name>Omega</name>" + rule), 1);
  const std::string dump = out.substr(out.rfind("subject "));
  EXPECT_EQ(Count(dump, "[Internal] Microsoft Excel"), 1) << dump;
  EXPECT_EQ(Count(dump, "Omega"), 0) << dump;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, SettingsFromAnActivityWindowTest,
    testing::Values(SettingsCase{"Control", "", true},
                    SettingsCase{"ProjectBoxAtOpen", "fail FormPage Controls from=1 times=1\n", true},
                    SettingsCase{"PageAtOpen", "fail Inspector ModifiedFormPages from=1 times=1\n", true},
                    SettingsCase{"PageAtEveryLookUpOfTheOpen", "fail Inspector ModifiedFormPages times=2\n", false},
                    // The window's open reads five values, the script shows
                    // a sixth: the seventh is the click's, of the project.
                    SettingsCase{"ProjectAtTheClick", "fail FormControl Value from=7 times=1\n", true}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(WindowsEndToEndTest, TheDemoSessionAssignsAndEditsThroughBothWindows) {
  std::string out = DemoSession();
  // One explorer set and one activity bar in place of "Standard".
  EXPECT_EQ(Count(out, "popup \"&Tallyvane\" tag=\"&Tallyvane1\""), 1) << out;
  EXPECT_EQ(Count(out, "combo \"&Project: \""), 1) << out;
  EXPECT_EQ(Count(out, "bar \"Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, "bar \"Standard\" hidden"), 1) << out;
  // The import showed both activities without a project; the session's end
  // shows them assigned, the spreadsheet with its new description.
  const size_t last_dump = out.rfind("subject ");
  ASSERT_NE(last_dump, std::string::npos) << out;
  const std::string before = out.substr(0, last_dump), after = out.substr(last_dump);
  EXPECT_EQ(Count(before, "Microsoft Excel, \"Budget 2024.xls\""), 1) << out;
  EXPECT_EQ(Count(after, "[Apollo] Microsoft Word, \"Quarterly report.doc\""), 1) << out;
  const size_t row = after.find(kExcel);
  ASSERT_NE(row, std::string::npos) << out;
  const std::string excel = after.substr(row, after.find('\n', row) - row);
  EXPECT_NE(excel.find("  Internal  "), std::string::npos) << excel;
  EXPECT_NE(excel.find("  Budget 2024 forecast  "), std::string::npos) << excel;
  // The window closed once its item was saved.
  EXPECT_EQ(Count(out, "inspector:1"), 0) << out;
}

TEST_F(WindowsEndToEndTest, AProblemReportIsSentWithTheDaysFilesAfterARestart) {
  DemoSession();
  std::string out = Play(std::string("start\nexplorer folder Tallyvane\nbars window=explorer:1\n") +
                         "inspector open \"" + kExcel + "\" folder=Tallyvane\nbars window=inspector:1\n"
                         "inspector close\n"
                         "click \"&Report a Problem\"\n"
                         "dialog set ExpectedText \"The forecast under Internal\"\n"
                         "dialog set ActualText \"It stayed without a project\"\n"
                         "dialog pick DayComboFrom 11\n"
                         "dialog click OK\n"
                         "inspector send\n"
                         "outbox\n"
                         "quit\n");
  // The restart made no second set of controls and no second bar.
  EXPECT_EQ(Count(out, "popup \"&Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, "bar \"Tallyvane\""), 1) << out;

  const std::string subject = "Tallyvane Problem Report: Monday, March 11, 2024 6:00:00 PM";
  EXPECT_EQ(Count(out, "sent \"" + subject + "\""), 1) << out;
  std::string eml = SentMail();
  EXPECT_EQ(Count(eml, "Subject: " + subject + "\r\n"), 1);
  EXPECT_EQ(TextPart(eml).rfind(
                "Day: Monday, March 11, 2024\r\nExpected: The forecast under Internal\r\n"
                "Actual: It stayed without a project\r\nVersion: 2.1\r\n\r\n",
                0),
            0u)
      << TextPart(eml);
  // The day's diagnostic files that exist, and nothing else.
  EXPECT_EQ(Count(eml, "Content-Disposition: attachment;"), 2) << eml;
  EXPECT_EQ(Count(eml, "filename=\"WorkLogTrace1.out\""), 1);
  EXPECT_EQ(Count(eml, "filename=\"tracker_granules20240311.out\""), 1);
}

// A keyword chosen in the activity window is learnt once: the save that
// follows the write and the keyword's reset finds nothing to write again.
TEST_F(WindowsEndToEndTest, AChosenKeywordIsWrittenOnce) {
  std::string out = Play(
      "start\nexplorer folder Tallyvane\n"
      "inspector open \"Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\n"
      "inspector edit ProjectComboBox Internal\n"
      "inspector edit DescCombo forecast\n"
      "click \"&Save and Close1\" window=inspector:1\n"
      "dump Tallyvane\nquit\n");
  const std::string log = Read(Data("WorkLogTrace1.out"));
  EXPECT_EQ(Count(log, "WriteAll now"), 1) << log;
  EXPECT_EQ(Count(log, "new desc rule: forecast"), 1) << log;
  EXPECT_EQ(Count(out, "[Internal] Microsoft Excel"), 1) << out;
}

// A problem report outlives the explorer it was opened from: the text the
// user typed stays while another explorer keeps the add-in running, and
// the shut-down unloads the dialog.
TEST_F(WindowsEndToEndTest, AProblemReportOutlivesItsExplorer) {
  std::string out = Play(
      "start\nexplorer open Inbox\n"
      "click \"&Report a Problem\" window=explorer:2\n"
      "dialog type ExpectedText \"The forecast under Internal\"\n"
      "explorer close 2\n"
      "dialog show form=DiagsForm\n"
      "addin disconnect Tallyvane.Connect\n"
      "dialog log\n"
      "! dialog show form=DiagsForm\n"
      "quit\n");
  const std::string shown = out.substr(out.rfind("dialog \"Reporting a Problem\""));
  EXPECT_EQ(Count(shown, "TextBox ExpectedText \"The forecast under Internal\""), 1) << out;
  EXPECT_EQ(Count(shown, "DiagsForm Unload"), 1) << out;
}

// One call to Outlook that fails costs only its own step: a failing read
// of the explorers at start-up still lets a later activity window get its
// bar, a failing caption of a new explorer still lets it get the product's
// menu. Each case runs once with the failure and once without.
struct FailedRead {
  const char* name;
  const char* before_start;  // the failure, when it must come before the start
  const char* after_start;   // the failure, when it comes later
  const char* session;
  const char* shown;  // what the session shows, with or without the failure
  const char* logged;
};

void PrintTo(const FailedRead& c, std::ostream* os) { *os << c.name; }

class FailedReadEndToEndTest : public WindowsEndToEndTest,
                               public ::testing::WithParamInterface<std::tuple<FailedRead, bool>> {};

TEST_P(FailedReadEndToEndTest, OneFailedReadCostsOnlyItsOwnStep) {
  const auto& [c, fail] = GetParam();
  Play("start\nexplorer folder Tallyvane\nquit\n");  // the day's activities
  std::string out = Play(std::string(fail ? c.before_start : "") + "start\n" + (fail ? c.after_start : "") +
                         c.session + "quit\n");
  EXPECT_EQ(Count(out, c.shown), 1) << out;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), c.logged), fail ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutTheFailure, FailedReadEndToEndTest,
    ::testing::Combine(
        ::testing::Values(
            FailedRead{"ExplorersCountAtStart", "fail Explorers Count from=2 times=1\n", "",
                       "inspector open \"Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\n"
                       "bars window=inspector:1\n",
                       "bar \"Tallyvane\"", "Run failed injected failure"},
            FailedRead{"CaptionOfANewExplorer", "", "fail Explorer Caption times=1\n",
                       "explorer open Inbox\nbars window=explorer:2\n", "popup \"&Tallyvane\" tag=\"&Tallyvane2\"",
                       "AddExplorer error injected failure"}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Failing" : "Control");
    });

// The add-in switched off while an activity window is open leaves its bar
// in the stored item-window bars; the next session puts that right.
TEST_F(WindowsEndToEndTest, ARestartAfterADisconnectShowsEachWindowItsOwnBar) {
  Play("start\nexplorer folder Tallyvane\n"
       "inspector open \"Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\n"
       "addin disconnect Tallyvane.Connect\nquit\n");
  std::string mail = Play("start\nmail new subject=Hello\nbars window=inspector:1\nquit\n");
  EXPECT_EQ(Count(mail, "bar \"Standard\" position"), 1) << mail;
  EXPECT_EQ(Count(mail, "bar \"Tallyvane\""), 0) << mail;
  std::string activity = Play(
      "start\nexplorer folder Tallyvane\n"
      "inspector open \"Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\nbars window=inspector:1\nquit\n");
  EXPECT_EQ(Count(activity, "bar \"Tallyvane\""), 1) << activity;
  EXPECT_EQ(Count(activity, "bar \"Standard\" hidden"), 1) << activity;
}

// An appointment put into the work log while the add-in was away: every
// open shows the one activity copy, and the appointment stays as it was.
// Put there while the add-in runs, it is replaced by its copy at once. A
// read of the appointment that fails once is read again; one that fails
// twice makes no copy, neither at the appointment's arrival (it stays) nor
// at its open, which then shows the appointment itself: the next open
// makes the copy.
struct ForeignCase {
  const char* name;
  bool added_while_running;
  const char* fault;  // before the appointment arrives or first opens
  int kept;           // the appointment stays, or its copy replaced it
};
std::ostream& operator<<(std::ostream& out, const ForeignCase& c) { return out << c.name; }

class ForeignAppointmentTest : public WindowsEndToEndTest, public testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignAppointmentTest, EachOpenShowsItsOneActivityCopy) {
  Play("start\nquit\n");  // the add-in makes the work log
  const std::string log = "folder='Personal Folders\\Calendar\\Tallyvane'";
  const std::string add = "appointment add subject=\"Team meeting\" start=\"2024-03-11 14:00\" "
                          "end=\"2024-03-11 15:00\" " + log + "\n";
  std::string open = "inspector open \"Team meeting\" " + log + "\nwindows\ninspector close\n";
  const std::string fault = GetParam().fault;
  std::string out = Play((GetParam().added_while_running ? "start\n" + fault + add : add + "start\n" + fault) +
                         open + "fail clear\n" + open + "dump 'Personal Folders\\Calendar\\Tallyvane'\nquit\n");
  EXPECT_EQ(Count(out, "Team meeting - Appointment  \\\\Personal Folders\\Calendar\\Tallyvane"), 2) << out;
  // The appointment, without a single user property, and its one copy.
  EXPECT_EQ(Count(out, "\nTeam meeting  2024-03-11 14:00  2024-03-11 15:00  60\n"), GetParam().kept) << out;
  EXPECT_EQ(Count(out, "\nTeam meeting  2024-03-11 14:00  2024-03-11 15:00  60  "), 1) << out;
  EXPECT_EQ(Count(out, "\nTeam meeting  "), 1 + GetParam().kept) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ForeignAppointmentTest,
    testing::Values(ForeignCase{"Control", false, "", 1},
                    ForeignCase{"StartOnce", false, "fail AppointmentItem Start times=1\n", 1},
                    ForeignCase{"EndOnce", false, "fail AppointmentItem End times=1\n", 1},
                    // The first Subject is read for the log's line.
                    ForeignCase{"SubjectOnce", false, "fail AppointmentItem Subject from=2 times=1\n", 1},
                    ForeignCase{"StartTwice", false, "fail AppointmentItem Start times=2\n", 1},
                    // Whether a copy was made before cannot be told: none
                    // is made, or the next open would make a second.
                    ForeignCase{"EntryIDOfTheAppointment", false, "fail AppointmentItem EntryID from=3 times=1\n", 1},
                    // A copy whose mark cannot be written is not kept; one
                    // that cannot be shown is shown at the next open.
                    ForeignCase{"MarkOfTheCopy", false, "fail UserProperties Add times=1\n", 1},
                    // Nor is it stored without its mark, where it could not
                    // be taken back.
                    ForeignCase{"MarkOfTheCopyAndItsDelete", false,
                                "fail UserProperties Add times=1\nfail AppointmentItem Delete times=1\n", 1},
                    ForeignCase{"CopyShown", false, "fail AppointmentItem Display from=2 times=1\n", 1},
                    // The script's own add writes the first Start.
                    ForeignCase{"AddedWhileRunningControl", true, "", 0},
                    ForeignCase{"AddedWhileRunningStartOnce", true, "fail AppointmentItem Start from=2 times=1\n", 0},
                    ForeignCase{"AddedWhileRunningStartTwice", true, "fail AppointmentItem Start from=2 times=2\n", 1},
                    // The appointment stays beside its copy: the copy carries
                    // the mark that the open finds from its first save, also
                    // when neither the mark nor any delete can be written.
                    ForeignCase{"AddedWhileRunningNotDeleted", true, "fail AppointmentItem Delete from=1 times=1\n", 1},
                    ForeignCase{"AddedWhileRunningMarkAndDeletesFail", true,
                                "fail AppointmentItem Delete times=2\nfail UserProperties Add times=1\n", 1},
                    // Whether the copy was saved cannot be told: the
                    // appointment stays beside it.
                    ForeignCase{"AddedWhileRunningCopyIDUnread", true, "fail AppointmentItem EntryID from=7 times=1\n", 1},
                    // The appointment's own EntryID, which the mark names,
                    // cannot be read: no copy, the open makes it.
                    ForeignCase{"AddedWhileRunningOriginalIDUnread", true, "fail AppointmentItem EntryID from=2 times=1\n", 1}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// The debug log's error lines are real failures only. The common flows
// over two sessions (the import, a project picked and set for a range, an
// activity saved with its own button and closed with "Yes", reports, the
// scheduled daily one the next day) write none; what they expect to find
// missing (the first import's bookkeeping, an item window's bar, the
// "Duration" nobody writes, a handler its item's closing removed) is no
// failure. The validation's line names its answer, empty when the project
// is valid. One failed read still writes its line.
TEST_F(WindowsEndToEndTest, OnlyRealFailuresWriteErrorLines) {
  const auto error_lines = [&] {
    std::istringstream log(Read(Data("WorkLogTrace1.out")));
    std::string errors;
    for (std::string line; std::getline(log, line);) {
      if (line.find("error") != std::string::npos && line.find("TLMain validate error: ") == std::string::npos) {
        errors += line + "\n";
      }
    }
    return errors;
  };
  const std::string excel = "\"[Internal] Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\n";
  Play("start\nexplorer folder Tallyvane\n"
       "explorer select \"Mozilla Firefox, \\\"Project wiki\\\" (https://wiki.example.com/apollo/Plan)\"\n"
       "pick \"&Project: \" Apollo\n"
       "click \"Set Project for &Activities...\"\ndialog pick ProjectComboBox Gemini\ndialog pick DayCombo 11\n"
       "dialog pick FromTimeCombo \"9:30:00 AM\"\ndialog pick ToTimeCombo \"10:00:00 AM\"\ndialog click Command1\n"
       "explorer select \"Microsoft Excel, \\\"Budget 2024.xls\\\"\"\npick \"&Project: \" Internal\n"
       "inspector open " + excel + "inspector edit SubjectBox \"Budget 2024 forecast\"\nclick \"&Save and Close1\"\n"
       "inspector open \"[Internal] Microsoft Excel, Budget 2024 forecast\" folder=Tallyvane\n"
       "inspector edit SubjectBox \"Budget forecast\"\nanswer yes\ninspector close\n"
       "click \"Create &Reports...\" window=explorer:1\ndialog pick SingleReportTypeCombo Project\n"
       "dialog tick HTMLOption on\ndialog click Command1\n"
       "click \"Create &Reports...\" window=explorer:1\ndialog tick HTMLOption off\ndialog tick DailyCheck on\n"
       "dialog type DailyEmail boss@example.com\ndialog click Command1\nquit\n");
  SetDay(1);
  std::string next_day = Play("mail deliver subject=Note from=ann@example.com to=me@example.com\n"
                              "start\nexplorer folder Tallyvane\nexplorer open Inbox\nexplorer close 2\n"
                              "explorer folder Inbox\nexplorer select Note\nexplorer select\nexplorer select Note\n"
                              "inspector open \"[Internal] Microsoft Excel, Budget forecast\" folder=Tallyvane\n"
                              "click \"&Save and Close1\"\noutbox\nquit\n");
  EXPECT_EQ(Count(next_day, "sent \"Tallyvane Report (By Application) Monday, March 11, 2024\""), 1) << next_day;
  EXPECT_EQ(error_lines(), "");

  // The report, whose import cannot read its marks, is not made: the user is
  // told.
  Play("start\nfail MAPIFolder ReadRecord times=1\nclick \"Create &Reports...\"\nanswer ok\ndialog click Command1\n"
       "quit\n");
  EXPECT_NE(error_lines().find("error injected failure"), std::string::npos) << error_lines();
}

}  // namespace
