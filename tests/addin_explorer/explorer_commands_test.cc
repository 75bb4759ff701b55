// What each explorer command does, and the project combo's paths.
#include "addin/explorer/diags_form.h"
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/office/command_bar_popup.h"
#include "platform/outlook/views.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/win/sim/sim.h"
#include "tests/addin_explorer/windows_fixture.h"

namespace {

using platform::office::CommandBarButton;
using platform::office::CommandBarComboBox;
using platform::office::CommandBarControl;
using platform::office::CommandBarPopup;
using Strings = std::vector<std::string>;

// Opens one explorer per test and clears the hub's record of calls, so each test sees only the
// calls its own clicks cause.
class ExplorerCommandsTest : public WindowsTest {
 protected:
  void SetUp() override {
    explorer_ = OpenExplorer();
    hub_->made.clear();
  }
  // The control of the explorer's bars with that tag, in menus too.
  std::shared_ptr<CommandBarControl> Find(const std::string& tag) {
    // Searches a bar's controls depth-first, descending into each popup's own bar; the first
    // control with the tag wins, and null means none. The std::function lets the lambda call
    // itself.
    std::function<std::shared_ptr<CommandBarControl>(const std::shared_ptr<platform::office::CommandBar>&)> search =
        [&](const std::shared_ptr<platform::office::CommandBar>& bar) -> std::shared_ptr<CommandBarControl> {
      for (const auto& control : *bar->Controls()) {
        if (control->Tag() == tag) return control;
        if (auto popup = std::dynamic_pointer_cast<CommandBarPopup>(control)) {
          if (auto found = search(popup->CommandBar())) return found;
        }
      }
      return nullptr;
    };
    // Bars are searched in the explorer's order, so a tag found on two bars yields the first bar's
    // control.
    for (const auto& bar : *explorer_->CommandBars()) {
      if (auto found = search(bar)) return found;
    }
    return nullptr;
  }
  // Fails with the tag in the message when no control has the tag or the control found is not a
  // button.
  void Click(const std::string& tag) {
    auto button = std::dynamic_pointer_cast<CommandBarButton>(Find(tag));
    ASSERT_NE(button, nullptr) << tag;
    button->UserClick();
  }
  // Null when the project combo is not built or is not a combo box.
  std::shared_ptr<CommandBarComboBox> Combo() {
    return std::dynamic_pointer_cast<CommandBarComboBox>(Find("Set Project13"));
  }

  std::shared_ptr<platform::outlook::Explorer> explorer_;
};

// Each command's hub calls are compared in order, which tells apart entries that navigate before
// or after the sync. The log line is "TLToolbars: 1 " plus the handler name and its click count.
// Report a Problem makes no hub call, and the log of Clear Selection is not checked.
TEST_F(ExplorerCommandsTest, EachCommandAsksTheHub) {
  struct Case {
    const char* tag;
    Strings made;
    const char* log;
  } cases[] = {
      {"Refre&sh Tallyvane1", {"SyncData 62", "GoToTasklog"}, "RefreshTasklogsubmenu clicked: 1"},
      {"Refre&sh Tallyvane12", {"SyncData 62", "GoToTasklog"}, "Refresh clicked: 1"},
      {"View Activities in a &Calendar1", {"GoToTasklog", "ChangeViewToCalendar", "SyncData 62"},
       "ViewTasklogsubmenu clicked: 1"},
      {"View Activities in a &List1", {"ChangeViewToTable", "GoToTasklog", "SyncData 62"},
       "TableTasklogsubmenu clicked: 1"},
      {"Se&ttings...1", {"ShowSettingsForm No Project"}, "ViewSettingssubmenu clicked: 1"},
      {"Set Project for &Activities...1",
       {"SetProjectDialog Initialise", "SetProjectDialog ShowMe ''"},
       "SetProject clicked: 1"},
      {"Create &Reports...1", {"ShowReportForm"}, "CreateReportsubmenu clicked: 1"},
      {"&About Tallyvane1", {"ShowAboutForm"}, "About clicked: 1"},
      {"&Report a Problem1", {}, "ReportProblem clicked: 1"},
      {"Clear Selection12", {"UntickTickedItems"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Cleared per case so that calls and log lines from an earlier click cannot count.
    hub_->made.clear();
    hub_->log.lines.clear();
    Click(c.tag);
    EXPECT_EQ(hub_->made, c.made);
    if (c.log != nullptr) {
      EXPECT_EQ(LogLines(std::string("TLToolbars: 1 ") + c.log), 1);
    }
  }
}

// The update page carries the version, 2.1. The help click may add a third call, which the test
// does not inspect.
TEST_F(ExplorerCommandsTest, HelpPagesOpenInTheShell) {
  Click("&Check for Updates1");
  Click("View Tallyvane Quick Start &Guide1");
  Click("Tallyvane &Help1");  // no installation folder: a silent empty open
  auto calls = platform::win::sim::ShellCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, "http://www.tallyvane.example/update.asp?version=2.1");
  EXPECT_EQ(calls[1].file, "http://www.tallyvane.example/quickstart.html");
}

TEST_F(ExplorerCommandsTest, EveryProblemReportGetsItsOwnDialogWhichLivesUntilItUnloads) {
  // Collects the problem-report forms that are currently visible, by form name.
  auto open_reports = [] {
    std::vector<platform::ui::Form*> reports;
    for (auto* form : platform::ui::OpenForms()) {
      if (form->Name() == "DiagsForm" && form->Visible()) reports.push_back(form);
    }
    return reports;
  };
  // Two clicks give two independent dialogs. Closing one leaves the other, and only the hub's
  // UnloadAll ends the last one; the explorer closing does not.
  Click("&Report a Problem1");
  Click("&Report a Problem1");
  auto reports = open_reports();
  ASSERT_EQ(reports.size(), 2u);
  reports[0]->UserClose();
  EXPECT_EQ(open_reports().size(), 1u);
  // The explorer's end leaves it open; the shut-down unloads it.
  explorer_->Close();
  EXPECT_EQ(open_reports().size(), 1u);
  hub_->dialogs.UnloadAll();
  EXPECT_TRUE(open_reports().empty());
}

// The combo's path depends on the folder and view shown: the list view sends ticked items with
// override, while the calendar view or the Inbox sends the selected calendar items. The prompt
// entry sends nothing. A false result in the Inbox shows a "Nothing selected." box titled
// Tallyvane.
TEST_F(ExplorerCommandsTest, ComboSetsTheProjectByTheViewShown) {
  work_log_->Views()->Add("Tallyvane List", 0);
  work_log_->Views()->Add("Tallyvane Calendar", 2);
  struct Case {
    const char* name;
    const char* view;  // of the work log; null: the Inbox
    const char* pick;
    bool set;
    Strings made;
    size_t boxes;
  } cases[] = {
      {"the prompt entry", "Tallyvane List", "Set Tallyvane project", true, {}, 0},
      {"ticks in the list view", "Tallyvane List", "Acme", true, {"SetProjectForTickedItems Acme override"}, 0},
      {"meetings of a calendar", "Tallyvane Calendar", "Beta", true, {"SetProjectForSelectedCals Beta"}, 0},
      {"nothing selected", nullptr, "No Project", false, {"SetProjectForSelectedCals No Project"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub_->made.clear();
    platform::ui::ResetMessageBoxes();
    hub_->set_project_result = c.set;
    explorer_->SetCurrentFolder(c.view != nullptr ? work_log_ : inbox_);
    if (c.view != nullptr) explorer_->SetCurrentView(c.view);
    // Pump delivers the folder and view change events, whose own hub calls are then cleared before
    // the pick.
    Pump();
    hub_->made.clear();
    auto combo = Combo();
    // List indexes start at 1; the loop picks the entry whose text matches.
    for (int i = 1; i <= combo->ListCount(); ++i) {
      if (combo->List(i) == c.pick) combo->UserPick(i);
    }
    EXPECT_EQ(hub_->made, c.made);
    // After every pick the combo shows its first entry again.
    EXPECT_EQ(combo->ListIndex(), 1);
    ASSERT_EQ(platform::ui::MessageBoxes().size(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(platform::ui::MessageBoxes()[0].prompt.substr(0, 18), "Nothing selected.\r");
      EXPECT_EQ(platform::ui::MessageBoxes()[0].title, "Tallyvane");
    }
  }
}

// Typed text is validated before any analyser call. A '|' or the add-new entry each give a message
// box and no call, while an accepted name takes the selected-calendar-items path.
TEST_F(ExplorerCommandsTest, TypedProjectIsCheckedFirst) {
  Combo()->UserType("Acme|Beta");
  EXPECT_TRUE(hub_->made.empty());
  ASSERT_EQ(platform::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::ui::MessageBoxes()[0].prompt, "Project names may not include the | character.");
  Combo()->UserType("<New project..>");
  EXPECT_EQ(platform::ui::MessageBoxes().back().prompt, "Invalid project selected");
  EXPECT_TRUE(hub_->made.empty());
  Combo()->UserType("Gamma");
  EXPECT_EQ(hub_->made, (Strings{"SetProjectForSelectedCals Gamma"}));
}

// The injected fault fails one read of the active explorer. The error is logged under the combo's
// change handler with the fault's text, and the pick still goes ahead.
TEST_F(ExplorerCommandsTest, FailingStepIsLoggedAndTheComboStaysUsable) {
  app_->Faults().Inject("Application", "ActiveExplorer", platform::outlook::Fault::Once(-2147467259, "no window"));
  auto combo = Combo();
  combo->UserPick(2);
  EXPECT_EQ(LogLines("TLToolbars: 1 mProjectSetButton_Change error no window"), 1);
  // An unreadable view takes the ticked-items path.
  EXPECT_EQ(hub_->made, (Strings{"SetProjectForTickedItems Acme override"}));
  // The fault fires only once, so the next pick reads the window normally and takes the calendar
  // path.
  combo->UserPick(3);
  EXPECT_EQ(hub_->made.back(), "SetProjectForSelectedCals Beta");
}

}  // namespace
