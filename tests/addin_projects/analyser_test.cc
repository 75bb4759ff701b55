/*
 * Drives the real analyser through the fixture and checks it only from the outside. The checks use
 * the fake hub's call list and log lines, the projects on items and their ReminderPlaySound ticks,
 * the recorded message boxes and form actions, and the explorer's command-bar actions. The cases
 * cover setting a project on one item, on ticked, selected and ranged items, and on meetings with
 * a "[Project] " subject prefix. ApplyProject walks back over days behind a progress bar that can
 * be cancelled, and failures from injected faults are reported to the user. ApplyProjectTest adds
 * a hub rule that accepts only subjects containing "budget", plus helpers that count visited days
 * and progress-bar shows and cancel at a chosen pump.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "addin/core/progress_bar_form.h"
#include "platform/fso/text_stream.h"
#include "platform/outlook/application.h"
#include "platform/outlook/mail_item.h"
#include "platform/ui/screen.h"
#include "tests/addin_projects/analyser_fixture.h"

namespace {

// Matches by substring, so a bare call name counts every call to it whatever item follows.
int CountLines(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Without override, only the exact "No Project" is replaced, and "no project" differs in case.
// With override, every existing project is replaced. An item with no property is never changed.
// Counting the notifications: the table changes four items, the refused name and the open item
// change none, and setting "No Project" adds one, giving 5.
TEST_F(AnalyserTest, SetProjectForItemChangesOnlyWhatItMay) {
  struct Case {
    const char* project;  // "" = no "Project" property
    bool override;
    bool changed;
  } cases[] = {
      {"No Project", false, true}, {"Other", false, false}, {"no project", false, false}, {"", false, false},
      {"No Project", true, true},  {"Other", true, true},   {"no project", true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.project) + (c.override ? " override" : ""));
    // The pre-increment gives each case its own subject.
    auto item = Activity("Word, item " + std::to_string(++n), 9, 0, c.project);
    analyser_.SetProjectForItem("Acme", item, c.override);
    EXPECT_EQ(ProjectOf(item) == "Acme", c.changed);
  }
  auto open = Activity("Word, open", 9, 0, "No Project");
  // The open-window check is keyed by subject.
  hub_.open_in_window.insert("Word, open");
  analyser_.SetProjectForItem("Acme", open, true);
  EXPECT_EQ(ProjectOf(open), "No Project");
  // A name the store refuses changes nothing; "No Project" itself may be set.
  auto other = Activity("Word, other", 9, 0, "Other");
  analyser_.SetProjectForItem("a|b", other, true);
  EXPECT_EQ(ProjectOf(other), "Other");
  analyser_.SetProjectForItem("No Project", other, true);
  EXPECT_EQ(ProjectOf(other), "No Project");
  EXPECT_EQ(CountLines(hub_.calls, "HandleProjectSetorChange"), 5);
}

// Ticked items follow the override flag (false here), while the selected one is overwritten
// anyway; both ticks must survive the update.
TEST_F(AnalyserTest, TickedAndSelectedItemsGetTheProjectAndKeepTheirTicks) {
  auto ticked_free = Activity("Word, a", 9, 0, "No Project", true);
  auto ticked_taken = Activity("Word, b", 9, 5, "Other", true);
  auto selected = Activity("Word, c", 9, 10, "Other");
  Select({selected});
  EXPECT_TRUE(analyser_.SetProjectForTickedItems("Acme", false));
  EXPECT_EQ(ProjectOf(ticked_free), "Acme");
  EXPECT_EQ(ProjectOf(ticked_taken), "Other");
  EXPECT_EQ(ProjectOf(selected), "Acme");  // selected items always with override
  EXPECT_TRUE(ticked_free->ReminderPlaySound());
  EXPECT_TRUE(ticked_taken->ReminderPlaySound());
}

// An unticked activity, and a selected ordinary meeting, give the ticked and the selected calls
// nothing to work on.
TEST_F(AnalyserTest, NothingTickedAndNothingSelectedIsFalse) {
  Activity("Word, a", 9, 0, "No Project");
  EXPECT_FALSE(analyser_.SetProjectForTickedItems("Acme", true));
  Select({Meeting("Lunch")});
  EXPECT_FALSE(analyser_.SetProjectForSelectedItems("Acme", true));
}

TEST_F(AnalyserTest, UntickClearsEveryTickOrSaysThereWasNone) {
  auto a = Activity("Word, a", 9, 0, "No Project", true);
  auto b = Activity("Word, b", 9, 5, "No Project", true);
  analyser_.UntickTickedItems();
  EXPECT_FALSE(a->ReminderPlaySound());
  EXPECT_FALSE(b->ReminderPlaySound());
  EXPECT_TRUE(platform::ui::MessageBoxes().empty());
  // The second call finds nothing ticked and so shows the prompt.
  analyser_.UntickTickedItems();
  EXPECT_EQ(MessageBoxPrompts(), std::vector<std::string>{"Nothing checked. You can check Tallyvane items in the "
                                                          "lefthand checkboxes in the Tallyvane list view."});
}

TEST_F(AnalyserTest, OneSelectedActivityShowsTheWorkLogAndTheCalendarViewIsRedrawn) {
  auto item = Activity("Word, a", 9, 0, "Other");
  Select({item});
  EXPECT_TRUE(analyser_.SetProjectForSelectedItems("Acme", true));
  EXPECT_EQ(ProjectOf(item), "Acme");
  // The work log is shown first and the calendar view is restored last, with exactly one switch to
  // the table view in between.
  EXPECT_EQ(hub_.calls.front(), "GoToTasklog");
  EXPECT_EQ(CountLines(hub_.calls, "ChangeViewToTable"), 1);
  EXPECT_EQ(hub_.calls.back(), "ChangeViewToCalendar");
}

// Items last five minutes, so the 16:55 item ends at 17:00 yet is included; 17:00 itself is
// excluded and 9:00 included.
TEST_F(AnalyserTest, RangeTakesItsStartAndNotItsEnd) {
  auto before = Activity("Word, 08:55", 8, 55, "No Project");
  auto first = Activity("Word, 09:00", 9, 0, "No Project");
  auto last = Activity("Word, 16:55", 16, 55, "No Project");
  auto after = Activity("Word, 17:00", 17, 0, "No Project");
  analyser_.SetProjectForRange("Acme", platform::locale::FromParts(2009, 1, 5, 9, 0, 0),
                               platform::locale::FromParts(2009, 1, 5, 17, 0, 0), false);
  EXPECT_EQ(ProjectOf(before), "No Project");
  EXPECT_EQ(ProjectOf(first), "Acme");
  EXPECT_EQ(ProjectOf(last), "Acme");
  EXPECT_EQ(ProjectOf(after), "No Project");
}

TEST_F(AnalyserTest, ReturnMatchingItemFindsTheEndToTheMinute) {
  auto item = Activity("Word, a", 9, 0, "No Project");
  auto found = analyser_.ReturnMatchingItem("End", platform::locale::FromParts(2009, 1, 5, 9, 5, 0));
  ASSERT_TRUE(found.has_value() && *found != nullptr);
  EXPECT_EQ((*found)->Subject(), "Word, a");
  // A search that ran but found nothing gives an optional holding nullptr, not an empty optional;
  // the 9:00 item ends at 9:05, not 9:06.
  EXPECT_EQ(analyser_.ReturnMatchingItem("End", platform::locale::FromParts(2009, 1, 5, 9, 6, 0)),
            std::optional<std::shared_ptr<platform::outlook::AppointmentItem>>(nullptr));
}

class ApplyProjectTest : public AnalyserTest {
 protected:
  ApplyProjectTest() {
    hub_.apply_to_item = [](const std::string&, const AppointmentPtr& item) {
      return item->Subject().find("budget") != std::string::npos;
    };
  }
  // Each visited day writes one "TLAnalyser start: " log line.
  int DaysVisited() { return CountLines(hub_.log.lines, "TLAnalyser start: "); }
  int Shows() {
    int shows = 0;
    for (const auto& r : platform::ui::Recorded()) shows += r.form == "ProgressBarForm" && r.action == "Show";
    return shows;
  }
  static void CancelAtPump(int k) {
    // Clicks Cancel on the k-th pump of the progress form.
    platform::ui::AtPump("ProgressBarForm", k,
                         [](platform::ui::Form& form) { dynamic_cast<ProgressBarForm&>(form).LoadCancel->UserClick(); });
  }
};

// A count of 0 visits nothing and shows no progress bar. A count of 1 covers only the 5th. A count
// of 3 covers the 5th, 4th and 3rd, so it applies two items and never reaches the 2nd.
TEST_F(ApplyProjectTest, VisitsTodayAndTheDaysBeforeNewestFirst) {
  Activity("Excel, budget today", 9, 0, "Other", false, 5);
  Activity("Excel, budget yesterday", 9, 0, "Other", false, 4);
  Activity("Excel, budget long ago", 9, 0, "Other", false, 2);
  analyser_.ApplyProject("Acme", 0);
  EXPECT_EQ(Shows(), 0);
  analyser_.ApplyProject("Acme", 1);
  EXPECT_EQ(hub_.calls, (std::vector<std::string>{"GoToTasklog", "GoToTasklog", "ApplyProjectToItem Excel, budget today",
                                                  "HandleProjectSetorChange Excel, budget today Acme"}));
  hub_.calls.clear();
  analyser_.ApplyProject("Acme", 3);
  EXPECT_EQ(CountLines(hub_.calls, "ApplyProjectToItem"), 2);
  EXPECT_EQ(CountLines(hub_.calls, "long ago"), 0);
}

TEST_F(ApplyProjectTest, CancelStopsAfterTheCurrentItem) {
  // Four budget items today and one yesterday; a cancel at the second pump leaves two items
  // applied and stops before yesterday.
  for (int i = 0; i < 4; ++i) Activity("Excel, budget " + std::to_string(i), 9, i * 5, "Other");
  Activity("Excel, budget yesterday", 9, 0, "Other", false, 4);
  CancelAtPump(2);
  analyser_.ApplyProject("Acme", 2);
  EXPECT_EQ(CountLines(hub_.calls, "ApplyProjectToItem"), 2);
  EXPECT_EQ(DaysVisited(), 1);
}

// An item whose save fails is left as stored and named once the days are
// done; an add-in that ended meanwhile tells nothing.
TEST_F(ApplyProjectTest, AnItemThatCannotBeSavedIsNamedUnlessTheAddInEnded) {
  for (bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "ended" : "running");
    platform::ui::ResetMessageBoxes();
    // Each pass uses its own subject and minute, so the second pass's prompt check is not affected
    // by the first item.
    Activity(std::string("Excel, budget ") + (ended ? "b" : "a"), 9, ended ? 5 : 0, "Other");
    app_->Faults().Inject("AppointmentItem", "Save", platform::outlook::Fault::Once(-2147467259, "disk full"));
    // Terminating on the first pump ends the add-in while items are still being applied.
    if (ended) platform::ui::AtPump("ProgressBarForm", 1, [&](platform::ui::Form&) { analyser_.Terminate(); });
    analyser_.ApplyProject("Acme", 1);
    if (ended) {
      EXPECT_TRUE(MessageBoxPrompts().empty());
    } else {
      EXPECT_EQ(MessageBoxPrompts(), std::vector<std::string>{"The project could not be set on these items. They "
                                                              "were left as they were:\nExcel, budget a"});
    }
  }
}

// No items exist, so the cancel at the third pump is met during empty days: three days visited out
// of 365.
TEST_F(ApplyProjectTest, CancelReachesItOverEmptyDays) {
  CancelAtPump(3);
  analyser_.ApplyProject("Acme", 365);
  EXPECT_EQ(DaysVisited(), 3);
}

TEST_F(AnalyserTest, AMeetingGetsThePrefixAndTheProjectIsAdded) {
  auto meeting = Meeting("Design review");
  Select({meeting});
  EXPECT_TRUE(analyser_.SetProjectForSelectedCals("Acme"));
  EXPECT_EQ(meeting->Subject(), "[Acme] Design review");
  EXPECT_EQ(ProjectOf(meeting), "Acme");
  EXPECT_TRUE(analyser_.SetProjectForSelectedCals("Beta"));
  EXPECT_EQ(meeting->Subject(), "[Beta] Design review");
  // The new project "Beta" is added after "Acme", so its precedence is "2".
  EXPECT_EQ(hub_.manager.GetProjectPrecedence("Beta"), "2");
  std::vector<std::string> names;
  hub_.manager.GetProjects(names, false, false, false);
  EXPECT_EQ(names, (std::vector<std::string>{"Acme", "Beta"}));
  // A subject that lost its prefix keeps all of it behind the new one.
  meeting->SetSubject("Renamed");
  meeting->Save();
  // Without a "[...] " prefix, the whole subject is kept after the new prefix.
  analyser_.SetProjectForSelectedCals("Acme");
  EXPECT_EQ(meeting->Subject(), "[Acme] Renamed");
}

// A meeting whose subject cannot be read, or cannot be written once its
// project is, is left as the store holds it (its project and its prefix go
// together), and the user is told which.
TEST_F(AnalyserTest, AMeetingThatCannotBeChangedWholeIsLeftAsItWasAndNamed) {
  for (int failing_call : {1, 2}) {
    SCOPED_TRACE(failing_call == 1 ? "subject read" : "subject written");
    platform::ui::ResetMessageBoxes();
    auto meeting = Meeting("Design review " + std::to_string(failing_call));
    Select({meeting});
    // Per the trace, 1 fails the read of the subject and 2 fails its write.
    platform::outlook::Fault fault{-2147467259, "read-only", failing_call, 1};
    app_->Faults().Inject("AppointmentItem", "Subject", fault, meeting.get());
    // The call still reports true, even though this meeting is left unchanged.
    EXPECT_TRUE(analyser_.SetProjectForSelectedCals("Acme"));
    app_->Faults().Clear();
    // As the store holds it, read by another program, and as the object
    // holds it: a later save of the object stores nothing of the change.
    auto other = platform::outlook::Application::Open("Test");
    auto stored = platform::outlook::AsAppointmentItem(other->GetNamespace("MAPI")->GetDefaultFolder(9)->Items()->Item(
        "Design review " + std::to_string(failing_call)));
    ASSERT_NE(stored, nullptr);
    for (const AppointmentPtr& item : {stored, meeting}) {
      EXPECT_EQ(item->Subject(), "Design review " + std::to_string(failing_call));
      EXPECT_EQ(item->UserProperties()->Item("Project"), nullptr);
    }
    EXPECT_EQ(MessageBoxPrompts(),
              std::vector<std::string>{"The project could not be set on these items. They were left as they were:\n"
                                       "Design review " + std::to_string(failing_call)});
  }
}

TEST_F(AnalyserTest, ARecurringMeetingAloneRunsTheSeriesControlFirst) {
  auto weekly = Meeting("Standup", "Other");
  weekly->SetIsRecurring(true);
  weekly->Save();
  Select({weekly});
  EXPECT_TRUE(analyser_.SetProjectForSelectedCals("Acme"));
  EXPECT_EQ(weekly->Subject(), "[Acme] Standup");
  const auto& actions = explorer_->CommandBars()->Actions();
  // With a recurring meeting as the only selection, the series control is executed once before the
  // change.
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].action, "Execute");
  EXPECT_EQ(actions[0].id, platform::office::kIdOpenSeries);
  // With a second meeting selected nothing is executed.
  Select({weekly, Meeting("Lunch")});
  analyser_.SetProjectForSelectedCals("Beta");
  // The count stays 1, so a selection of two runs no further command.
  EXPECT_EQ(explorer_->CommandBars()->Actions().size(), 1u);
}

TEST_F(AnalyserTest, OnlyAMailSelectedHandlesNothing) {
  auto mail = app_->CreateItem(platform::outlook::kOlMailItem);
  mail->SetSubject("Hello");
  explorer_->SetSelection({mail});
  // A mail is neither an activity nor an appointment, so nothing is handled and the call is false.
  EXPECT_FALSE(analyser_.SetProjectForSelectedCals("Acme"));
}

TEST_F(AnalyserTest, ActivitiesSelectedInTheCalendarViewGetTheProjectWithOverride) {
  auto item = Activity("Word, a", 9, 0, "Other");
  Select({item});
  // Unlike the ticked path, activities selected here are overwritten even though they hold
  // "Other".
  EXPECT_TRUE(analyser_.SetProjectForSelectedCals("Acme"));
  EXPECT_EQ(ProjectOf(item), "Acme");
}

TEST_F(AnalyserTest, DisplayFillsEveryPlaceholder) {
  // "#DAY#" appears twice to check that every occurrence is replaced, not just the first.
  WriteFile(DataFile("analysistemplate.html"), "#DAY# #DAY# #NUMTASKS# #ALERT1#|#FEEDBACK1#");
  analyser_.Display("Monday", "8:00", "17:00", "7h", "1h", 42, "none", "good");
  EXPECT_EQ(ReadFile(DataFile("Analysis.html")), "Monday Monday 42 none|good");
}

TEST_F(AnalyserTest, TerminatedAnalyserDoesNothing) {
  auto item = Activity("Word, a", 9, 0, "No Project", true);
  analyser_.Terminate();
  // After Terminate, both calls leave the project, the tick and the message boxes as they were,
  // where a running analyser would change each.
  analyser_.SetProjectForItem("Acme", item, true);
  analyser_.UntickTickedItems();
  EXPECT_EQ(ProjectOf(item), "No Project");
  EXPECT_TRUE(item->ReminderPlaySound());
  EXPECT_TRUE(platform::ui::MessageBoxes().empty());
}

}  // namespace
