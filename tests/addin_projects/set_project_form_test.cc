/*
 * Tests the set-project dialog built through the projects makers. Each test opens it on a project
 * name, drives its combos, check box and buttons as a user would, then checks the calls recorded
 * on the fixture's hub, the hub's from and to times and the project list. Open initialises the
 * form with the hub and its log before showing it.
 */
#include <gtest/gtest.h>

#include "addin/projects/projects_makers.h"
#include "addin/projects/set_project_form.h"
#include "tests/addin_hub/made_by_maker.h"
#include "tests/addin_projects/dialog_fixture.h"

namespace {

class SetProjectFormTest : public DialogTest {
 protected:
  void Open(const std::string& project) {
    form_.Initialise(&hub_, &hub_.log);
    form_.ShowMe(project);
  }
  // made_form_ keeps the made form alive, and form_ refers into it, so made_form_ must stay
  // declared first: members are initialised in declaration order.
  std::shared_ptr<SetProjectForm> made_form_ =
      MadeByMaker<SetProjectForm>(AddProjectsMakers, &ServiceMakers::set_project_form);
  SetProjectForm& form_ = *made_form_;
};

TEST_F(SetProjectFormTest, OpensOnTodayWithTheWholeDayAndNoProjectChosen) {
  AddProject("b", "", "3");
  AddProject("A", "", "1");
  Open("");
  EXPECT_TRUE(form_.Visible());
  EXPECT_EQ(Entries(*form_.ProjectComboBox), (std::vector<std::string>{"A", "b", "No Project"}));
  EXPECT_EQ(form_.ProjectComboBox->Text(), "Select A Project...");
  EXPECT_EQ(form_.DayCombo->Text(), "5");
  EXPECT_EQ(form_.MonthCombo->Text(), "Jan");
  EXPECT_EQ(form_.YearCombo->Text(), "2009");
  // The times run in half-hour steps over the whole day: 48 × 30 minutes = 24 hours, from 12:00 AM
  // to 11:30 PM.
  EXPECT_EQ(form_.FromTimeCombo->ListCount(), 48);
  EXPECT_EQ(form_.FromTimeCombo->Text(), "12:00:00 AM");
  EXPECT_EQ(form_.ToTimeCombo->Text(), "11:30:00 PM");
  EXPECT_EQ(form_.OverwriteCheck->Value(), 1);
  // OK without a project closes and sets nothing.
  form_.Command1->UserClick();
  EXPECT_FALSE(form_.Visible());
  EXPECT_TRUE(hub_.calls.empty());
}

TEST_F(SetProjectFormTest, ListPositionsAndTypedTimesGiveTheRange) {
  Open("Acme");
  EXPECT_EQ(Entries(*form_.ProjectComboBox), std::vector<std::string>{"No Project"});
  // Position 18 is 18 × 30 = 540 minutes, that is 09:00.
  form_.FromTimeCombo->UserPick(18);          // 09:00 by position
  // Seconds are dropped: 5:47:59 PM is expected to become 17:47:00.
  form_.ToTimeCombo->UserType("5:47:59 PM");  // to the minute
  form_.DayCombo->UserType("31");
  form_.MonthCombo->UserPick("Apr");          // 31 April carries into May
  // The check starts at 1, so this click clears it, and the recorded call then has no "override"
  // suffix.
  form_.OverwriteCheck->UserClick();
  form_.Command1->UserClick();
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"SetProjectForItems Acme range"});
  EXPECT_EQ(hub_.from, platform::locale::FromParts(2009, 5, 1, 9, 0, 0));
  EXPECT_EQ(hub_.to, platform::locale::FromParts(2009, 5, 1, 17, 47, 0));
  // Acme was not added with AddProject, and after the call it is expected to have precedence "2".
  EXPECT_EQ(hub_.manager.GetProjectPrecedence("Acme"), "2");
  EXPECT_FALSE(form_.Visible());
}

TEST_F(SetProjectFormTest, AnUnreadableTimeCountsAsMidnight) {
  Open("No Project");
  form_.ToTimeCombo->UserType("soon");
  form_.Command1->UserClick();
  EXPECT_EQ(hub_.calls, std::vector<std::string>{"SetProjectForItems No Project range override"});
  // From is also midnight here, since the dialog opens with 12:00:00 AM.
  EXPECT_EQ(hub_.to, platform::locale::FromParts(2009, 1, 5));
}

TEST_F(SetProjectFormTest, ARefusedNameKeepsTheDialogOpen) {
  Open("");
  form_.ProjectComboBox->UserType("a|b");
  Reply(platform::ui::Answer::kOk);
  form_.Command1->UserClick();
  EXPECT_EQ(Prompts(), std::vector<std::string>{"Project names may not include the | character."});
  EXPECT_TRUE(form_.Visible());
  EXPECT_TRUE(hub_.calls.empty());
  std::vector<std::string> names;
  // -1 shows that the refused name was not added as a project.
  EXPECT_EQ(hub_.manager.GetProjects(names, false, false, false), -1);
  form_.Command2->UserClick();
  EXPECT_FALSE(form_.Visible());
}

}  // namespace
