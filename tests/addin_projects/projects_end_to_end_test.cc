// Projects in the host: the user edits projects in the settings dialog,
// enters the work log so the tracked day is imported, and assigns projects
// from the toolbar's combo, the menu's dialog and the calendar; the store
// lives on in the registry for the next session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/outlook/application.h"
#include "platform/outlook/folder.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/views.h"
#include "tests/addin_shared/in_process_host.h"
#include "tests/addin_shared/installed_addin_test.h"
#include "tests/support/running_tracker.h"

namespace {

constexpr const char* kBudget = "Microsoft Excel, \"Budget 2024.xls\"";
constexpr const char* kReport = "Microsoft Word, \"Quarterly report.doc\"";
constexpr const char* kWiki = "Mozilla Firefox, \"Project wiki\" (https://wiki.example.com/apollo/Plan)";
constexpr const char* kLunch = "Microsoft Outlook (reading), \"Team lunch\" (Inbox Folder) - Ann Lee";

// Script text for a subject: quotes and backslashes escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One stored project as "ProjectXML" holds it.
std::string Piece(const std::string& name, const std::string& subject_rule, char precedence) {
  return "<project><name>" + name + "</name><subjrules>" + subject_rule +
         "</subjrules><peoplerules></peoplerules><notsubjrules></notsubjrules><precedence>" + precedence +
         "</precedence><bcmbillable>False</bcmbillable></project>|";
}

// A save and a remove in the settings dialog whose registry write is
// refused ("could not be saved"), each with an activity of the day the
// toolbar's box can pick Wish for.
struct RefusedEdit {
  const char* refused;
  std::string edit;     // the dialog's edit, before the write refused
  std::string confirm;  // the answer asked before the click that writes
  std::string click;
  std::string project;  // the project the refused write was about
  bool stored;          // as it was before the dialog
  // The activity the toolbar's pick is made for, one a refused edit: the
  // pick puts the project into its subject for good; and the rule the
  // pick teaches Wish, the document's name.
  std::string activity, learned;
};
const RefusedEdit kRefusedEdits[] = {
    {"a new project saved", "dialog type ProjectComboBox Acme\ndialog type SubjectText budget\n", "",
     "dialog click SaveButton\n", "Acme", false, kBudget, "&quot;Microsoft Excel, &quot;Budget 2024.xls&quot;&quot;"},
    {"a project removed", "dialog pick ProjectComboBox Critical\n", "answer yes\n", "dialog click DeleteButton\n",
     "Critical", true, kReport, "&quot;Microsoft Word, &quot;Quarterly report.doc&quot;&quot;"},
};

class ProjectsEndToEndTest : public InstalledAddInTest {
 protected:
  // The day: a spreadsheet 09:00-09:30, a document 09:30-10:00, a wiki
  // page 10:00-10:10 and a mail 10:10-10:20.
  ProjectsEndToEndTest() {
    std::ofstream(Data("tracker_granules20240311.out"))
        << "<header></header>\n"
        << "<slot><StartTime>32400</StartTime><EndTime>34200</EndTime><AppType>3</AppType><KeyEntry>1</KeyEntry>"
           "<ExcelDocName>Budget 2024.xls</ExcelDocName></slot>\n"
        << "<slot><StartTime>34200</StartTime><EndTime>36000</EndTime><AppType>2</AppType><KeyEntry>1</KeyEntry>"
           "<WordDocName>Quarterly report.doc</WordDocName></slot>\n"
        << "<slot><StartTime>36000</StartTime><EndTime>36600</EndTime><AppType>6</AppType><KeyEntry>1</KeyEntry>"
           "<WindowText>Project wiki - Mozilla Firefox</WindowText>"
           "<URL>https://wiki.example.com/apollo/Plan</URL></slot>\n"
        << "<slot><StartTime>36600</StartTime><EndTime>37200</EndTime><AppType>5</AppType><KeyEntry>1</KeyEntry>"
           "<OutlookSubject>Team lunch</OutlookSubject><OutlookFolder>Inbox</OutlookFolder>"
           "<OutlookFrom>Ann Lee</OutlookFrom></slot>\n"
        // The first line of the granule the tracker's granularizer is still
        // writing (for the whole test): the import leaves it to a later run.
        << "<slot><StartTime>37200</StartTime><EndTime>37500</EndTime><AppType>8</AppType><KeyEntry>1</KeyEntry>"
           "<WindowText>still written - Notepad</WindowText></slot>\n";
  }

  // The dump's line for an item of `subject`, or "" when it has none.
  static std::string Row(const std::string& dump, const std::string& subject) {
    size_t at = dump.find("\n" + subject + "  ");
    if (at == std::string::npos) return "";
    return dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
  }

  // The XML of a view of the work-log folder, read from the store the host left.
  static std::string WorkLogViewXml(const std::string& view) {
    auto app = platform::outlook::Application::Open("Default");
    auto calendar = app->GetNamespace("MAPI")->GetDefaultFolder(9);
    return calendar->Folders()->Item("Tallyvane")->Views()->Item(view)->XML();
  }

  testing_support::GranularizerWriting writing_;
};

TEST_F(ProjectsEndToEndTest, ProjectsAddedInSettingsAssignTheDayAndLoadInTheNextSession) {
  std::string first = Play(
      "click \"Se&ttings...\"\n"
      "dialog type ProjectComboBox Acme\n"
      "dialog type SubjectText \"budget, \\\"quarterly report\\\"\"\n"
      "dialog pick PrecedenceCombo High\n"
      "dialog click SaveButton\n"
      "dialog type ProjectComboBox Beacon\n"
      "dialog type SubjectText wiki\n"
      "dialog pick PrecedenceCombo Low\n"
      "dialog click SaveandCloseButton\n"
      "explorer folder Tallyvane\n"
      "explorer select " + Quoted(kLunch) + "\n"
      "pick \"&Project: \" Beacon\n"
      "dump Tallyvane\n");
  EXPECT_NE(Row(first, std::string("[Acme] ") + kBudget), "") << first;
  EXPECT_NE(Row(first, std::string("[Acme] ") + kReport), "") << first;
  EXPECT_NE(Row(first, std::string("[Beacon] ") + kWiki), "") << first;
  EXPECT_NE(Row(first, std::string("[Beacon] ") + kLunch), "") << first;

  // High, then the five defaults (Medium), then Low; the documents that
  // got Acme taught it their names.
  const std::string list = "Acme|Critical|Other|Personal|Supportive|Wish|Beacon";
  const std::string xml =
      Piece("Acme",
            "budget, &quot;quarterly report&quot;,&quot;Microsoft Excel, &quot;Budget 2024.xls&quot;&quot;,"
            "&quot;Microsoft Word, &quot;Quarterly report.doc&quot;&quot;",
            '1') +
      Piece("Critical", "", '2') + Piece("Other", "", '2') + Piece("Personal", "", '2') +
      Piece("Supportive", "", '2') + Piece("Wish", "", '2') + Piece("Beacon", "wiki", '3');
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), list);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), xml);
  EXPECT_NE(Read(root_ + "/registry/HKCU.reg").find("\"Project List\"=\"" + list + "\""), std::string::npos);

  // The next start loads the same projects, rules and precedences.
  std::string second = Play(
      "bars\n"
      "click \"Se&ttings...\"\n"
      "dialog pick ProjectComboBox Beacon\n"
      "dialog show\n"
      "dialog click CancelButton\n");
  EXPECT_NE(second.find("[\"Set Tallyvane project\"*, \"Acme\", \"Critical\", \"Other\", \"Personal\", "
                        "\"Supportive\", \"Wish\", \"Beacon\", \"No Project\"]"),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("TextBox SubjectText \"wiki\""), std::string::npos) << second;
  EXPECT_NE(second.find("ComboBox PrecedenceCombo \"Low\""), std::string::npos) << second;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), list);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), xml);
}

TEST_F(ProjectsEndToEndTest, AnOlderValueKeepsEveryProjectThroughASessionThatEditsAnother) {
  // Acme was stored before "|" was escaped in rules, so its element is
  // split in two; a damaged element follows it.
  const std::string damaged = "<project><name>Half";
  SetProductText(HKEY_CURRENT_USER, "ProjectXML",
                 Piece("Acme", "budget, x|y", '2') + damaged + "|" + Piece("Beacon", "wiki", '2'));
  std::string output = Play(
      "click \"Se&ttings...\"\n"
      "dialog pick ProjectComboBox Beacon\n"
      "dialog type SubjectText roadmap\n"
      "dialog click SaveandCloseButton\n"
      "explorer folder Tallyvane\n"
      "dump Tallyvane\n");
  // The whole rule matched, and the learned keyword went into it.
  EXPECT_NE(Row(output, std::string("[Acme] ") + kBudget), "") << output;
  const std::string xml =
      Piece("Acme", "budget, x&#124;y,&quot;Microsoft Excel, &quot;Budget 2024.xls&quot;&quot;", '2') + damaged +
      "|" + Piece("Beacon", "roadmap", '2');
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), "Acme|Beacon");
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), xml);

  std::string next = Play(
      "click \"Se&ttings...\"\n"
      "dialog show\n"
      "dialog click CancelButton\n");
  EXPECT_NE(next.find("ComboBox ProjectComboBox \"Acme\" [\"Acme\"*, \"Beacon\", \"<New project..>\"]"),
            std::string::npos)
      << next;
  EXPECT_NE(next.find("TextBox SubjectText \"budget, x|y,"), std::string::npos) << next;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), xml);
}

// A second piece with a loaded project's name (in another case) is kept as
// it stands; when the user deletes that project, the piece goes with it and
// the project stays deleted. The other kept pieces stay.
TEST_F(ProjectsEndToEndTest, ADeletedProjectTakesItsKeptDuplicateAlong) {
  const std::string damaged = "<project><name>Half|";
  const struct {
    const char* deleted;
    std::string list;
    std::string xml;
  } cases[] = {
      {"ACME", "Beacon", Piece("Beacon", "wiki", '2') + damaged},
      {"Beacon", "ACME", Piece("ACME", "dup1", '2') + Piece("Acme", "dup2", '2') + damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    SetProductText(HKEY_CURRENT_USER, "ProjectXML",
                   Piece("ACME", "dup1", '2') + Piece("Beacon", "wiki", '2') + Piece("Acme", "dup2", '2') + damaged);
    Play(std::string("click \"Se&ttings...\"\n") + "dialog pick ProjectComboBox " + c.deleted +
         "\nanswer yes\ndialog click DeleteButton\ndialog click CancelButton\n");
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), c.list);
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), c.xml);
    Play("explorer folder Tallyvane\n");
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), c.list);
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), c.xml);
  }
}

// A session whose registry refuses every write (its hive's lock cannot be
// taken): the settings dialog says that its save, its remove and its
// tracking period could not be stored, and keeps the edit open for another
// try; the next session finds the projects as they were stored.
TEST_F(ProjectsEndToEndTest, SettingsThatCannotBeStoredAreToldAndKeptInTheDialog) {
  Play("click \"Se&ttings...\"\ndialog click CancelButton\n");
  const std::string list = ProductText(HKEY_CURRENT_USER, "Project List");
  const std::string xml = ProductText(HKEY_CURRENT_USER, "ProjectXML");
  const std::string granule = ProductText(HKEY_CURRENT_USER, "Granule Size");
  const std::string lock = root_ + "/registry/HKCU.reg.lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  std::string refused = Play(
      "click \"Se&ttings...\"\n"
      "dialog pick ProjectComboBox Wish\n"
      "dialog type SubjectText wiki\n"
      "answer ok\n"
      "dialog click SaveandCloseButton\n"
      "dialog show\n"
      "dialog click CancelButton\n"
      "click \"Se&ttings...\"\n"
      "dialog pick ProjectComboBox Critical\n"
      "answer yes ok\n"
      "dialog click DeleteButton\n"
      "dialog pick GranuleSizeCombo \"6 minutes\"\n"
      "answer ok\n"
      "dialog click SaveandCloseButton\n"
      "dialog show\n"
      "dialog click CancelButton\n");
  EXPECT_EQ(Count(refused, "The project settings could not be saved."), 2) << refused;
  // The dialog stayed open on the edit, not yet saved.
  EXPECT_NE(refused.find("TextBox SubjectText \"wiki\""), std::string::npos) << refused;
  // The tracking period likewise, and the tracker was not started again
  // to read the old one.
  EXPECT_EQ(Count(refused, "The tracking period could not be saved."), 1) << refused;
  EXPECT_NE(refused.find("ComboBox GranuleSizeCombo \"6 minutes\""), std::string::npos) << refused;
  EXPECT_EQ(Count(refused, "shell open: "), 0) << refused;
  std::filesystem::remove(lock);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), list);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), xml);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Granule Size"), granule);
}

// A new project saved in the settings dialog while one registry write of
// the save is refused, or the second and the one after it, then Cancel:
// the next session has the project in both values or in neither, as the
// message said ("could not be saved": neither; saved but tlwatch's menu
// behind: the projects, and the next start brings the names level).
TEST_F(ProjectsEndToEndTest, ASaveWithARefusedWriteLeavesBothValuesAsTheMessageSays) {
  Play("click \"Se&ttings...\"\ndialog click CancelButton\n");
  const std::string list = ProductText(HKEY_CURRENT_USER, "Project List");
  const std::string xml = ProductText(HKEY_CURRENT_USER, "ProjectXML");
  const std::string edit =
      "click \"Se&ttings...\"\n"
      "dialog type ProjectComboBox Acme\n"
      "dialog type SubjectText budget\n";
  // The registry's writes made before OK, so that the rules, given before
  // the start, fail the save's.
  const std::string counted = Play(edit + "calls\n");
  const size_t at = counted.find("call Hive Rename ");
  const int before = at == std::string::npos ? 0 : std::stoi(counted.substr(at + 17));
  const std::string not_saved = "The project settings could not be saved.";
  const std::string menu_behind =
      "The project settings were saved, but the project menu of the activity tracker could not be updated.";
  const struct {
    int from, times;
    std::string message;
  } cases[] = {{1, 1, not_saved}, {2, 1, not_saved}, {2, 2, menu_behind}, {3, 1, ""}};
  for (const auto& c : cases) {
    const std::string rule = "fail Hive Rename from=" + std::to_string(before + c.from) +
                             " times=" + std::to_string(c.times) + "\n";
    SCOPED_TRACE(rule);
    SetProductText(HKEY_CURRENT_USER, "Project List", list);
    SetProductText(HKEY_CURRENT_USER, "ProjectXML", xml);
    // A save told as not whole leaves the dialog open: the user cancels it.
    const std::string saved = Play(rule + "start\n" + edit + "answer ok\ndialog click SaveandCloseButton\n" +
                                   (c.message.empty() ? "" : "dialog click CancelButton\n"));
    EXPECT_EQ(Count(saved, not_saved), c.message == not_saved ? 1 : 0) << saved;
    EXPECT_EQ(Count(saved, menu_behind), c.message == menu_behind ? 1 : 0) << saved;
    const bool stored = c.message != not_saved;
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML").find(Piece("Acme", "budget", '2')) != std::string::npos,
              stored);
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), c.message.empty() ? "Acme|" + list : list);
    Play("quit\n");
    EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), stored ? "Acme|" + list : list);
    if (!stored) {
      EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "ProjectXML"), xml);
    }
  }
}

// A new project whose save was refused ("could not be saved") and then
// cancelled, followed in the same session by a change the registry takes:
// another project's rule saved in the dialog, or a project picked for an
// activity in the toolbar's box. The later change is stored; the project
// the user was told was not saved, and cancelled, is not, in this session's
// lists or in the next session's. A remove refused and cancelled likewise
// leaves the project listed and stored.
TEST_F(ProjectsEndToEndTest, ASaveToldNotSavedAndCancelledIsNotStoredByALaterChange) {
  Play("explorer folder Tallyvane\nclick \"Se&ttings...\"\ndialog click CancelButton\n");
  const std::string list = ProductText(HKEY_CURRENT_USER, "Project List");
  const std::string xml = ProductText(HKEY_CURRENT_USER, "ProjectXML");
  for (const RefusedEdit& e : kRefusedEdits) {
    SCOPED_TRACE(e.refused);
    const struct {
      const char* later;
      std::string script;
      std::string stored;  // what "ProjectXML" holds of the later change
    } cases[] = {
        {"another project saved", "click \"Se&ttings...\"\ndialog pick ProjectComboBox Wish\n"
                                  "dialog type SubjectText wiki\ndialog click SaveandCloseButton\n",
         Piece("Wish", "wiki", '2')},
        {"a project picked in the toolbar's box",
         "explorer select " + Quoted(e.activity) + "\npick \"&Project: \" Wish\n",
         "<name>Wish</name><subjrules>" + e.learned + "</subjrules>"},
    };
    const std::string edit = "explorer folder Tallyvane\nclick \"Se&ttings...\"\n" + e.edit;
    const std::string counted = Play(edit + "calls\n");
    const size_t at = counted.find("call Hive Rename ");
    const int before = at == std::string::npos ? 0 : std::stoi(counted.substr(at + 17));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.later);
      SetProductText(HKEY_CURRENT_USER, "Project List", list);
      SetProductText(HKEY_CURRENT_USER, "ProjectXML", xml);
      const std::string session =
          Play("fail Hive Rename from=" + std::to_string(before + 1) + " times=1\nstart\n" + edit + e.confirm +
               "answer ok prompt=\"could not be saved\"\n" + e.click + "dialog click CancelButton\n" + c.script +
               "click \"Se&ttings...\"\ndialog show\ndialog click CancelButton\n");
      EXPECT_EQ(Count(session, "The project settings could not be saved."), 1) << session;
      // The dialog opened again lists the project as it was stored.
      const size_t shown = session.rfind("ComboBox ProjectComboBox");
      ASSERT_NE(shown, std::string::npos) << session;
      const std::string shown_line = session.substr(shown, session.find('\n', shown) - shown);
      EXPECT_EQ(shown_line.find("\"" + e.project + "\"") != std::string::npos, e.stored) << shown_line;
      const std::string stored = ProductText(HKEY_CURRENT_USER, "ProjectXML");
      EXPECT_NE(stored.find(c.stored), std::string::npos) << stored;
      EXPECT_EQ(stored.find("<name>" + e.project + "</name>") != std::string::npos, e.stored) << stored;
      EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List").find(e.project) != std::string::npos, e.stored);
    }
  }
}

// The same refused save or remove, and a project picked for an activity in
// the toolbar's box, which the registry takes: made after the Cancel, or
// while the dialog (modeless) still shows the edit the user was told could
// not be saved. Either way the pick is stored, and the Cancel drops the
// refused change, from this session's lists and from the next session's.
TEST_F(ProjectsEndToEndTest, APickWhileTheDialogShowsARefusedSaveDoesNotStoreWhatTheCancelDrops) {
  Play("explorer folder Tallyvane\nclick \"Se&ttings...\"\ndialog click CancelButton\n");
  const std::string list = ProductText(HKEY_CURRENT_USER, "Project List");
  const std::string xml = ProductText(HKEY_CURRENT_USER, "ProjectXML");
  // Each session starts from the imported day: a pick renames its activity.
  const std::string store = root_ + "/profiles/Default/store.sqlite";
  const std::string day = Read(store);
  for (const RefusedEdit& e : kRefusedEdits) {
    const std::string edit = "explorer folder Tallyvane\nclick \"Se&ttings...\"\n" + e.edit;
    const std::string counted = Play(edit + "calls\n");
    const size_t at = counted.find("call Hive Rename ");
    const int before = at == std::string::npos ? 0 : std::stoi(counted.substr(at + 17));
    const std::string pick = "explorer select " + Quoted(e.activity) + "\npick \"&Project: \" Wish\n";
    for (const bool dialog_open : {false, true}) {
      SCOPED_TRACE(std::string(e.refused) + (dialog_open ? ", picked before the Cancel" : ", picked after it"));
      SetProductText(HKEY_CURRENT_USER, "Project List", list);
      SetProductText(HKEY_CURRENT_USER, "ProjectXML", xml);
      std::ofstream(store, std::ios::binary | std::ios::trunc) << day;
      const std::string cancel = "dialog click CancelButton\n";
      const std::string session =
          Play("fail Hive Rename from=" + std::to_string(before + 1) + " times=1\nstart\n" + edit + e.confirm +
               "answer ok prompt=\"could not be saved\"\n" + e.click + (dialog_open ? pick + cancel : cancel + pick));
      EXPECT_EQ(Count(session, "The project settings could not be saved."), 1) << session;
      const std::string stored = ProductText(HKEY_CURRENT_USER, "ProjectXML");
      EXPECT_NE(stored.find("<name>Wish</name><subjrules>" + e.learned + "</subjrules>"), std::string::npos) << stored;
      EXPECT_EQ(stored.find("<name>" + e.project + "</name>") != std::string::npos, e.stored) << stored;
      EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List").find(e.project) != std::string::npos, e.stored);
      const std::string next = Play("click \"Se&ttings...\"\ndialog show\ndialog click CancelButton\n");
      const size_t shown = next.rfind("ComboBox ProjectComboBox");
      ASSERT_NE(shown, std::string::npos) << next;
      const std::string shown_line = next.substr(shown, next.find('\n', shown) - shown);
      EXPECT_EQ(shown_line.find("\"" + e.project + "\"") != std::string::npos, e.stored) << shown_line;
    }
  }
}

TEST_F(ProjectsEndToEndTest, TickedActivitiesTakeThePickAndUnselectAllClearsTheTicks) {
  std::string ticked = Play(
      "explorer folder Tallyvane\n"
      "explorer view \"Tallyvane List\"\n"
      "item set " + Quoted(kWiki) + " ReminderPlaySound true folder=Tallyvane\n"
      "item set " + Quoted(kLunch) + " ReminderPlaySound true folder=Tallyvane\n"
      "pick \"&Project: \" Wish\n"
      "dump Tallyvane\n"
      "click \"&Unselect all\"\n"
      "dump Tallyvane\n"
      "answer ok\n"
      "click \"&Unselect all\"\n");
  const std::string before_clearing = ticked.substr(0, ticked.find("\nsubject "));
  EXPECT_NE(Row(before_clearing, std::string("[Wish] ") + kWiki).find("True"), std::string::npos) << ticked;
  EXPECT_NE(Row(before_clearing, std::string("[Wish] ") + kLunch).find("True"), std::string::npos) << ticked;
  EXPECT_NE(Row(before_clearing, kBudget), "") << ticked;
  const std::string cleared = ticked.substr(ticked.find("\nsubject "));
  EXPECT_EQ(Count(cleared, "True"), 0) << ticked;
  EXPECT_NE(cleared.find("Nothing checked."), std::string::npos) << ticked;
}

// One failing call on a ticked item costs only itself: a failing save
// only that item's project, and the user is told which; a subject that
// cannot be read only its log line; the others get the project picked as
// in the control run.
struct TickedItemFailure {
  const char* member;  // "": the control run
  int wished;          // items that get the project
};

void PrintTo(const TickedItemFailure& c, std::ostream* os) { *os << (*c.member ? c.member : "control"); }

class TickedItemFailureEndToEndTest : public ProjectsEndToEndTest,
                                      public ::testing::WithParamInterface<TickedItemFailure> {};

TEST_P(TickedItemFailureEndToEndTest, OneFailingTickedItemLeavesTheOthersTheirProject) {
  const std::string member = GetParam().member;
  std::string ticked = Play(
      "explorer folder Tallyvane\n"
      "explorer view \"Tallyvane List\"\n"
      "item set " + Quoted(kBudget) + " ReminderPlaySound true folder=Tallyvane\n"
      "item set " + Quoted(kWiki) + " ReminderPlaySound true folder=Tallyvane\n"
      "item set " + Quoted(kLunch) + " ReminderPlaySound true folder=Tallyvane\n" +
      (member.empty() ? "" : "fail AppointmentItem " + member + " times=1\n") +
      "answer ok\n"
      "pick \"&Project: \" Wish\n"
      "dump Tallyvane\n");
  EXPECT_EQ(Count(ticked, "\n[Wish] "), GetParam().wished) << ticked;
  EXPECT_EQ(Count(ticked, "The project could not be set on these items."), 3 - GetParam().wished) << ticked;
  EXPECT_EQ(Count(Read(Data("WorkLogTrace1.out")), "injected failure"), member.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(ControlSaveAndSubject, TickedItemFailureEndToEndTest,
                         ::testing::Values(TickedItemFailure{"", 3}, TickedItemFailure{"Save", 2},
                                           TickedItemFailure{"Subject", 3}));

TEST_F(ProjectsEndToEndTest, MeetingsInCalendarGetThePrefixAndARecurringOneItsSeries) {
  std::string output = Play(
      "appointment add subject=\"Design review\" start=\"2024-03-11 14:00\" end=\"2024-03-11 15:00\"\n"
      "appointment add subject=\"Weekly sync\" start=\"2024-03-04 16:00\" end=\"2024-03-04 16:30\" "
      "recurs=weekly days=Monday\n"
      "start\n"
      "explorer folder Calendar\n"
      "explorer select \"Design review\"\n"
      "pick \"&Project: \" Critical\n"
      "pick \"&Project: \" Wish\n"
      "explorer select \"Weekly sync\"\n"
      "pick \"&Project: \" Other\n"
      "dump Calendar\n");
  EXPECT_NE(Row(output, "[Wish] Design review").find(" Wish"), std::string::npos) << output;
  EXPECT_EQ(Count(output, "Critical] "), 0) << output;
  EXPECT_EQ(Count(output, "executed: control 5497"), 1) << output;
  EXPECT_NE(Row(output, "[Other] Weekly sync").find(" Other"), std::string::npos) << output;
}

TEST_F(ProjectsEndToEndTest, SetProjectForActivitiesGivesTheProjectToTheDaysRange) {
  std::string output = Play(
      "explorer folder Tallyvane\n"
      "click \"Set Project for &Activities...\"\n"
      "dialog pick ProjectComboBox Wish\n"
      "dialog pick DayCombo 11\n"
      "dialog pick FromTimeCombo \"9:30:00 AM\"\n"
      "dialog pick ToTimeCombo \"10:00:00 AM\"\n"
      "dialog click Command1\n"
      "dump Tallyvane\n");
  EXPECT_NE(Row(output, std::string("[Wish] ") + kReport), "") << output;
  EXPECT_NE(Row(output, kBudget), "") << output;  // started before the range
  EXPECT_NE(Row(output, kWiki), "") << output;    // started at its end
}

TEST_F(ProjectsEndToEndTest, SettingsBackApplyRestartTheTrackerAndRemove) {
  std::string saved = Play(
      "explorer folder Tallyvane\n"
      "click \"Se&ttings...\"\n"
      "dialog pick ProjectComboBox Wish\n"
      "dialog type SubjectText lunch\n"
      "dialog tick ApplyPastCheck\n"
      "dialog type DaysText 3\n"
      "dialog pick GranuleSizeCombo \"6 minutes\"\n"
      "dialog click SaveandCloseButton\n"
      "dump Tallyvane\n");
  // The day was imported before the rule existed: the back-apply gave it.
  EXPECT_NE(Row(saved, std::string("[Wish] ") + kLunch), "") << saved;
  EXPECT_NE(Row(saved, kWiki), "") << saved;
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Granule Size"), "360");
  EXPECT_EQ(Count(saved, "shell open: " + platform::win::JoinPath(root_ + "/install", "tlwatch")), 1) << saved;
  EXPECT_NE(WorkLogViewXml("Tallyvane Calendar").find("<displaytimeunits>6</displaytimeunits>"), std::string::npos);

  std::string removed = Play(
      "click \"Se&ttings...\"\n"
      "dialog pick ProjectComboBox Wish\n"
      "answer yes\n"
      "dialog click DeleteButton\n"
      "dialog click CancelButton\n");
  EXPECT_NE(removed.find("Are you sure you want to remove this project from the list?"), std::string::npos);
  EXPECT_EQ(ProductText(HKEY_CURRENT_USER, "Project List"), "Critical|Other|Personal|Supportive");
}

}  // namespace

// A settings save refused while the registry cannot be written is told
// and kept in the dialog; Save pressed again once the registry takes
// writes stores the edit in the same session.
TEST_F(ProjectsEndToEndTest, ASettingsSaveRefusedIsStoredAtTheNextSaveOnceTheRegistryTakesWrites) {
  Play("click \"Se&ttings...\"\ndialog click CancelButton\n");
  const std::string lock = root_ + "/registry/HKCU.reg.lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  std::ostringstream shown;
  {
    InProcessHost host(shown);
    host.Run("start\nclick \"Se&ttings...\"\ndialog pick ProjectComboBox Wish\ndialog type SubjectText wiki\n"
        "answer ok\ndialog click SaveandCloseButton\n");
    std::filesystem::remove(lock);
    host.Run("dialog click SaveandCloseButton\nquit\n");
  }
  EXPECT_EQ(Count(shown.str(), "The project settings could not be saved."), 1) << shown.str();
  EXPECT_NE(ProductText(HKEY_CURRENT_USER, "ProjectXML").find(Piece("Wish", "wiki", '2')), std::string::npos)
      << ProductText(HKEY_CURRENT_USER, "ProjectXML");
}
