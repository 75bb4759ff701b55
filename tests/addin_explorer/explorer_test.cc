// The explorer wrapper: controls made once, however late the window lets
// them be made; the import on entering the work log; the side-by-side
// rule; and the wrapper's end.
#include "addin/explorer/tallyvane_explorer.h"
#include "platform/office/command_bar_combo_box.h"
#include "platform/office/command_bar_controls.h"
#include "platform/outlook/name_space.h"
#include "platform/office/command_bar_popup.h"
#include "platform/outlook/views.h"
#include "tests/addin_explorer/windows_fixture.h"

namespace {

using platform::office::CommandBars;

class ExplorerTest : public WindowsTest {
 protected:
  // How many controls of the window carry `tag`, on any bar.
  static int Tagged(const std::shared_ptr<platform::outlook::Explorer>& explorer, const std::string& tag) {
    int count = 0;
    for (const auto& bar : *explorer->CommandBars()) count += bar->FindControl({.tag = tag}) != nullptr ? 1 : 0;
    return count;
  }
  // The wrapper the hub lists at that position, cast to its concrete type; index 0 is the oldest
  // one still listed.
  TallyvaneExplorer& Wrapper(size_t index = 0) { return static_cast<TallyvaneExplorer&>(*hub_->explorers[index]); }
};

// After three refusals the window opens with no controls. The next event, Activate, builds the
// menu and button once, and later selection, resize and refresh events leave six and five controls
// on the two bars.
TEST_F(ExplorerTest, BarsNotReadyAreRetriedAtTheNextEventAndBuiltOnce) {
  // Initialize tries twice and the hub once more: three refusals.
  auto explorer = OpenExplorer(nullptr, [](platform::outlook::Explorer& e, CommandBars&) { e.SetCommandBarsNotReady(3); });
  EXPECT_EQ(Tagged(explorer, "&Tallyvane1"), 0);
  EXPECT_EQ(LogLines("too soon, try to create toolbar again later"), 3);

  explorer->Activate();
  EXPECT_EQ(Tagged(explorer, "&Tallyvane1"), 1);
  EXPECT_EQ(Tagged(explorer, "Refre&sh Tallyvane12"), 1);
  explorer->SetSelection({});
  explorer->Maximize();
  Wrapper().RefreshExplorer();
  Pump();
  EXPECT_EQ(Describe(explorer->CommandBars()->Item("Standard")).size(), 6u);
  EXPECT_EQ(Describe(explorer->CommandBars()->Item("Menu Bar")).size(), 5u);
}

TEST_F(ExplorerTest, RefreshRefillsTheComboOnlyOnceItExists) {
  // Four refusals: two in Initialize, one in the hub's CreateToolbars, and the first refresh. The
  // second refresh builds the combo, and the third refills it from the hub's projects and restores
  // the prompt text.
  auto explorer = OpenExplorer(nullptr, [](platform::outlook::Explorer& e, CommandBars&) { e.SetCommandBarsNotReady(4); });
  hub_->projects = {"Gamma"};
  Wrapper().RefreshExplorer();  // the fourth refusal: nothing to refill
  EXPECT_EQ(Tagged(explorer, "Set Project13"), 0);
  Wrapper().RefreshExplorer();
  auto combo = std::dynamic_pointer_cast<platform::office::CommandBarComboBox>(
      explorer->CommandBars()->Item("Standard")->FindControl({.tag = "Set Project13"}));
  ASSERT_NE(combo, nullptr);
  hub_->projects = {"Delta", "Gamma"};
  Wrapper().RefreshExplorer();
  // Four entries for two projects, with Delta at entry 2 in the hub's order.
  EXPECT_EQ(combo->ListCount(), 4);
  EXPECT_EQ(combo->List(2), "Delta");
  EXPECT_EQ(combo->Text(), "Set Tallyvane project");
}

// Leaving for the Inbox and coming back imports again, so two entries give two imports; each Pump
// delivers the folder-switch event.
TEST_F(ExplorerTest, EnteringTheWorkLogImportsEveryTime) {
  auto explorer = OpenExplorer();
  explorer->SetCurrentFolder(work_log_);
  Pump();
  explorer->SetCurrentFolder(inbox_);
  Pump();
  explorer->SetCurrentFolder(work_log_);
  Pump();
  EXPECT_EQ(std::count(hub_->made.begin(), hub_->made.end(), "SwitchingToTasklog"), 2);
}

// The entry-ID read fails once, so the Inbox is taken for the work log and one import follows.
TEST_F(ExplorerTest, AnUnreadableFolderCountsAsTheWorkLog) {
  auto explorer = OpenExplorer();
  app_->Faults().Inject("MAPIFolder", "EntryID", platform::outlook::Fault::Once(-2147467259, "unreadable"));
  explorer->SetCurrentFolder(inbox_);
  Pump();
  EXPECT_EQ(std::count(hub_->made.begin(), hub_->made.end(), "SwitchingToTasklog"), 1);
}

// With Outlook 2003 or later and the calendar beside the log: our calendar view changes to a known
// default view, the list entry is disabled, and "don't flush us in" is logged once. The log alone
// in the default view switches to our calendar view. An unknown default leaves the view as it is.
// Outlook 2002 changes nothing.
TEST_F(ExplorerTest, SideBySideKeepsTheCalendarViewsApart) {
  auto calendar_views = work_log_->Views();
  calendar_views->Add("Tallyvane Calendar", 2);
  // The folder's own calendar view, "Day/Week/Month", is there already.
  struct Case {
    const char* name;
    bool recent;
    bool calendar_beside;
    const char* view_before;
    const char* default_view;
    const char* view_after;
    bool list_enabled;
  } cases[] = {
      {"log alone in the default view", true, false, "Day/Week/Month", "Day/Week/Month", "Tallyvane Calendar", true},
      {"log and calendar in our view", true, true, "Tallyvane Calendar", "Day/Week/Month", "Day/Week/Month", false},
      {"log and calendar, default view unknown", true, true, "Tallyvane Calendar", "", "Tallyvane Calendar", false},
      {"log alone, default view unknown", true, false, "Day/Week/Month", "", "Day/Week/Month", true},
      {"Outlook 2002 does nothing", false, true, "Tallyvane Calendar", "Day/Week/Month", "Tallyvane Calendar", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub_->mOutlook2003orLater = c.recent;
    hub_->mDefaultCalendarView = c.default_view;
    hub_->log.lines.clear();
    auto explorer = OpenExplorer(work_log_);
    explorer->SetCurrentView(c.view_before);
    if (c.calendar_beside) explorer->SetFoldersShownBeside({hub_->calendar});
    // Two selection events are fired, yet the log line must appear only once.
    for (int i = 0; i < 2; ++i) {
      explorer->SetSelection({});
      Pump();
    }
    EXPECT_EQ(explorer->CurrentView(), c.view_after);
    // The menu's tag ends with the number the newest wrapper got, since each case opens a new
    // window.
    auto list_entry = explorer->CommandBars()->Item("Menu Bar")->FindControl({.tag = "&Tallyvane" + std::to_string(hub_->explorer_count)});
    ASSERT_NE(list_entry, nullptr);
    auto entry = std::dynamic_pointer_cast<platform::office::CommandBarPopup>(list_entry)
                     ->Controls()->Item("View Activities in a &List");
    EXPECT_EQ(entry->Enabled(), c.list_enabled);
    EXPECT_EQ(LogLines("don't flush us in"), c.recent && c.calendar_beside ? 1 : 0);
    explorer->Close();
  }
}

// A selection change asks the hub once for the scheduled reports that are due.
TEST_F(ExplorerTest, SelectionChangeSendsDueReports) {
  auto explorer = OpenExplorer();
  explorer->SetSelection({});
  Pump();
  EXPECT_EQ(std::count(hub_->made.begin(), hub_->made.end(), "CreateScheduledReports"), 1);
}

// Closing a window removes its wrapper from the hub's list, which leaves the second window's
// wrapper at index 0. Terminate is called twice but logs once, with the wrapper's number 2. After
// that, folder, selection and refresh events reach the hub not at all.
TEST_F(ExplorerTest, CloseLeavesTheListAndATerminatedWrapperHearsNothing) {
  auto first = OpenExplorer();
  auto second = OpenExplorer();
  first->Close();
  EXPECT_EQ(hub_->explorers.size(), 1u);
  EXPECT_EQ(std::count(hub_->made.begin(), hub_->made.end(), "RemoveExplorer"), 1);

  Wrapper().Terminate();
  Wrapper().Terminate();
  EXPECT_EQ(LogLines("Explorer terminated: 2"), 1);
  second->SetCurrentFolder(work_log_);
  second->SetSelection({});
  Pump();
  Wrapper().RefreshExplorer();
  EXPECT_EQ(std::count(hub_->made.begin(), hub_->made.end(), "SwitchingToTasklog"), 0);
  EXPECT_EQ(std::count(hub_->made.begin(), hub_->made.end(), "CreateScheduledReports"), 0);
}

}  // namespace
