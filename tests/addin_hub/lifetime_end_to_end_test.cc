// The add-in's life in the host: one call into Outlook that fails, or an
// end of the add-in while its own code waits on the user, never costs the
// user an edit, an activity or a working menu, and never brings the
// program down. Each case beside its control without the failure, on the
// windows' day with the Excel activity assigned to Internal first.
#include <string>

#include "tests/addin_shared/installed_addin_test.h"

namespace {

constexpr char kStart[] =
    "start\n"
    "explorer folder Tallyvane\n"
    "explorer select \"Microsoft Excel, \\\"Budget 2024.xls\\\"\"\n"
    "pick \"&Project: \" Internal\n";
constexpr char kOpenExcel[] =
    "inspector open \"[Internal] Microsoft Excel, \\\"Budget 2024.xls\\\"\" folder=Tallyvane\n";
constexpr char kTyped[] = "inspector edit SubjectBox typed\n";
constexpr char kQuestion[] = "Do you want to save your changes?";
constexpr char kFormNotInSync[] = "Form not in sync. cannot run";
// The Excel activity's row in a dump: its subject as the import made it,
// and as the user's description makes it.
constexpr char kExcelRow[] = "[Internal] Microsoft Excel, ";
constexpr char kTypedRow[] = "[Internal] Microsoft Excel, typed ";

struct Case {
  const char* name;
  const char* lines;  // after the day's start
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }
std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// `text` with each run of blanks made one, so that a dump's row reads the
// same whatever its columns' widths.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

class LifetimeEndToEndTest : public InstalledAddInTest {
 protected:
  LifetimeEndToEndTest() { PrepareTheWindowsDay(); }

  // A new session finds the Excel activity once, as `row` shows it, and
  // no copy of it.
  void ExpectTheActivityOnceAs(const std::string& row) {
    const std::string log = Play("start\ndump Tallyvane\nquit\n");
    EXPECT_EQ(Count(log, row), 1) << log;
    EXPECT_EQ(Count(log, kExcelRow), 1) << log;
    EXPECT_EQ(Count(log, "Copied From"), 0) << log;
  }
};

// A failed read while an activity window holds typed text: the window keeps
// its handler, and closing it asks and saves.
class EditSurvivesAFailedReadTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(EditSurvivesAFailedReadTest, ClosingTheWindowStillAsksAndSaves) {
  std::string out = Play(std::string(kStart) + kOpenExcel + kTyped + GetParam().lines +
                         "answer yes\ninspector close 1\nquit\n");
  EXPECT_EQ(Count(out, std::string(kQuestion) + " -> Yes"), 1) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, EditSurvivesAFailedReadTest,
    testing::Values(Case{"Control", "explorer close 1\n"},
                    // The last explorer closes over a window count that cannot be read.
                    Case{"InspectorsCount", "fail Inspectors Count times=1\nexplorer close 1\n"},
                    Case{"ExplorersCount", "fail Explorers Count times=1\nexplorer close 1\n"},
                    // Another window opens, or the user comes back to the work log, over
                    // an EntryID that cannot be read.
                    Case{"EntryIDAtASecondWindow", "fail AppointmentItem EntryID from=2 times=1\n"
                                                   "inspector open \"Microsoft Word, \\\"Quarterly report.doc\\\"\" "
                                                   "folder=Tallyvane\n"},
                    Case{"EntryIDBackInTheWorkLog", "fail AppointmentItem EntryID times=1\n"
                                                    "explorer folder Calendar\nexplorer folder Tallyvane\n"}),
    CaseName);

// One call fails while the user saves typed text in an activity window, by
// "Save and Close" or by closing with "Yes": the text is saved, or the user
// is told and the text stays in the window, whose next save keeps it.
struct SaveCase {
  std::string name;
  std::string opening;  // before the window opens
  std::string saving;   // after it opened (and the text is typed)
  int told;             // how often the user hears that nothing was saved
};
std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

class SaveSurvivesAFailedCallTest : public LifetimeEndToEndTest, public testing::WithParamInterface<SaveCase> {};

constexpr char kNotSaved[] = "The activity could not be saved. Your changes are still in the window.";

TEST_P(SaveSurvivesAFailedCallTest, TheTypedTextIsSavedOrKeptInTheWindow) {
  int code = -1;
  std::string out =
      Play(std::string(kStart) + GetParam().opening + kOpenExcel + kTyped + GetParam().saving + "quit\n", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(Count(out, kNotSaved), GetParam().told) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

const std::string kSaveAndClose = "click \"&Save and Close1\" window=inspector:1\n";
const std::string kCloseWithYes = "answer yes\ninspector close\n";
// Told once: the save that follows keeps the text.
const std::string kToldThenSaveAndClose = "answer ok\n" + kSaveAndClose + kSaveAndClose;
const std::string kToldAtCloseWithYes = "answer yes\nanswer ok\ninspector close\n";
const std::string kToldThenCloseWithYes = kToldAtCloseWithYes + kCloseWithYes;

INSTANTIATE_TEST_SUITE_P(
    Calls, SaveSurvivesAFailedCallTest,
    testing::Values(
        SaveCase{"SaveAndCloseControl", "", kSaveAndClose, 0},
        SaveCase{"CloseWithYesControl", "", kCloseWithYes, 0},
        // Which window is in front cannot be told: the button is this window's own.
        SaveCase{"ActiveWindow", "", "fail Application ActiveInspector times=1\n" + kSaveAndClose, 0},
        SaveCase{"ActiveWindowsItem", "", "fail Inspector CurrentItem times=1\n" + kSaveAndClose, 0},
        SaveCase{"ActiveWindowsEntryID", "", "fail AppointmentItem EntryID times=1\n" + kSaveAndClose, 0},
        // The window's item, or its type, cannot be read as it opens: the
        // hub's read serves the handler, or the handler reads it then.
        SaveCase{"WindowsItemAtOpen", "fail Inspector CurrentItem times=1\n", kCloseWithYes, 0},
        // Read by the hub, its look-up of an earlier handler and the
        // handler's own read, it fails each time: the window's activation
        // reads it again.
        SaveCase{"WindowsItemAtEveryReadOfItsOpen", "fail Inspector CurrentItem times=3\n", kCloseWithYes, 0},
        SaveCase{"WindowsItemsTypeAtOpen", "fail AppointmentItem TypeOf times=1\n", kCloseWithYes, 0},
        // Whether the item is an activity cannot be told at the window's
        // coming nor at its open: its activation asks again, and the window
        // gets its bar and its question.
        SaveCase{"WindowsItemsClassAtEveryReadOfItsOpen", "fail AppointmentItem MessageClass times=2\n", kCloseWithYes,
                 0},
        // Nor at its first activation: the close asks once more.
        SaveCase{"WindowsItemsClassUntilItsClose", "fail AppointmentItem MessageClass times=3\n", kCloseWithYes, 0},
        // The activity form cannot be published at a connection in the
        // running host: it is published again, without a word.
        SaveCase{"FormDescriptionAtAConnection",
                 "addin disconnect Tallyvane.Connect\nfail AppointmentItem FormDescription times=1\n"
                 "addin connect Tallyvane.Connect\n",
                 kCloseWithYes, 0},
        // The form's page, or one of its controls, cannot be read as the
        // window opens: the save reads it then.
        SaveCase{"PageAtOpen", "fail Inspector ModifiedFormPages times=1\n", kSaveAndClose, 0},
        SaveCase{"SubjectControlAtOpen", "fail FormPage Controls from=3 times=1\n", kSaveAndClose, 0},
        SaveCase{"ProjectControlAtOpenThenCloseWithYes", "fail FormPage Controls times=1\n", kCloseWithYes, 0},
        // The subject cannot be written, or the application it is built on
        // cannot be read: nothing half written is saved.
        SaveCase{"SubjectAtSaveAndClose", "", "fail AppointmentItem Subject times=1\n" + kToldThenSaveAndClose, 1},
        SaveCase{"SubjectAtCloseWithYes", "", "fail AppointmentItem Subject times=1\n" + kToldThenCloseWithYes, 1},
        SaveCase{"ApplicationAtSaveAndClose", "",
                 "fail AppointmentItem UserProperties times=1\n" + kToldThenSaveAndClose, 1},
        SaveCase{"ApplicationAtCloseWithYes", "",
                 "fail AppointmentItem UserProperties times=1\n" + kToldThenCloseWithYes, 1},
        // The save fails twice: the text, written into the item, still
        // waits for its save when the window is closed again, which asks as
        // for any edit; "Yes" tells again and the window stays open with it.
        SaveCase{"SaveTwiceAtSaveAndClose", "",
                 "fail AppointmentItem Save times=2\nanswer ok\n" + kSaveAndClose + kToldAtCloseWithYes + kSaveAndClose,
                 2},
        SaveCase{"SaveTwiceAtCloseWithYes", "",
                 "fail AppointmentItem Save times=2\n" + kToldAtCloseWithYes + kToldThenCloseWithYes, 2},
        // The save of a "Yes" fails as the program quits: the window stays,
        // the add-in's end asks again, and "Yes" saves the edit before the end.
        SaveCase{"SaveAtQuitWithYes", "", "fail AppointmentItem Save times=1\nanswer yes\nanswer ok\nanswer yes\n", 1},
        // Outlook's own save keeps the edit after "Save and Close" failed:
        // the close then finds nothing left to ask about.
        SaveCase{"OutlooksOwnSaveAfterAFailedSave", "",
                 "fail AppointmentItem Save times=1\nanswer ok\n" + kSaveAndClose + "inspector save\ninspector close\n", 1}),
    [](const testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// The save that a close makes without keeping the user's edits, after
// "No" or with nothing changed, fails: the window closes all the same,
// without a word, and the activity stays as it was last saved.
class CloseWithoutEditsTest : public LifetimeEndToEndTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(CloseWithoutEditsTest, TheWindowClosesAndTheActivityStaysAsSaved) {
  std::string out = Play(std::string(kStart) + GetParam().opening + kOpenExcel + GetParam().saving +
                         "inspector close 1\nwindows\nquit\n");
  EXPECT_EQ(Count(out, "inspector:1"), 0) << out;
  EXPECT_EQ(Count(out, kNotSaved), GetParam().told) << out;
  ExpectTheActivityOnceAs(kExcelRow);
  const std::string log = Play("start\ndump Tallyvane\nquit\n");
  EXPECT_EQ(Count(log, "typed"), 0);
  // Its times, day and project as assigned before the window opened.
  EXPECT_EQ(Count(Squeezed(log),
                  "[Internal] Microsoft Excel, \"Budget 2024.xls\" 2024-03-11 10:15 2024-03-11 10:40 25 Microsoft Excel "
                  "2024-03-11 00:00 10:15 Internal \"Budget 2024.xls\""),
            1)
      << log;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CloseWithoutEditsTest,
    testing::Values(SaveCase{"NoControl", "", "inspector edit SubjectBox typed\nanswer no\n", 0},
                    SaveCase{"NoWithAFailedSave", "",
                             "inspector edit SubjectBox typed\nfail AppointmentItem Save times=1\nanswer no\n", 0},
                    SaveCase{"UnchangedControl", "", "", 0},
                    SaveCase{"UnchangedWithAFailedSave", "", "fail AppointmentItem Save times=1\n", 0},
                    // A control of the page cannot be read as the window opens:
                    // the close reads it then, and finds it as the item holds it,
                    // unchanged (no question is answered here).
                    SaveCase{"UnchangedWithTheProjectControlUnreadAtOpen", "fail FormPage Controls from=1 times=1\n", "",
                             0},
                    SaveCase{"UnchangedWithTheKeywordControlUnreadAtOpen", "fail FormPage Controls from=2 times=1\n", "",
                             0},
                    SaveCase{"UnchangedWithTheSubjectControlUnreadAtOpen", "fail FormPage Controls from=3 times=1\n", "",
                             0},
                    SaveCase{"UnchangedWithTheEndControlUnreadAtOpen", "fail FormPage Controls from=8 times=1\n", "",
                             0},
                    // A saved value cannot be read as the window opens: "No" puts
                    // nothing back, and the item stays as last saved.
                    SaveCase{"NoWithTheSavedProjectUnreadAtOpen", "fail UserProperty Value from=2 times=1\n",
                             "answer no\n", 0},
                    SaveCase{"NoWithTheSavedStartUnreadAtOpen", "fail AppointmentItem Start from=1 times=1\n",
                             "answer no\n", 0},
                    SaveCase{"NoToAnEditWithTheSavedStartUnreadAtOpen", "fail AppointmentItem Start from=1 times=1\n",
                             "inspector edit SubjectBox typed\nanswer no\n", 0},
                    // Whether it is an activity is told only at the close: the
                    // window was never set up, and its "No" puts nothing back.
                    SaveCase{"NoToAnEditWithTheClassUnreadUntilTheClose", "fail AppointmentItem MessageClass times=3\n",
                             "inspector edit SubjectBox typed\nanswer no\n", 0},
                    // "Save and Close" failed and the user is told: "No" drops the
                    // edit written into the item and saves nothing, whether or not
                    // the store is back.
                    SaveCase{"NoAfterAFailedSave", "",
                             "inspector edit SubjectBox typed\nfail AppointmentItem Save times=1\nanswer ok\n" +
                                 kSaveAndClose + "answer no\n",
                             1},
                    SaveCase{"NoWhileTheSaveKeepsFailing", "",
                             "inspector edit SubjectBox typed\nfail AppointmentItem Save\nanswer ok\n" + kSaveAndClose +
                                 "answer no\n",
                             1},
                    // The edit is written in part (the subject, not the
                    // description) and the user is told: "No" saves nothing of it.
                    SaveCase{"NoAfterAWriteInPart", "",
                             "inspector edit SubjectBox typed\nfail AppointmentItem BillingInformation from=2 times=1\n"
                             "answer ok\n" +
                                 kSaveAndClose + "answer no\n",
                             1}),
    [](const testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// "Save and Close" failed and the user is told: the edit, written into the
// item, waits in the window, and closing it, quitting or disconnecting the
// add-in asks about it as about any edit, once; the answer holds.
struct WaitingEditCase {
  const char* name;
  std::string failing;  // the rule under the failed save
  std::string closing;  // after it, to the session's end
  bool kept;            // whether a new session finds the edit
  int listed;           // how often the window is listed as still open
};
std::ostream& operator<<(std::ostream& out, const WaitingEditCase& c) { return out << c.name; }

class WaitingEditTest : public LifetimeEndToEndTest, public testing::WithParamInterface<WaitingEditCase> {};

TEST_P(WaitingEditTest, TheCloseAsksAndTheAnswerHolds) {
  int code = -1;
  std::string out = Play(std::string(kStart) + kOpenExcel + kTyped + GetParam().failing + "answer ok\n" +
                             "click \"&Save and Close1\"\n" + GetParam().closing,
                         &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(Count(out, kNotSaved), 1) << out;
  EXPECT_EQ(Count(out, kQuestion), 1) << out;
  EXPECT_EQ(Count(out, "inspector:1"), GetParam().listed) << out;
  ExpectTheActivityOnceAs(GetParam().kept ? kTypedRow : "[Internal] Microsoft Excel, \"Budget 2024.xls\" ");
  EXPECT_EQ(Count(Play("start\ndump Tallyvane\nquit\n"), "typed") > 0, GetParam().kept);
}

const std::string kSaveOnce = "fail AppointmentItem Save times=1\n";
const std::string kSaveAlways = "fail AppointmentItem Save\n";

INSTANTIATE_TEST_SUITE_P(
    Answers, WaitingEditTest,
    testing::Values(WaitingEditCase{"YesOnceTheStoreIsBack", kSaveOnce, "answer yes\ninspector close 1\nwindows\nquit\n",
                                    true, 0},
                    // The window stays with the edit, whose next save keeps it.
                    WaitingEditCase{"Cancel", kSaveAlways,
                                    "answer cancel\ninspector close 1\nwindows\nfail clear\nclick \"&Save and Close1\"\n"
                                    "quit\n",
                                    true, 1},
                    WaitingEditCase{"QuitWithYes", kSaveOnce, "answer yes\nquit\n", true, 0},
                    WaitingEditCase{"QuitWithNo", kSaveOnce, "answer no\nquit\n", false, 0},
                    // The window outlives the add-in: the host's own close then
                    // drops whatever the add-in did not save.
                    WaitingEditCase{"DisconnectWithYes", kSaveOnce,
                                    "answer yes\naddin disconnect Tallyvane.Connect\ninspector close 1\nquit\n", true, 0},
                    WaitingEditCase{"DisconnectWithNo", kSaveOnce,
                                    "answer no\naddin disconnect Tallyvane.Connect\ninspector close 1\nquit\n", false, 0}),
    [](const testing::TestParamInfo<WaitingEditCase>& info) { return std::string(info.param.name); });

// Opening an activity whose subject, or even class, cannot be read copies
// nothing: the work log keeps the activity once.
class OpenCopiesNothingTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(OpenCopiesNothingTest, TheActivityStaysOne) {
  std::string out = Play(std::string(kStart) + GetParam().lines + kOpenExcel + "inspector close\nfail clear\nquit\n");
  EXPECT_EQ(Count(out, "Do you want"), 0) << out;
  ExpectTheActivityOnceAs(kExcelRow);
}

INSTANTIATE_TEST_SUITE_P(Reads, OpenCopiesNothingTest,
                         testing::Values(Case{"Control", ""}, Case{"Subject", "fail AppointmentItem Subject times=1\n"},
                                         Case{"MessageClassOnce", "fail AppointmentItem MessageClass times=1\n"},
                                         Case{"MessageClassAlways", "fail AppointmentItem MessageClass\n"}),
                         CaseName);

// A second explorer closes while the first one's caption cannot be read:
// the first keeps its handler, and its menu still works.
class CaptionTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(CaptionTest, AnExplorerWhoseCaptionFailsKeepsItsMenu) {
  std::string out = Play(std::string(kStart) + "explorer open Tallyvane\n" + GetParam().lines +
                         "explorer close 2\nclick \"&About Tallyvane\" window=explorer:1\ndialog show\nquit\n");
  EXPECT_EQ(Count(out, "dialog \"About\" (AboutBoxForm)"), 2) << out;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), "Removed dead"), 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, CaptionTest,
                         testing::Values(Case{"Control", ""}, Case{"Caption", "fail Explorer Caption times=1\n"}),
                         CaseName);

// Two explorers are open when the add-in comes, and one read of Outlook's
// window lists fails at its start: each explorer still gets its product
// menu, whose About box opens.
class MenuInEveryExplorerTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(MenuInEveryExplorerTest, AboutOpensInEach) {
  std::string out = Play(std::string("explorer open Calendar\n") + GetParam().lines +
                         "start\nfail clear\n"
                         "click \"&About Tallyvane\" window=explorer:1\ndialog click OK\n"
                         "click \"&About Tallyvane\" window=explorer:2\ndialog click OK\nquit\n");
  EXPECT_EQ(Count(out, "dialog \"About\" (AboutBoxForm)"), 2) << out;
  EXPECT_EQ(Count(out, kFormNotInSync), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, MenuInEveryExplorerTest,
    testing::Values(Case{"Control", ""},
                    // The connection counts the windows, then the hub reads the explorers.
                    Case{"ExplorersCountAtTheConnection", "fail Explorers Count from=1 times=1\n"},
                    Case{"InspectorsCountAtTheConnection", "fail Inspectors Count from=1 times=1\n"},
                    Case{"InspectorsAtTheConnection", "fail Application Inspectors from=1 times=1\n"},
                    Case{"ExplorersList", "fail Application Explorers from=4 times=1\n"},
                    Case{"ExplorersCount", "fail Explorers Count from=2 times=1\n"},
                    Case{"FirstExplorer", "fail Explorers Item from=1 times=1\n"},
                    Case{"SecondExplorer", "fail Explorers Item from=2 times=1\n"},
                    // The activity form is published again: a failed call is
                    // no form out of sync.
                    Case{"FormTemplate", "fail Application CreateItemFromTemplate times=1\n"},
                    Case{"FormDescription", "fail AppointmentItem FormDescription times=1\n"}),
    CaseName);

// Outlook's explorers cannot be read as the add-in starts, the read failing
// twice: each explorer gets its menu at the next event the add-in hears,
// a mail arriving or an explorer's activation, and its About box opens.
struct MenuCase {
  const char* name;
  const char* fault;  // before the start
  const char* event;  // after it
};
std::ostream& operator<<(std::ostream& out, const MenuCase& c) { return out << c.name; }

class MenuAfterTwoFailedReadsTest : public LifetimeEndToEndTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuAfterTwoFailedReadsTest, AboutOpensInEachExplorer) {
  std::string out = Play(std::string("explorer open Calendar\n") + GetParam().fault + "start\nfail clear\n" +
                         GetParam().event +
                         "click \"&About Tallyvane\" window=explorer:1\ndialog click OK\n"
                         "click \"&About Tallyvane\" window=explorer:2\ndialog click OK\nquit\n");
  EXPECT_EQ(Count(out, "dialog \"About\" (AboutBoxForm)"), 2) << out;
}

constexpr char kMailArrives[] = "mail deliver subject=Hello from=ann@example.com to=me@example.com\n";

INSTANTIATE_TEST_SUITE_P(
    Reads, MenuAfterTwoFailedReadsTest,
    testing::Values(MenuCase{"Control", "", kMailArrives},
                    MenuCase{"ExplorersList", "fail Application Explorers from=3 times=2\n", kMailArrives},
                    MenuCase{"ExplorersCount", "fail Explorers Count from=2 times=2\n", kMailArrives},
                    // The second explorer is read first.
                    MenuCase{"SecondExplorer", "fail Explorers Item from=1 times=2\n", kMailArrives},
                    MenuCase{"FirstExplorer", "fail Explorers Item from=2 times=2\n", "explorer activate 2\n"}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Outlook's item windows cannot be watched as the add-in starts, the read
// failing twice: they are watched from the next event of an explorer on,
// and an activity window opened before it or after it gets its bar and its
// question, its typed text its save.
struct WatchCase {
  const char* name;
  const char* fault;   // before the start
  bool open_at_start;  // the window open before the add-in comes
};
std::ostream& operator<<(std::ostream& out, const WatchCase& c) { return out << c.name; }

class ItemWindowsWatchedTest : public LifetimeEndToEndTest, public testing::WithParamInterface<WatchCase> {};

TEST_P(ItemWindowsWatchedTest, AnActivityWindowStillSavesItsEdits) {
  Play(std::string(kStart) + "quit\n");
  const std::string open = GetParam().open_at_start ? kOpenExcel : "";
  const std::string later = GetParam().open_at_start ? "" : kOpenExcel;
  std::string out = Play(GetParam().fault + open + "start\nexplorer event Activate\n" + later +
                         "bars window=inspector:1\n" + kTyped + "answer yes\ninspector close 1\nquit\n");
  EXPECT_EQ(Count(out, "bar \"Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, std::string(kQuestion) + " -> Yes"), 1) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ItemWindowsWatchedTest,
    testing::Values(WatchCase{"OpenAtStartControl", "", true}, WatchCase{"OpenedLaterControl", "", false},
                    WatchCase{"OpenAtStart", "fail Application Inspectors times=2\n", true},
                    WatchCase{"OpenedLater", "fail Application Inspectors times=2\n", false}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// The day's import while one call on an activity fails: its start not
// written to a new activity, or not read from one it extends, or the
// extended activity not saved. The next session's work log holds the
// day's four activities with their clean spans, each once.
class ImportSurvivesAFailedCallTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(ImportSurvivesAFailedCallTest, TheNextSessionHoldsTheCleanDay) {
  Play(std::string(GetParam().lines) + "start\nexplorer folder Tallyvane\nquit\n");
  const std::string log = Play("start\nexplorer folder Tallyvane\ndump Tallyvane\nquit\n");
  for (const char* span : {"2024-03-11 09:00  2024-03-11 09:10  10 ", "2024-03-11 09:20  2024-03-11 10:00  40 ",
                           "2024-03-11 10:00  2024-03-11 10:10  10 ", "2024-03-11 10:15  2024-03-11 10:40  25 "}) {
    EXPECT_EQ(Count(log, span), 1) << span << "\n" << log;
  }
  // The day column: one row per activity.
  EXPECT_EQ(Count(log, "  2024-03-11 00:00  "), 4) << log;
}

INSTANTIATE_TEST_SUITE_P(Calls, ImportSurvivesAFailedCallTest,
                         testing::Values(Case{"Control", ""},
                                         Case{"StartOfANewActivity", "fail AppointmentItem Start from=1 times=1\n"},
                                         Case{"StartOfAnExtendedActivity", "fail AppointmentItem Start from=3 times=1\n"},
                                         Case{"SaveOfAnExtendedActivity", "fail AppointmentItem Save from=2 times=1\n"}),
                         CaseName);

// The add-in ends while the user's save waits on the host: at the progress
// dialog of the past days' apply, or at the report's. Nothing crashes; an
// edit the user saved, or confirmed with Yes, is in the store once.
class EndDuringAPumpTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(EndDuringAPumpTest, TheUsersSaveIsKept) {
  int code = -1;
  std::string out =
      Play(std::string(kStart) + kOpenExcel + kTyped + "inspector edit ApplyCheckBox true\n" + GetParam().lines, &code);
  EXPECT_EQ(code, 0) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndDuringAPumpTest,
    testing::Values(Case{"Control", "click \"&Save and Close1\"\nquit\n"},
                    Case{"QuitAtSaveAndClose", "at ProgressBarForm 1 quit\nclick \"&Save and Close1\"\n"},
                    Case{"DisconnectAtSaveAndClose", "at ProgressBarForm 1 addin disconnect Tallyvane.Connect\n"
                                                     "click \"&Save and Close1\"\nquit\n"},
                    Case{"QuitAtCloseWithYes", "answer yes\nat ProgressBarForm 1 quit\ninspector close\n"},
                    Case{"DisconnectAtCloseWithYes", "answer yes\nat ProgressBarForm 1 addin disconnect "
                                                     "Tallyvane.Connect\ninspector close\nquit\n"}),
    CaseName);

// The save of a window whose "apply to past days" is ticked fails once, or
// the clear of the tick that goes before it fails at its second try as
// well (saved, the item would open ticked, and its next save would apply
// the project to the past days again unasked): the window keeps the tick
// with the rest of the edit, and its next save applies the project to the
// past days.
constexpr char kSaveFails[] = "fail AppointmentItem Save times=1\n";
// The tick's clear is the seventh call of a user property's value from here.
constexpr char kClearFails[] = "fail UserProperty Value from=7 times=2\n";
constexpr char kSaveAndCloseTold[] = "answer ok\nclick \"&Save and Close1\"\n";
constexpr char kCloseWithYesTold[] = "answer yes ok\ninspector close 1\n";
const std::string kSaveFailsAtSaveAndClose = std::string(kSaveFails) + kSaveAndCloseTold;
const std::string kSaveFailsAtCloseWithYes = std::string(kSaveFails) + kCloseWithYesTold;
const std::string kClearFailsAtSaveAndClose = std::string(kClearFails) + kSaveAndCloseTold;
const std::string kClearFailsAtCloseWithYes = std::string(kClearFails) + kCloseWithYesTold;

class ApplyTickSurvivesAFailedSaveTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(ApplyTickSurvivesAFailedSaveTest, TheNextSaveApplies) {
  std::string out = Play(std::string(kStart) + kOpenExcel + kTyped + "inspector edit ApplyCheckBox true\n" +
                         GetParam().lines +
                         "inspector show ApplyCheckBox\nanswer yes\ninspector close 1\nquit\n");
  EXPECT_EQ(Count(out, kNotSaved), 1) << out;
  EXPECT_EQ(Count(out, "control ApplyCheckBox \"True\""), 1) << out;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), "ApplyProject called"), 1);
  ExpectTheActivityOnceAs(kTypedRow);
}

INSTANTIATE_TEST_SUITE_P(Calls, ApplyTickSurvivesAFailedSaveTest,
                         testing::Values(Case{"AtSaveAndClose", kSaveFailsAtSaveAndClose.c_str()},
                                         Case{"AtCloseWithYes", kSaveFailsAtCloseWithYes.c_str()},
                                         Case{"TickNotClearedAtSaveAndClose", kClearFailsAtSaveAndClose.c_str()},
                                         Case{"TickNotClearedAtCloseWithYes", kClearFailsAtCloseWithYes.c_str()}),
                         CaseName);

// The same failed save, then Outlook's own save: the values written before
// are stored by it, and so is their tick applied, once.
TEST_F(LifetimeEndToEndTest, AKeptApplyTickAppliesAtOutlooksOwnSave) {
  std::string out = Play(std::string(kStart) + kOpenExcel + kTyped + "inspector edit ApplyCheckBox true\n" +
                         "fail AppointmentItem Save times=1\nanswer ok\nclick \"&Save and Close1\"\n" +
                         "inspector save\ninspector close 1\nquit\n");
  EXPECT_EQ(Count(out, kNotSaved), 1) << out;
  EXPECT_EQ(Count(out, kQuestion), 0) << out;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), "ApplyProject called"), 1);
  ExpectTheActivityOnceAs(kTypedRow);
}

// The settings dialog applies a project to past days, from an explorer or
// from an activity window, and the add-in ends at that apply's progress
// dialog: the dialog goes with the add-in, and nothing crashes.
class SettingsApplyEndTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(SettingsApplyEndTest, NothingCrashes) {
  int code = -1;
  std::string out = Play(std::string(kStart) + GetParam().lines, &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(Count(out, "Apply to past activities? -> Yes"), 1) << out;
  ExpectTheActivityOnceAs(kExcelRow);
}

constexpr char kApplyPast[] =
    "dialog pick ProjectComboBox Internal\ndialog tick ApplyPastCheck on\ndialog set DaysText 2\nanswer yes\n";
const std::string kFromExplorer = std::string("click \"Se&ttings...\"\n") + kApplyPast;
const std::string kFromWindow = std::string(kOpenExcel) + "click \"Pro&ject Settings...\"\n" + kApplyPast;
constexpr char kQuitAt[] = "at ProgressBarForm 1 quit\ndialog close\n";
constexpr char kDisconnectAt[] = "at ProgressBarForm 1 addin disconnect Tallyvane.Connect\ndialog close\nquit\n";
// Case keeps its lines by pointer: the scripts live as long as the program.
const std::string kApplyControl = kFromExplorer + "dialog close\nquit\n";
const std::string kApplyQuit = kFromExplorer + kQuitAt;
const std::string kApplyDisconnect = kFromExplorer + kDisconnectAt;
const std::string kWindowApplyDisconnect = kFromWindow + kDisconnectAt;

INSTANTIATE_TEST_SUITE_P(Ends, SettingsApplyEndTest,
                         testing::Values(Case{"Control", kApplyControl.c_str()},
                                         Case{"QuitAtTheCloseBox", kApplyQuit.c_str()},
                                         Case{"DisconnectAtTheCloseBox", kApplyDisconnect.c_str()},
                                         Case{"DisconnectAtTheActivityWindowsCloseBox", kWindowApplyDisconnect.c_str()}),
                         CaseName);

TEST_F(LifetimeEndToEndTest, ADisconnectionDuringAReportSendsNothing) {
  const std::string report =
      "click \"Create &Reports...\"\ndialog pick SingleReportTypeCombo Project\ndialog tick HTMLOption on\n";
  std::string out = Play(std::string(kStart) + report + "dialog click Command1\noutbox\nquit\n");
  EXPECT_EQ(Count(out, "displayed \"Tallyvane Report"), 1) << out;
  int code = -1;
  out = Play("start\n" + report + "at ProgressBarForm 1 addin disconnect Tallyvane.Connect\n"
             "dialog click Command1\noutbox\nquit\n",
             &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(Count(out, "Tallyvane Report"), 0) << out;
}

// The add-in is disconnected under an activity window with typed text: the
// window's own question comes, and the answer holds.
struct Answer {
  const char* name;
  const char* answer;
  const char* stored;  // the activity's row as a new session finds it
};
std::ostream& operator<<(std::ostream& out, const Answer& a) { return out << a.name; }

class DisconnectWithEditsTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Answer> {};

TEST_P(DisconnectWithEditsTest, TheWindowAsksFirst) {
  std::string out = Play(std::string(kStart) + kOpenExcel + kTyped + "answer " + GetParam().answer +
                         "\naddin disconnect Tallyvane.Connect\ninspector save\ninspector close\nquit\n");
  EXPECT_EQ(Count(out, kQuestion), 1) << out;
  ExpectTheActivityOnceAs(GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DisconnectWithEditsTest,
    testing::Values(Answer{"Yes", "yes", kTypedRow},
                    Answer{"No", "no", "[Internal] Microsoft Excel, \"Budget 2024.xls\" "},
                    // Left in the window: the user's own save keeps it.
                    Answer{"Cancel", "cancel", "  typed  "}),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

// The program quits with typed text in an activity window: the window's
// question comes once and "Yes" saves it, also when the host cannot read its
// window list at its shut-down and leaves the window to the add-in's
// disconnection.
class QuitWithEditsTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(QuitWithEditsTest, TheWindowAsksAndYesSaves) {
  int code = -1;
  std::string out =
      Play(std::string(kStart) + kOpenExcel + kTyped + "answer yes\n" + GetParam().lines + "quit\n", &code);
  // The failed read is reported: the quit's line fails.
  EXPECT_EQ(code, std::string(GetParam().lines).empty() ? 0 : 1) << out;
  EXPECT_EQ(Count(out, std::string(kQuestion) + " -> Yes"), 1) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

INSTANTIATE_TEST_SUITE_P(Reads, QuitWithEditsTest,
                         testing::Values(Case{"Control", ""},
                                         Case{"WindowListAtTheShutDown", "fail Application Inspectors times=1\n"}),
                         CaseName);

// Switched off and on again in the running host (its add-in list): the new
// connection starts at once, gives each open window its controls once,
// leaves none of the old connection's behind, and looks after the activity
// window opened before it. Zero cycles is the control.
class ReconnectTest : public LifetimeEndToEndTest, public testing::WithParamInterface<int> {};

TEST_P(ReconnectTest, AConnectionInTheRunningHostWorksAsAtStartUp) {
  std::string script = std::string(kStart) + kOpenExcel;
  for (int cycle = 0; cycle < GetParam(); ++cycle) {
    script += "addin disconnect Tallyvane.Connect\naddin connect Tallyvane.Connect\n";
  }
  std::string out = Play(script + "bars window=explorer:1\nbars window=inspector:1\n" + kTyped +
                         "click \"&About Tallyvane\" window=explorer:1\ndialog show\n"
                         "answer yes\ninspector close 1\nquit\n");
  EXPECT_EQ(Count(out, "popup \"&Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, "combo \"&Project: \""), 1) << out;
  EXPECT_EQ(Count(out, "bar \"Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, "dialog \"About\" (AboutBoxForm)"), 2) << out;
  EXPECT_EQ(Count(out, std::string(kQuestion) + " -> Yes"), 1) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

INSTANTIATE_TEST_SUITE_P(Cycles, ReconnectTest, testing::Values(0, 1, 2));

// Whether the window open before the connection shows an activity cannot
// be told at the first ask, or at any of the connection's: it is asked
// again, at the latest at the window's next activation, and the window gets
// its bar and its question at the close.
class ConnectionAsksAgainTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(ConnectionAsksAgainTest, AnOpenWindowIsAnActivityOnceItCanBeTold) {
  std::string out = Play(std::string(kStart) + kOpenExcel + "addin disconnect Tallyvane.Connect\n" +
                         GetParam().lines +
                         "addin connect Tallyvane.Connect\nfail clear\ninspector activate 1\n"
                         "bars window=inspector:1\n" + kTyped + "answer yes\ninspector close 1\nquit\n");
  EXPECT_EQ(Count(out, "bar \"Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, std::string(kQuestion) + " -> Yes"), 1) << out;
  ExpectTheActivityOnceAs(kTypedRow);
}

// The connection reads the class of the form it publishes first.
INSTANTIATE_TEST_SUITE_P(Reads, ConnectionAsksAgainTest,
                         testing::Values(Case{"Control", ""},
                                         Case{"ClassAtTheFirstAsk", "fail AppointmentItem MessageClass from=2 times=1\n"},
                                         Case{"ClassAtEveryAsk", "fail AppointmentItem MessageClass from=2 times=3\n"}),
                         CaseName);

// The product's bar of an activity window cannot be made as the window
// opens, or as a connection comes to the open window, or "Standard", whose
// controls it copies, cannot be read then: the window's next activation
// makes the whole bar, once, however often it comes, in the place of
// "Standard", and its settings button works.
constexpr char kReconnect[] = "addin disconnect Tallyvane.Connect\naddin connect Tallyvane.Connect\n";

class BarMadeAtTheNextActivationTest : public LifetimeEndToEndTest, public testing::WithParamInterface<Case> {};

TEST_P(BarMadeAtTheNextActivationTest, TheWindowHasItsBarOnce) {
  std::string out = Play(std::string(kStart) + GetParam().lines +
                         "fail clear\ninspector activate 1\ninspector activate 1\nbars window=inspector:1\n"
                         "click \"Pro&ject Settings...\" window=inspector:1\nquit\n");
  EXPECT_EQ(Count(out, "bar \"Tallyvane\""), 1) << out;
  EXPECT_EQ(Count(out, "Pro&ject Settings..."), 2) << out;
  EXPECT_EQ(Count(out, "(ProjectSettingsForm)"), 1) << out;
  EXPECT_EQ(Count(out, "bar \"Standard\" hidden"), 1) << out;
  // The save button with Outlook's face, and the controls copied from
  // "Standard" (each there and in the product's bar).
  EXPECT_EQ(Count(out, "button \"&Save and Close\" tag=\"&Save and Close1\" id=1975"), 1) << out;
  EXPECT_EQ(Count(out, "button \"&Tallyvane Help\""), 1) << out;
  for (const char* copied : {"button \"&Delete\" id=478", "popup \"Previous Item\"", "popup \"Next Item\""}) {
    EXPECT_EQ(Count(out, copied), 2) << copied << "\n" << out;
  }
}

// The window is open when the add-in is switched off and on again.
const std::string kReconnectControl = std::string(kOpenExcel) + kReconnect;
const std::string kBarsAtTheOpen = std::string("fail Inspector CommandBars from=2 times=1\n") + kOpenExcel;
// The first read of the window's bars looks for "Standard".
const std::string kStandardAtTheOpen = std::string("fail Inspector CommandBars from=1 times=1\n") + kOpenExcel;
// The disconnection reads the window's bars twice to take its bar away.
const std::string kBarsAtAConnection =
    std::string(kOpenExcel) + "fail Inspector CommandBars from=4 times=1\n" + kReconnect;

INSTANTIATE_TEST_SUITE_P(Calls, BarMadeAtTheNextActivationTest,
                         testing::Values(Case{"OpenControl", kOpenExcel},
                                         Case{"CommandBarsAtTheOpen", kBarsAtTheOpen.c_str()},
                                         Case{"StandardBarAtTheOpen", kStandardAtTheOpen.c_str()},
                                         Case{"ConnectionControl", kReconnectControl.c_str()},
                                         Case{"CommandBarsAtAConnection", kBarsAtAConnection.c_str()}),
                         CaseName);

TEST_F(LifetimeEndToEndTest, ADisconnectionWithoutEditsAsksNothing) {
  std::string out =
      Play(std::string(kStart) + kOpenExcel + "addin disconnect Tallyvane.Connect\ninspector close\nquit\n");
  EXPECT_EQ(Count(out, kQuestion), 0) << out;
}

}  // namespace
