// The activity window: its open, save and close protocol, the foreign item
// shown as its copy, buttons of other windows, and a failed save.
#include "platform/office/command_bar_button.h"
#include "platform/office/command_bar_controls.h"
#include "platform/outlook/form_page.h"
#include "platform/outlook/inspector.h"
#include "platform/outlook/inspectors.h"
#include "platform/outlook/item_casts.h"
#include "platform/outlook/items.h"
#include "platform/outlook/name_space.h"
#include "platform/outlook/user_properties.h"
#include "platform/ui/message_box.h"
#include "tests/addin_explorer/windows_fixture.h"

namespace {

using platform::outlook::AppointmentItem;
using platform::outlook::Inspector;
using platform::outlook::Variant;
using platform::ui::Answer;
using Strings = std::vector<std::string>;

// Fixture helpers. They read a window's form controls and the stored user properties, tell whether
// a window is still open, count the operations recorded in hub_->made, and click buttons on the
// product bar.
class InspectorTest : public WindowsTest {
 protected:
  // Looks the control up on the "Activity" page at every call, so no test keeps a control past a
  // close.
  static std::shared_ptr<platform::outlook::FormControl> Field(const std::shared_ptr<Inspector>& window,
                                                               const std::string& name) {
    return window->ModifiedFormPages("Activity")->Controls(name);
  }
  static std::string Property(const std::shared_ptr<AppointmentItem>& item, const std::string& name) {
    // Required fetches the named user property and VariantText turns its Variant into text, so a
    // boolean property compares as "False".
    return platform::outlook::VariantText(item->UserProperties()->Required(name)->Value());
  }
  // A closed window is detected by Caption throwing. Any exception counts as closed, which is why
  // the handler is catch(...).
  static bool Open(const std::shared_ptr<Inspector>& window) {
    bool open = true;
    try {
      window->Caption();
    } catch (...) {
      open = false;
    }
    return open;
  }
  // Counts exact matches only. A recorded string with other arguments, such as a different
  // project, counts 0.
  int Made(const std::string& what) const {
    return static_cast<int>(std::count(hub_->made.begin(), hub_->made.end(), what));
  }
  // Finds the button by tag on the "Tallyvane" bar. The tag must name a button, or the
  // dynamic_pointer_cast yields null before UserClick. The tag ends with the window's number, e.g.
  // "&Save and Close1" for the first activity window.
  static void Press(const std::shared_ptr<Inspector>& window, const std::string& tag) {
    auto bar = window->CommandBars()->Item("Tallyvane");
    std::dynamic_pointer_cast<platform::office::CommandBarButton>(bar->FindControl({.tag = tag}))->UserClick();
  }
};

// The description list is built from the subject "Budget.doc - Ann;Bob". The " - Ann;Bob" suffix
// is dropped, the application is quoted, the people are split at ";" and the placeholder comes
// last. The project list puts "<New project..>" and "No Project" after the known projects. The bar
// is described by tags for its own buttons and by ids for built-in controls.
TEST_F(InspectorTest, OpeningBindsTheFormAndFillsTheLists) {
  auto item = Activity("Budget.doc - Ann;Bob", "Acme", "Ann;Bob;");
  auto window = item->Display();
  EXPECT_EQ(Field(window, "ApplicationBox")->Text(), "Word");
  EXPECT_EQ(Field(window, "ProjectComboBox")->List(),
            (Strings{"Acme", "Beta", "<New project..>", "No Project"}));
  EXPECT_EQ(Field(window, "DescCombo")->List(),
            (Strings{"Budget.doc", "\"Word\"", "Ann", "Bob", hub_->strings.mSelectAKeyword}));
  EXPECT_EQ(Describe(window->CommandBars()->Item("Tallyvane")),
            (Strings{"&Save and Close1", "Pro&ject Settings...1", "2521", "478", "359", "360", "&Tallyvane Help1"}));
  EXPECT_FALSE(window->CommandBars()->Item("Standard")->Visible());
}

// Once the projects cannot be read, UpdateProjectDropdown still sets the list, to empty, and
// writes exactly one error line.
TEST_F(InspectorTest, AFailedReadOfTheProjectsStillSetsTheList) {
  auto window = Activity("Budget.doc", "Acme")->Display();
  hub_->projects_unreadable = true;
  hub_->inspectors.front()->UpdateProjectDropdown();
  EXPECT_TRUE(Field(window, "ProjectComboBox")->List().empty());
  EXPECT_EQ(LogLines("UpdateProjectDropdown error no projects Call GetProjects"), 1);
}

// Each case opens a fresh activity on "Acme", optionally edits the project, scripts the prompt's
// answers and closes with kOlDiscard. Nothing changed closes with no box. Cancel keeps the window
// open. "<New project..>" is refused even after Yes, which takes a second box. "No Project" is
// accepted like any real project.
TEST_F(InspectorTest, CloseProtocol) {
  struct Case {
    const char* name;
    const char* project;  // typed into the project combo; null: no edit
    std::vector<Answer> answers;
    bool closed;
    // The "Project" user property of the saved item, as read back by EntryID.
    const char* stored_project;
    // How many message boxes the close showed.
    int boxes;
    // The operations recorded during the close, in order.
    Strings made;
  } cases[] = {
      {"nothing changed", nullptr, {}, true, "Acme", 0, {"HandleProjectSetorChange Acme"}},
      {"changed, Yes", "Beta", {Answer::kYes}, true, "Beta", 1,
       {"RefreshCalendarItem Beta Notes", "HandleProjectSetorChange Beta"}},
      {"changed, No", "Beta", {Answer::kNo}, true, "Acme", 1, {"HandleProjectSetorChange Acme"}},
      {"changed, Cancel", "Beta", {Answer::kCancel}, false, "Acme", 1, {}},
      {"refused name, Yes", "<New project..>", {Answer::kYes}, false, "Acme", 2, {}},
      {"No Project passes", "No Project", {Answer::kYes}, true, "No Project", 1,
       {"RefreshCalendarItem No Project Notes", "HandleProjectSetorChange No Project"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes and recorded operations are cleared so every count belongs to this case alone.
    platform::ui::ResetMessageBoxes();
    hub_->made.clear();
    auto item = Activity("Notes", "Acme");
    auto window = item->Display();
    if (c.project != nullptr) Field(window, "ProjectComboBox")->SetValue(std::string(c.project));
    // Answers must be queued before the Close that shows the boxes.
    for (auto answer : c.answers) platform::ui::ScriptAnswer(answer);
    // kOlDiscard is passed in every case, yet "changed, Yes" stores "Beta": the add-in's own
    // prompt decides what is kept.
    window->Close(platform::outlook::kOlDiscard);
    EXPECT_EQ(Open(window), !c.closed);
    EXPECT_EQ(static_cast<int>(platform::ui::MessageBoxes().size()), c.boxes);
    EXPECT_EQ(hub_->made, c.made);
    if (c.closed) {
      // The item is read back through the MAPI namespace by EntryID, so the check sees what was
      // stored rather than the in-memory item.
      auto stored = platform::outlook::AsAppointmentItem(
          app_->GetNamespace("MAPI")->GetItemFromID(item->EntryID()));
      EXPECT_EQ(Property(stored, "Project"), c.stored_project);
      // Every close that completes leaves Keyword at the placeholder and ApplyPast at "False",
      // whatever the answer was.
      EXPECT_EQ(Property(stored, "Keyword"), hub_->strings.mSelectAKeyword);
      EXPECT_EQ(Property(stored, "ApplyPast"), "False");
    } else {
      // The user's values stay; a later close asks again and No closes.
      EXPECT_EQ(Field(window, "ProjectComboBox")->Text(), c.project);
      // A second close answered No must close, which shows that the refused close left the window
      // usable.
      platform::ui::ScriptAnswer(Answer::kNo);
      window->Close(platform::outlook::kOlDiscard);
      EXPECT_FALSE(Open(window));
    }
  }
}

// Sets the project to "Beta", a keyword with only an opening quote, the ApplyPast tick and a start
// of 2009-01-07 9:30, then presses the window's own Save and Close.
TEST_F(InspectorTest, SaveAndCloseWritesLearnsAndAppliesThePastDays) {
  auto item = Activity("Budget.doc", "Acme");
  auto window = item->Display();
  Field(window, "ProjectComboBox")->SetValue(std::string("Beta"));
  Field(window, "DescCombo")->SetValue(std::string("\"annual budget"));
  Field(window, "ApplyCheckBox")->SetValue(true);
  Field(window, "StartBox")->SetValue(platform::locale::FromParts(2009, 1, 7, 9, 30, 0));
  Press(window, "&Save and Close1");
  EXPECT_FALSE(Open(window));
  // The rule is recorded with its quote closed: the keyword "\"annual budget" becomes "\"annual
  // budget\"", as KeywordRule does.
  EXPECT_EQ(Made("UpdateorAddProjectRule Beta \"annual budget\""), 1);
  // The keyword reset after the write leaves the save nothing to write again.
  EXPECT_EQ(Made("RefreshCalendarItem Beta Budget.doc"), 1);
  EXPECT_EQ(Made("ApplyProject Beta 7"), 1);
  EXPECT_TRUE(platform::ui::MessageBoxes().empty());
  auto stored =
      platform::outlook::AsAppointmentItem(app_->GetNamespace("MAPI")->GetItemFromID(item->EntryID()));
  EXPECT_EQ(stored->Mileage(), "Beta");
  // Day holds the date alone: the 9:30 of the start is not part of the stored Variant.
  EXPECT_EQ(stored->UserProperties()->Required("Day")->Value(), Variant(platform::outlook::VariantDate{platform::locale::FromParts(2009, 1, 7)}));
  // The tick is stored as "False" after the save, even though it was set before the press.
  EXPECT_EQ(Property(stored, "ApplyPast"), "False");
}

// Each keyword turns into a rule that MatchesEverything flags, so no rule may be recorded. The
// button tag ends with the window's number, which ++id follows: the third window's button is
// "&Save and Close3".
TEST_F(InspectorTest, KeywordsThatWouldMatchEverythingAddNoRule) {
  int id = 0;
  for (const char* keyword : {"   ", "\"", " \" \" "}) {
    SCOPED_TRACE(keyword);
    auto window = Activity("Notes", "Acme")->Display();
    Field(window, "DescCombo")->SetValue(std::string(keyword));
    Press(window, "&Save and Close" + std::to_string(++id));
    EXPECT_FALSE(Open(window));
  }
  // Scans every recorded operation and prints the one that breaks the check.
  for (const auto& made : hub_->made) EXPECT_EQ(made.find("UpdateorAddProjectRule"), std::string::npos) << made;
}

// SaveAsUser stands for Outlook's own save. A project containing "|" makes it return false after
// one box, with nothing refreshed and the typed value left in the box.
TEST_F(InspectorTest, RefusedProjectOnOutlooksSaveWritesNothing) {
  auto item = Activity("Notes", "Acme");
  auto window = item->Display();
  Field(window, "ProjectComboBox")->SetValue(std::string("A|B"));
  // The refusal box is answered before the save that shows it.
  platform::ui::ScriptAnswer(Answer::kOk);
  EXPECT_FALSE(window->SaveAsUser());
  ASSERT_EQ(platform::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::ui::MessageBoxes()[0].prompt, "Project names may not include the | character.");
  EXPECT_EQ(Made("RefreshCalendarItem A|B Notes"), 0);
  EXPECT_EQ(Field(window, "ProjectComboBox")->Text(), "A|B");
}

TEST_F(InspectorTest, FailedSaveKeepsTheWindowOpen) {
  auto item = Activity("Notes", "Acme");
  auto window = item->Display();
  Field(window, "ProjectComboBox")->SetValue(std::string("Beta"));
  // The next AppointmentItem Save fails once with "disk full". The later Close in this test saves
  // normally.
  app_->Faults().Inject("AppointmentItem", "Save", platform::outlook::Fault::Once(-2147467259, "disk full"));
  platform::ui::ScriptAnswer(Answer::kOk);
  Press(window, "&Save and Close1");
  // After the failure the window stays open, the error is logged and exactly one box explains it.
  EXPECT_TRUE(Open(window));
  EXPECT_GE(LogLines("Save/close error disk full"), 1);
  ASSERT_EQ(platform::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(platform::ui::MessageBoxes()[0].prompt,
            "The activity could not be saved. Your changes are still in the window.");
  EXPECT_EQ(Field(window, "ProjectComboBox")->Text(), "Beta");
  // The edit waits in the window: its close asks, and "Yes" saves it now.
  platform::ui::ScriptAnswer(Answer::kYes);
  window->Close(platform::outlook::kOlDiscard);
  EXPECT_FALSE(Open(window));
  EXPECT_EQ(platform::ui::MessageBoxes().back().prompt, "Do you want to save your changes?");
  auto stored =
      platform::outlook::AsAppointmentItem(app_->GetNamespace("MAPI")->GetItemFromID(item->EntryID()));
  EXPECT_EQ(Property(stored, "Project"), "Beta");
}

// A product button acts only for the window in front. A press in a background window does nothing;
// after Activate the same press closes that window alone.
TEST_F(InspectorTest, ButtonsOfAnotherWindowDoNothing) {
  auto first = Activity("First", "Acme")->Display();
  auto second = Activity("Second", "Acme")->Display();
  Field(first, "ProjectComboBox")->SetValue(std::string("Beta"));
  Press(first, "&Save and Close1");  // the second window is in front
  EXPECT_TRUE(Open(first));
  EXPECT_EQ(Made("RefreshCalendarItem Beta First"), 0);
  // Brings the first window to the front, so its button now acts.
  first->Activate();
  Press(first, "&Save and Close1");
  EXPECT_FALSE(Open(first));
  EXPECT_TRUE(Open(second));
}

// An appointment in the work log that the add-in did not make is never shown itself. Display
// returns null and the active inspector shows its copy. A later Display, after the copy was moved
// and saved, shows that same copy, and CreateCalendarDuplicate is recorded once.
TEST_F(InspectorTest, ForeignItemInTheLogShowsOneCopyHoweverOftenOpened) {
  auto foreign = Appointment("Team meeting", work_log_);
  int foreign_writes = 0;
  // The subscription is held in counting so writes to the foreign item are heard for the whole
  // test.
  auto counting = foreign->OnWrite.Subscribe([&](bool&) { ++foreign_writes; });
  EXPECT_EQ(foreign->Display(), nullptr);
  auto copy_window = app_->ActiveInspector();
  ASSERT_NE(copy_window, nullptr);
  auto copy = platform::outlook::AsAppointmentItem(copy_window->CurrentItem());
  copy_window->Close(platform::outlook::kOlDiscard);
  // The user moves the copy; it is still the one shown.
  copy->SetStart(copy->Start() + 1.0);
  copy->SetEnd(copy->End() + 1.0);
  copy->Save();
  EXPECT_EQ(foreign->Display(), nullptr);
  // Runs pending events before the counts are checked.
  Pump();

  EXPECT_EQ(Made("CreateCalendarDuplicate"), 1);
  EXPECT_EQ(app_->ActiveInspector()->CurrentItem()->EntryID(), copy->EntryID());
  // The work log holds the foreign item and its single copy.
  EXPECT_EQ(work_log_->Items()->Count(), 2);
  // The foreign item itself is left as it was: not written, no property added.
  EXPECT_EQ(foreign_writes, 0);
  EXPECT_EQ(foreign->UserProperties()->Count(), 0);
  EXPECT_EQ(foreign->Subject(), "Team meeting");
  EXPECT_EQ(foreign->Parent()->EntryID(), work_log_->EntryID());
}

// The second activity window gets exactly one "Tallyvane" bar. An ordinary calendar appointment
// keeps "Standard" visible and has no product bar, so Item throws for the missing name.
TEST_F(InspectorTest, OrdinaryAppointmentsAndMailsShowStandard) {
  Activity("First", "Acme")->Display();
  Activity("Second", "Acme")->Display();
  auto second = app_->ActiveInspector();
  int product_bars = 0;
  for (const auto& bar : *second->CommandBars()) product_bars += bar->Name() == "Tallyvane" ? 1 : 0;
  EXPECT_EQ(product_bars, 1);

  auto meeting = Appointment("Dentist", hub_->calendar)->Display();
  EXPECT_TRUE(meeting->CommandBars()->Item("Standard")->Visible());
  EXPECT_THROW(meeting->CommandBars()->Item("Tallyvane"), std::exception);
  EXPECT_EQ(hub_->inspectors.size(), 2u);  // its handler was dropped at Open
}

// A second Terminate is harmless: it writes no second log line. After Terminate, GetItem is null
// and closing the window records nothing.
TEST_F(InspectorTest, TerminatedHandlerGivesNoItemAndHearsNothing) {
  auto window = Activity("Notes", "Acme")->Display();
  auto handler = hub_->inspectors.front();
  EXPECT_NE(handler->GetItem(), nullptr);
  handler->Terminate();
  handler->Terminate();
  EXPECT_EQ(handler->GetItem(), nullptr);
  EXPECT_EQ(LogLines("term inspector 1"), 1);
  hub_->made.clear();
  window->Close(platform::outlook::kOlDiscard);
  EXPECT_TRUE(hub_->made.empty());
}

}  // namespace
