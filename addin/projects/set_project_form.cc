/*
 * Builds the set-project dialog's controls in code and wires OK and Cancel to their handlers.
 * Initialise fills the date boxes and two lists of half-hour times. ShowMe loads the projects and
 * resets every box. OK turns the chosen day and two times into a start and an end, then asks the
 * hub to set the project on that range. OK and Cancel both end by hiding the dialog and dropping
 * the hub and the log, after which OK returns at once.
 */
#include "addin/projects/set_project_form.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "platform/locale/automation_date.h"
#include "platform/locale/date_format.h"
#include "platform/locale/date_parse.h"
#include "platform/ui/message_box.h"

namespace ui = platform::ui;
namespace locale = platform::locale;

namespace {

// The step between list entries; ChosenMinutes uses the same step to turn a list position back
// into minutes.
constexpr int32_t kMinutesPerEntry = 30;
// 48 entries of 30 minutes cover one day: position 0 is 00:00 and position 47 is 1410 minutes,
// which is 23:30.
constexpr int32_t kTimeEntries = 48;

// Adds the minutes to date zero and prints only the long time part, so 570 gives half past nine in
// the locale's long time form.
std::string TimeText(int32_t minutes) {
  return locale::FormatDate(locale::AddMinutes(0, minutes), locale::DateForm::kLongTime);
}

}  // namespace

SetProjectForm::SetProjectForm() : Form("SetProjectForm") {
  SetCaption("Set Project For Selected Activities");
  SetSize(6870, 5460);
  AddLayout();
  // The handlers read mMain when clicked, not now, so they see the hub that Initialise keeps and
  // the null that Terminate leaves.
  ok_click_ = Command1->Click.Subscribe([this] { AsHostCall(mMain, [this] { Command1_Click(); }); });
  cancel_click_ = Command2->Click.Subscribe([this] { AsHostCall(mMain, [this] { Command2_Click(); }); });
}

// Places every control at fixed coordinates. Month is a drop-down list, so only its entries can be
// chosen; the day, year and time boxes also take typed text, which is why ChosenMinutes parses
// text.
void SetProjectForm::AddLayout() {
  auto label = [this](const char* name, const char* caption, int left, int top, int width, int height) {
    auto control = Add<ui::Label>(name);
    control->SetCaption(caption);
    control->Move(left, top, width, height);
  };
  auto combo = [this](const char* name, int left, int top, int width, int style) {
    auto control = Add<ui::ComboBox>(name);
    control->Move(left, top, width, 315);
    control->SetStyle(style);
    return control;
  };
  label("Label1", "Bulk Apply ", 120, 120, 1095, 255);
  Add<ui::Line>("Line1")->SetEnds(960, 240, 6540, 240);
  Add<ui::Image>("Image1")->Move(120, 360, 480, 480);
  label("Label2", "Project:", 720, 480, 735, 255);
  ProjectComboBox = combo("ProjectComboBox", 1560, 480, 2415, ui::ComboBox::kDropdownCombo);
  ProjectComboBox->SetToolTipText(
      "Select a project from the dropdown, or create a new project by typing the name directly into the box.");
  label("Label3", "Apply this project to activities at these times", 720, 960, 4335, 255);
  label("Label4", "&Day:", 1080, 1380, 855, 255);
  DayCombo = combo("DayCombo", 2040, 1320, 615, ui::ComboBox::kDropdownCombo);
  MonthCombo = combo("MonthCombo", 2640, 1320, 735, ui::ComboBox::kDropdownList);
  YearCombo = combo("YearCombo", 3360, 1320, 855, ui::ComboBox::kDropdownCombo);
  label("Label5", "&Between:", 1080, 1680, 975, 255);
  FromTimeCombo = combo("FromTimeCombo", 2040, 1650, 1315, ui::ComboBox::kDropdownCombo);
  label("Label6", "and", 3480, 1680, 375, 255);
  ToTimeCombo = combo("ToTimeCombo", 4100, 1650, 1315, ui::ComboBox::kDropdownCombo);
  OverwriteCheck = Add<ui::CheckBox>("OverwriteCheck");
  OverwriteCheck->SetCaption("&Overwrite any existing project ");
  OverwriteCheck->Move(720, 2040, 3135, 375);
  label("Label7", "Help With Setting Projects", 120, 2640, 2055, 255);
  Add<ui::Line>("Line2")->SetEnds(1320, 2760, 6540, 2760);
  Add<ui::Image>("Image2")->Move(120, 3000, 405, 420);
  label("Label8", "Use the project dropdown on the toolbar to set the project for all selected activities.", 720,
        3000, 5775, 495);
  label("Label9", "- Go to Tallyvane->View Activities in a List and check activities to select them.", 720, 3600,
        5895, 255);
  label("Label10", "- Go to Tallyvane->\"View Activities in a Calendar\" and click activities to select them.", 720,
        3960, 6015, 255);
  label("Label11", "- You can also select any Outlook calendar meeting by clicking it.", 720, 4320, 5775, 375);
  Command1 = Add<ui::CommandButton>("Command1");
  Command1->SetCaption("OK");
  Command1->Move(3960, 4800, 1215, 375);
  Command1->SetDefault(true);
  Command2 = Add<ui::CommandButton>("Command2");
  Command2->SetCaption("Cancel");
  Command2->Move(5400, 4800, 1215, 375);
  Command2->SetCancel(true);
}

// Each Run is its own step, so a date selector that fails to initialise still leaves the time
// lists filled; Overwrite is checked whatever the steps did.
void SetProjectForm::Initialise(ProjectsHub* main, LogSink* log) {
  mTraceInfo = "SetProjectForm";
  mMain = main;
  mDebugLog = log;
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error SetProjectForm Init", ":", mStepLabel);
  steps.Trace("SetProjectForm Init");
  steps.Run([&] { Required(Required(mMain).Utils()).DateSelectorInit(*YearCombo, *MonthCombo, *DayCombo); });
  steps.Run([&] {
    FromTimeCombo->Clear();
    ToTimeCombo->Clear();
    // Both lists get the same entries in the same order, so a position means the same time in
    // either box.
    for (int32_t p = 0; p < kTimeEntries; ++p) {
      FromTimeCombo->AddItem(TimeText(p * kMinutesPerEntry));
      ToTimeCombo->AddItem(TimeText(p * kMinutesPerEntry));
    }
  });
  OverwriteCheck->SetValue(ui::CheckBox::kChecked);
}

void SetProjectForm::ShowMe(const std::string& project) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error ShowMe", ":", mStepLabel);
  steps.Trace("SetProjectForm ShowMe ");
  steps.Run([&] {
    TallyvaneStrings& strings = Required(Required(mMain).Strings());
    std::vector<std::string> names;
    mMain->GetProjects(names, false, false, false);
    ProjectComboBox->Clear();
    steps.SetLabel("add iteration");
    for (const std::string& name : names) ProjectComboBox->AddItem(name);
    // No Project is always the last entry, after every name GetProjects returned.
    ProjectComboBox->AddItem(strings.mNoProject);
    // An empty `project` shows the prompt text, which OK treats as no choice made.
    ProjectComboBox->SetText(project.empty() ? strings.mSelectAProject : project);
  });
  steps.Run([&] { Required(mMain->Utils()).DateSelectorToday(*YearCombo, *MonthCombo, *DayCombo); });
  steps.Run([&] {
    FromTimeCombo->SetText(TimeText(0));
    ToTimeCombo->SetText(TimeText((kTimeEntries - 1) * kMinutesPerEntry));
  });
  // Enabled outside the steps, so the boxes can be used even when filling them failed.
  for (auto* box : {DayCombo.get(), MonthCombo.get(), YearCombo.get(), FromTimeCombo.get(), ToTimeCombo.get()}) {
    box->SetEnabled(true);
  }
  Show();
}

void SetProjectForm::Terminate() {
  mMain = nullptr;
  mDebugLog = nullptr;
}

int32_t SetProjectForm::ChosenMinutes(ui::ComboBox& box) {
  // A selected entry at position 19 gives 19 * 30 = 570 minutes; -1, no entry selected, falls
  // through to the text.
  if (box.ListIndex() >= 0) return box.ListIndex() * kMinutesPerEntry;
  // Only hours and minutes count; a text that is no time is midnight.
  try {
    locale::DateParts parts = locale::Split(locale::ParseDateTime(box.Text()));
    return parts.hour * 60 + parts.minute;
  } catch (const std::exception&) {
    return 0;
  }
}

void SetProjectForm::Command1_Click() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error setting ", ":", mStepLabel);
  steps.SetLabel("check text");
  steps.Trace("Set project");
  // With no hub, as after Terminate, nothing at all is done.
  if (mMain == nullptr) return;
  TallyvaneStrings* strings = mMain->Strings();
  const std::string project = ProjectComboBox->Text();
  // Leaving the prompt text, or having no strings, closes the dialog without setting anything.
  if (strings == nullptr || project == strings->mSelectAProject) {
    Hide();
    Terminate();
    return;
  }
  steps.SetLabel("specified");
  // No Project is not validated, so it is never refused.
  if (project != strings->mNoProject) {
    std::string refusal = mMain->ValidateProject(project);
    if (!refusal.empty()) {
      // Nothing is added or set; the user may correct the name.
      ui::MsgBox(refusal);
      return;
    }
  }
  locale::Date day = 0;
  steps.Run([&] { day = Required(mMain->Utils()).DateSelectorGet(*YearCombo, *MonthCombo, *DayCombo); });
  // Both times fall on the chosen day: day D with entries 18 and 34 gives D 09:00 and D 17:00. A
  // To earlier than From is passed on as it is.
  locale::Date from = locale::AddMinutes(day, ChosenMinutes(*FromTimeCombo));
  locale::Date to = locale::AddMinutes(day, ChosenMinutes(*ToTimeCombo));
  steps.Trace("Set project on date range [" + locale::FormatDate(from, locale::DateForm::kGeneralDate) + ", " +
              locale::FormatDate(to, locale::DateForm::kGeneralDate) + ")");
  steps.Run([&] {
    // Overwrite counts as on in any state but unchecked.
    mMain->SetProjectForItems(project, false, true, from, to, OverwriteCheck->Value() != ui::CheckBox::kUnchecked);
  });
  Hide();
  Terminate();
}

void SetProjectForm::Command2_Click() {
  Hide();
  Terminate();
}
