/*
 * Drives the project settings dialog through simulated picks, typing, clicks and the close box
 * against a test hub. Message-box answers are given before the action that raises the box, and the
 * prompts shown are read back afterwards. Open initialises the form and shows it each time, so a
 * test can close and reopen it. Checks cover what the controls show, which prompts appeared, what
 * the manager and the registry then hold, and which hub calls were made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "addin/projects/project_settings_form.h"
#include "addin/projects/projects_makers.h"
#include "platform/ui/screen.h"
#include "platform/win/registry_faults.h"
#include "tests/addin_hub/made_by_maker.h"
#include "tests/addin_projects/dialog_fixture.h"

namespace {

using platform::ui::Answer;

class ProjectSettingsFormTest : public DialogTest {
 protected:
  void Open(const std::string& project = "No Project") {
    // Initialise must come before ShowMe; the nullptr window means no window picks the project, so
    // the named project does not decide what is shown.
    form_.Initialise(&hub_, &hub_.log);
    form_.ShowMe(project, nullptr);
  }
  // Reads the combo text, which may be a typed name that is not in the list.
  std::string Shown() { return form_.ProjectComboBox->Text(); }

  // form_ is bound to *made_form_ in declaration order, so made_form_ must stay declared first.
  std::shared_ptr<ProjectSettingsForm> made_form_ =
      MadeByMaker<ProjectSettingsForm>(AddProjectsMakers, &ServiceMakers::project_settings_form);
  ProjectSettingsForm& form_ = *made_form_;
};

TEST_F(ProjectSettingsFormTest, OpensOnTheFirstEntryOrANewProject) {
  Open();
  // With no projects the new-project entry is shown at Medium precedence. Save stays disabled
  // until an edit, the days box stays disabled until back-apply is ticked (default 7), and the
  // billable check stays hidden.
  EXPECT_EQ(Shown(), "<New project..>");
  EXPECT_EQ(form_.PrecedenceCombo->Text(), "Medium");
  EXPECT_EQ(form_.SubjectText->Text(), "");
  EXPECT_FALSE(form_.SaveButton->Enabled());
  EXPECT_FALSE(form_.DaysText->Enabled());
  EXPECT_EQ(form_.DaysText->Text(), "7");
  EXPECT_FALSE(form_.BCMBillableCheck->Visible());
  form_.CancelButton->UserClick();
  AddProject("Mike", "m", "2");
  AddProject("Zulu", "z", "1");
  AddProject("Low", "l", "3");
  Open("Mike");  // no window asked: the first entry all the same
  // Entries follow precedence (Zulu 1, Mike 2, Low 3), with the new-project entry last.
  // Precedences show as High, Medium and Low.
  EXPECT_EQ(Entries(*form_.ProjectComboBox), (std::vector<std::string>{"Zulu", "Mike", "Low", "<New project..>"}));
  EXPECT_EQ(Shown(), "Zulu");
  EXPECT_EQ(form_.PrecedenceCombo->Text(), "High");
  form_.ProjectComboBox->UserPick("Low");
  EXPECT_EQ(form_.SubjectText->Text(), "l");
  EXPECT_EQ(form_.PrecedenceCombo->Text(), "Low");
}

TEST_F(ProjectSettingsFormTest, ANewNameTypedAndAppliedIsAddedAndSelected) {
  AddProject("Mike", "m");
  Open();
  form_.ProjectComboBox->UserPick("<New project..>");
  form_.ProjectComboBox->UserType("Acme");
  form_.SubjectText->UserType("budget, \"quarterly report\"");
  form_.PrecedenceCombo->UserPick("High");
  EXPECT_TRUE(form_.SaveButton->Enabled());
  // Save keeps the dialog open, selects the new name in sorted place and disables Save again; the
  // registry list never holds the new-project entry.
  form_.SaveButton->UserClick();
  EXPECT_EQ(Entries(*form_.ProjectComboBox), (std::vector<std::string>{"Acme", "Mike", "<New project..>"}));
  EXPECT_EQ(Shown(), "Acme");
  EXPECT_FALSE(form_.SaveButton->Enabled());
  EXPECT_EQ(hub_.manager.WhatProject("Word, Quarterly Report.doc", ""), "Acme");
  EXPECT_EQ(RegistryDataText(hub_.utils.GetRegistryValue("Project List")), "Acme|Mike");
  EXPECT_TRUE(form_.Visible());
}

TEST_F(ProjectSettingsFormTest, ATypedNameMustBeSavedBeforeAnotherLoads) {
  AddProject("Mike", "m");
  AddProject("Zulu", "z");
  Open();
  form_.ProjectComboBox->UserType("Acme");
  // The OK answers the prompt raised by the pick. The pick is refused and the unsaved typed name
  // stays shown.
  Reply(Answer::kOk);
  form_.ProjectComboBox->UserPick("Zulu");
  EXPECT_EQ(Prompts(), std::vector<std::string>{"You must save or cancel your last change."});
  EXPECT_EQ(Shown(), "Acme");
}

TEST_F(ProjectSettingsFormTest, AnEditedRuleIsAskedAboutBeforeAnotherProjectLoads) {
  struct Case {
    Answer answer;
    const char* shown_after;
    const char* mike_rule;
  } cases[] = {
      {Answer::kYes, "Zulu", "edited"},
      {Answer::kNo, "Zulu", "m"},
      {Answer::kCancel, "Mike", "m"},
  };
  AddProject("Mike", "m");
  AddProject("Zulu", "z");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown_after);
    // Resets Mike's rule each pass, and ResetMessageBoxes drops answers and prompts left from the
    // pass before.
    hub_.manager.UpdateorAddProject("Mike", "m", "", "", "2", false, false);
    platform::ui::ResetMessageBoxes();
    Open();
    form_.SubjectText->UserType("edited");
    // Yes saves Mike and loads Zulu, No drops the edit and loads Zulu, and Cancel stays on Mike
    // without saving.
    Reply(c.answer);
    form_.ProjectComboBox->UserPick("Zulu");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Do you want to save the changes to Mike?"});
    EXPECT_EQ(Shown(), c.shown_after);
    EXPECT_EQ(hub_.manager.GetProjectSubRule("Mike"), c.mike_rule);
    form_.CancelButton->UserClick();
  }
}

TEST_F(ProjectSettingsFormTest, RefusedSavesShowTheirMessageOnceAndKeepTheDialogOpen) {
  Open();
  form_.ProjectComboBox->UserType("a|b");
  Reply(Answer::kOk);
  // Save and Save-and-close each show the refusal once, leave the dialog open and keep the typed
  // name.
  form_.SaveButton->UserClick();
  Reply(Answer::kOk);
  form_.SaveandCloseButton->UserClick();
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"Project names may not include the | character.",
                                                 "Project names may not include the | character."}));
  EXPECT_TRUE(form_.Visible());
  EXPECT_EQ(Shown(), "a|b");
  form_.ProjectComboBox->UserType("Acme");
  form_.SubjectText->UserType("x");
  // A precedence typed rather than picked is refused, and nothing reaches the manager (GetProjects
  // gives -1).
  form_.PrecedenceCombo->UserType("Urgent");
  Reply(Answer::kOk);
  form_.SaveButton->UserClick();
  EXPECT_EQ(Prompts().back(), "Invalid precedence selected");
  std::vector<std::string> names;
  EXPECT_EQ(hub_.manager.GetProjects(names, false, false, false), -1);
}

TEST_F(ProjectSettingsFormTest, BackApplyAloneReappliesWithoutSaving) {
  AddProject("Mike", "m");
  Open();
  form_.ApplyPastCheck->UserClick();
  EXPECT_TRUE(form_.DaysText->Enabled());
  form_.DaysText->UserType("2.5");  // rounds to even
  // The hub records the shown project and the rounded day count. Afterwards the back-apply box is
  // cleared and the dialog closes.
  form_.SaveandCloseButton->UserClick();
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"ApplyProject Mike 2"});
  EXPECT_EQ(form_.ApplyPastCheck->Value(), 0);
  EXPECT_FALSE(form_.Visible());
  // Text that is not a number, or a number larger than a 32-bit int holds, makes no ApplyProject
  // call; the box is still cleared.
  for (const char* days : {"soon", "99999999999"}) {
    SCOPED_TRACE(days);
    hub_.calls.clear();
    Open();
    form_.ApplyPastCheck->UserClick();
    form_.DaysText->UserType(days);
    form_.SaveButton->UserClick();
    EXPECT_TRUE(hub_.calls.empty());
    EXPECT_EQ(form_.ApplyPastCheck->Value(), 0);
  }
}

TEST_F(ProjectSettingsFormTest, TheCloseBoxAsksAboutEditsAndBackApply) {
  AddProject("Mike", "m");
  Open();
  form_.SubjectText->UserType("edited");
  form_.ApplyPastCheck->UserClick();
  // Cancel on the close-box prompt keeps the dialog open.
  Reply(Answer::kCancel);
  form_.UserClose();
  EXPECT_TRUE(form_.Visible());
  // These answers are given by part of each prompt's text rather than one after another. Saying
  // Yes to both saves the edit and back-applies with the default 7 days.
  platform::ui::ScriptAnswer(Answer::kYes, "Do you want to save");
  platform::ui::ScriptAnswer(Answer::kYes, "Apply to past activities?");
  form_.UserClose();
  EXPECT_FALSE(form_.Visible());
  EXPECT_EQ(hub_.manager.GetProjectSubRule("Mike"), "edited");
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"ApplyProject Mike 7"});
  // Three prompts: the one cancelled before, then the two answered here.
  EXPECT_EQ(Prompts().size(), 3u);
}

// A remove the user was told could not be stored, then Cancel or the close
// box: the project is back in the store, as the registry still holds it,
// and in the dialog shown again.
TEST_F(ProjectSettingsFormTest, CancelOrTheCloseBoxAfterARefusedRemovePutsTheProjectBack) {
  AddProject("Mike", "m");
  AddProject("Zulu", "z");
  const struct {
    const char* how;
    std::function<void()> close;
  } cases[] = {
      {"Cancel", [&] { form_.CancelButton->UserClick(); }},
      {"close box", [&] { form_.UserClose(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    platform::ui::ResetMessageBoxes();
    Open();
    form_.ProjectComboBox->UserPick("Mike");
    // Yes confirms the remove and OK dismisses the failure message that follows.
    Reply(Answer::kYes);
    Reply(Answer::kOk);
    platform::win::registry::SetWriteFault(platform::win::registry::WriteFault::kBeforeRename);
    form_.DeleteButton->UserClick();
    platform::win::registry::SetWriteFault(platform::win::registry::WriteFault::kNone);
    EXPECT_EQ(Prompts().back(), "The project settings could not be saved.");
    // The combo drops Mike even though the store refused the remove.
    EXPECT_EQ(Entries(*form_.ProjectComboBox), (std::vector<std::string>{"Zulu", "<New project..>"}));
    c.close();
    EXPECT_FALSE(form_.Visible());
    std::vector<std::string> names;
    hub_.manager.GetProjects(names, false, false, false);
    EXPECT_EQ(names, (std::vector<std::string>{"Mike", "Zulu"}));
    Open();
    EXPECT_EQ(Entries(*form_.ProjectComboBox), (std::vector<std::string>{"Mike", "Zulu", "<New project..>"}));
    form_.CancelButton->UserClick();
  }
}

TEST_F(ProjectSettingsFormTest, RemoveAsksAndLoadsTheFirstRemainingEntry) {
  AddProject("Alpha", "a");
  AddProject("Beta", "b");
  Open();
  // Answering No keeps the first entry, Alpha; Yes then removes it and loads Beta's fields.
  Reply(Answer::kNo);
  form_.DeleteButton->UserClick();
  EXPECT_EQ(Shown(), "Alpha");
  Reply(Answer::kYes);
  form_.DeleteButton->UserClick();
  EXPECT_EQ(Prompts().back(), "Are you sure you want to remove this project from the list?");
  EXPECT_EQ(Shown(), "Beta");
  EXPECT_EQ(form_.SubjectText->Text(), "b");
  EXPECT_EQ(RegistryDataText(hub_.utils.GetRegistryValue("Project List")), "Beta");
}

TEST_F(ProjectSettingsFormTest, TheTrackingPeriodIsStoredAndTheTrackerRestarted) {
  // With an install path set, saving restarts the tracker by a shell call to that path.
  hub_.mTrackerInstallPath = "/opt/tallyvane/tlwatch.exe";
  Open();
  EXPECT_EQ(form_.GranuleSizeCombo->Text(), "5 minutes");
  form_.GranuleSizeCombo->UserPick("6 minutes");
  form_.SaveandCloseButton->UserClick();
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"SyncData 62"});
  EXPECT_EQ(hub_.config.mSavedDataDays, 62);
  // Granule size is stored in seconds: 6 minutes gives 360.
  EXPECT_EQ(RegistryDataText(hub_.utils.GetRegistryValue("Granule Size")), "360");
  EXPECT_EQ(hub_.mGranuleSize, 6);
  EXPECT_EQ(work_log_.scales, std::vector<std::string>{"6"});
  auto shell = platform::win::sim::ShellCalls();
  ASSERT_FALSE(shell.empty());
  EXPECT_EQ(shell.back().file, "/opt/tallyvane/tlwatch.exe");
  // Without an installation folder the user is asked to restart.
  hub_.mTrackerInstallPath.clear();
  Open();
  EXPECT_EQ(form_.GranuleSizeCombo->Text(), "6 minutes");
  form_.GranuleSizeCombo->UserPick("2 minutes");
  // Without a path there is no restart; the OK dismisses the restart request instead. 2 minutes is
  // stored as 120.
  Reply(Answer::kOk);
  form_.SaveButton->UserClick();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Please restart PC now for change to take effect"});
  EXPECT_EQ(RegistryDataText(hub_.utils.GetRegistryValue("Granule Size")), "120");
  EXPECT_EQ(work_log_.scales.back(), "5");
  // Cancel after a pick stores nothing.
  form_.GranuleSizeCombo->UserPick("10 minutes");
  // Cancel after a new pick stores nothing, so the value stays at 120.
  form_.CancelButton->UserClick();
  EXPECT_EQ(RegistryDataText(hub_.utils.GetRegistryValue("Granule Size")), "120");
}

}  // namespace
