/*
 * Builds the settings dialog's controls in code, wires their events and runs the load, save,
 * remove and back-apply flows against the hub. Every handler that reaches the hub is wrapped by
 * AsHostCall with mMain, so after Terminate it runs without a host entry and the hub-using
 * handlers return early. Edits are tracked in mRulesChanged, mProjectChanged and
 * mPrecedenceChanged, and the Apply button follows the first two. Before another project loads,
 * PreparedForProjectChangeWithoutInput settles pending edits, and InitFormFields then refills
 * every field from the hub and clears the flags. A save or remove that returns a message sets
 * mProjectsUnsaved, and Cancel or the close box then calls PutBackUnsavedProjects.
 */
#include "addin/projects/project_settings_form.h"

#include <cmath>
#include <cstdlib>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_config.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/hub/windows_service.h"
#include "addin/projects/keyword_rule.h"
#include "addin/projects/set_project_form.h"
#include "platform/locale/rounding.h"
#include "platform/ui/message_box.h"

namespace ui = platform::ui;

namespace {

// DaysText as a number of days: a fraction rounds to even; a text that is
// no number, or one beyond the 32-bit range, raises.
int32_t DaysToApply(const std::string& text) {
  // Only spaces are trimmed. The whole rest must parse: " 3 " gives 3, while "3x" leaves end at
  // the 'x' and raises. strtod also accepts forms such as "inf", which the isfinite test rejects.
  std::string trimmed(TrimSpaces(text));
  char* end = nullptr;
  // An empty text skips strtod, and the empty test comes first on the next line, so the unset end
  // is never compared.
  double value = trimmed.empty() ? 0 : std::strtod(trimmed.c_str(), &end);
  if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) {
    throw step_error::TypeMismatch();
  }
  return platform::locale::ToInt32(value);
}

}  // namespace

// AddLayout must run before Subscribe, which dereferences the control members that AddLayout
// fills.
ProjectSettingsForm::ProjectSettingsForm() : Form("ProjectSettingsForm") {
  SetCaption("Settings");
  SetSize(7515, 7320);
  AddLayout();
  Subscribe();
}

ProjectSettingsForm::~ProjectSettingsForm() = default;

void ProjectSettingsForm::AddLayout() {
  // The lambda returns the label so that a caller can add a tooltip to it, as the precedence label
  // does.
  auto label = [this](const char* name, const char* caption, int left, int top, int width, int height) {
    auto control = Add<ui::Label>(name);
    control->SetCaption(caption);
    control->Move(left, top, width, height);
    return control;
  };
  auto button = [this](const char* name, const char* caption, int left, int top, int width) {
    auto control = Add<ui::CommandButton>(name);
    control->SetCaption(caption);
    control->Move(left, top, width, 375);
    return control;
  };
  label("Label1", "Project Settings", 240, 120, 1335, 255);
  Add<ui::Line>("Line1")->SetEnds(1680, 240, 7200, 240);
  label("Label2", "Select a project, or create a new one by entering a name.", 480, 480, 6255, 255);
  // Controls that the handlers read are kept in members. Plain labels, lines and images are only
  // added to the form.
  ProjectComboBox = Add<ui::ComboBox>("ProjectComboBox");
  ProjectComboBox->Move(480, 840, 2655, 315);
  ProjectComboBox->SetToolTipText(
      "Select a project from the dropdown, or create a new project by typing the name directly into the box.");
  const char* precedence_tip = "If an activity matches several projects, the one with the highest precedence will be used.";
  label("Label3", "Precedence:", 3240, 870, 975, 255)->SetToolTipText(precedence_tip);
  PrecedenceCombo = Add<ui::ComboBox>("PrecedenceCombo");
  PrecedenceCombo->Move(4320, 840, 975, 315);
  PrecedenceCombo->SetToolTipText(precedence_tip);
  DeleteButton = button("DeleteButton", "&Remove from list", 5520, 810, 1575);
  label("Label4", "Subject matches", 480, 1320, 1455, 255);
  Add<ui::Line>("Line2")->SetEnds(2040, 1440, 7200, 1440);
  Add<ui::Image>("Image1")->Move(480, 1800, 480, 480);
  label("SubjectLabel",
        "Change the words or e-mail addresses that automatically match an activity with this project.\n"
        "For example: plan, \"annual review\", example.com",
        1440, 1680, 5775, 375);
  SubjectText = Add<ui::TextBox>("SubjectText");
  SubjectText->Move(1440, 2160, 5775, 375);
  SubjectText->SetToolTipText(
      "Enter text to match against an activity's subject, application or description. For an exact match, use "
      "quotes.");
  label("Label5", "Subject doesn't match", 480, 2640, 1695, 255);
  Add<ui::Line>("Line3")->SetEnds(2280, 2760, 7200, 2760);
  Add<ui::Image>("Image2")->Move(480, 3120, 480, 480);
  label("NotSubjectLabel",
        "Change the words that exclude an activity from this project.\nFor example: personal, private, example.org",
        1440, 3000, 5655, 495);
  NotSubjectText = Add<ui::TextBox>("NotSubjectText");
  NotSubjectText->Move(1440, 3480, 5775, 375);
  NotSubjectText->SetToolTipText("Enter text that will exclude an activity from the selected project. ");
  Add<ui::Line>("Line4")->SetEnds(600, 4080, 7200, 4080);
  Add<ui::Image>("Image3")->Move(480, 4320, 480, 480);
  ApplyPastCheck = Add<ui::CheckBox>("ApplyPastCheck");
  ApplyPastCheck->SetCaption("&Back apply project settings to all activities in past");
  ApplyPastCheck->Move(1440, 4320, 3855, 255);
  DaysText = Add<ui::TextBox>("DaysText");
  DaysText->Move(5520, 4320, 375, 285);
  DaysText->SetToolTipText(
      "For example, to back apply this project to today's activities, enter 1. To back apply to today and "
      "yesterday, enter 2.");
  label("DaysLabel", "days", 6000, 4335, 735, 255);
  BCMBillableCheck = Add<ui::CheckBox>("BCMBillableCheck");
  BCMBillableCheck->SetCaption("Is this project billable?");
  BCMBillableCheck->Move(1440, 4680, 3735, 375);
  // Hidden from the start. SetRules shows it only for a BCM project.
  BCMBillableCheck->SetVisible(false);
  Add<ui::Image>("Image4")->Move(5880, 4920, 1185, 480);
  label("Label6", "Other Settings", 240, 5040, 1095, 255);
  Add<ui::Line>("Line5")->SetEnds(1560, 5160, 5760, 5160);
  Add<ui::Image>("Image5")->Move(480, 5520, 480, 480);
  label("Label7", "Tracking period:", 1440, 5640, 1215, 255);
  GranuleSizeCombo = Add<ui::ComboBox>("GranuleSizeCombo");
  GranuleSizeCombo->Move(2880, 5640, 1455, 315);
  // OK and Cancel are marked as the form's default and cancel buttons.
  SaveandCloseButton = button("SaveandCloseButton", "OK", 3360, 6480, 1215);
  SaveandCloseButton->SetDefault(true);
  CancelButton = button("CancelButton", "Cancel", 4680, 6480, 1215);
  CancelButton->SetCancel(true);
  SaveButton = button("SaveButton", "Apply", 6000, 6480, 1215);
}

void ProjectSettingsForm::Subscribe() {
  auto on = [this](platform::office::Event<>& event, void (ProjectSettingsForm::*handler)()) {
    // Each handler is bound through a member pointer and runs inside AsHostCall. The subscription
    // is kept in subscriptions_ for as long as the form lives.
    subscriptions_.push_back(event.Subscribe([this, handler] { AsHostCall(mMain, [&] { (this->*handler)(); }); }));
  };
  on(ProjectComboBox->Change, &ProjectSettingsForm::ProjectComboBox_Change);
  on(ProjectComboBox->Click, &ProjectSettingsForm::ProjectComboBox_Click);
  on(BCMBillableCheck->Click, &ProjectSettingsForm::BCMBillableCheck_Click);
  on(PrecedenceCombo->Click, &ProjectSettingsForm::PrecedenceCombo_Click);
  on(ApplyPastCheck->Click, &ProjectSettingsForm::ApplyPastCheck_Click);
  on(GranuleSizeCombo->Click, &ProjectSettingsForm::GranuleSizeCombo_Click);
  on(DeleteButton->Click, &ProjectSettingsForm::DeleteButton_Click);
  on(CancelButton->Click, &ProjectSettingsForm::CancelButton_Click);
  // Typing in a rule box only marks the rules as edited. Nothing reaches the hub, so no host entry
  // is needed.
  subscriptions_.push_back(SubjectText->Change.Subscribe([this] { SetRuleChangedFlag(true); }));
  subscriptions_.push_back(NotSubjectText->Change.Subscribe([this] { SetRuleChangedFlag(true); }));
  // A days edit enables Apply without setting a flag. SaveOrApply then back-applies only if the
  // box is ticked.
  subscriptions_.push_back(DaysText->Change.Subscribe([this] { SaveButton->SetEnabled(true); }));
  // OK and Apply share SaveOrApply, and only close differs.
  subscriptions_.push_back(SaveandCloseButton->Click.Subscribe([this] { AsHostCall(mMain, [&] { SaveOrApply(true); }); }));
  subscriptions_.push_back(SaveButton->Click.Subscribe([this] { AsHostCall(mMain, [&] { SaveOrApply(false); }); }));
  // cancel is passed by reference, so Form_QueryUnload can keep the form open.
  subscriptions_.push_back(QueryUnload.Subscribe([this](bool& cancel, ui::UnloadMode mode) {
    AsHostCall(mMain, [&] { Form_QueryUnload(cancel, mode); });
  }));
}

void ProjectSettingsForm::Initialise(ProjectsHub* main, LogSink* log) {
  mMain = main;
  mDebugLog = log;
  mOwningInsp.reset();
  mTraceInfo = "ProjSettingsForm";
  // The days box starts from the configured default. Without a hub or config, the box is left as
  // it is.
  if (mMain != nullptr && mMain->Config() != nullptr) DaysText->SetText(mMain->Config()->mApplyBackDaysText);
  mGranuleChanged = false;
  if (mDebugLog != nullptr) mDebugLog->Out(mTraceInfo, "PSF Init");
}

// With mMain cleared, ShowMe, DeleteButton_Click and SaveOrApply return early, and handlers run
// without a host entry.
void ProjectSettingsForm::Terminate() {
  if (mDebugLog != nullptr) mDebugLog->Out(mTraceInfo, "PSF term");
  mMain = nullptr;
  mOwningInsp.reset();
  mDebugLog = nullptr;
}

void ProjectSettingsForm::ShowMe(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error ShowMe", ":", mStepLabel);
  steps.Trace("PSF ShowMe: " + project);
  // Nothing shows until Initialise has given a hub.
  if (mMain == nullptr) return;
  Show();
  // If the user cancels the save question, the old project and its edits stay on screen, and the
  // owning window is not replaced.
  if (PreparedForProjectChangeWithoutInput()) {
    mOwningInsp = owningInsp;
    bool first = true;
    // The first project in the list is shown when ValidateProject returns a non-empty result or
    // when no window owns the call. If the step fails, first keeps its starting true.
    steps.Run([&] { first = !mMain->ValidateProject(project).empty() || owningInsp == nullptr; });
    if (first) steps.Trace("show first project in list");
    RefreshLists(project, first);
    InitFormFields(ProjectComboBox->Text());
  }
  // Runs even when the project did not change, so every show drops an unsaved tracking-period
  // pick.
  InitGranuleCombo();
}

void ProjectSettingsForm::ShowSetProjectForm() {
  // Replaces, and so destroys, any set-project dialog opened before.
  set_project_form_ = std::make_unique<SetProjectForm>();
  set_project_form_->Initialise(mMain, mDebugLog);
  set_project_form_->ShowMe(ProjectComboBox->Text());
}

void ProjectSettingsForm::ProjectComboBox_Change() {
  SetProjectChangedFlag(true);
  // Records what was typed. PreparedForProjectChangeWithoutInput compares it with mCurrentProject.
  mTypedProject = ProjectComboBox->Text();
}

void ProjectSettingsForm::ProjectComboBox_Click() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error Click", ":", mStepLabel);
  steps.Run([&] {
    // The picked project loads only once pending edits are settled. Otherwise the check has
    // already restored the box text.
    if (PreparedForProjectChangeWithoutInput()) InitFormFields(ProjectComboBox->Text());
  });
  Refresh();
}

void ProjectSettingsForm::BCMBillableCheck_Click() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error billablecheck", ":", mStepLabel);
  steps.Run([&] {
    SetRuleChangedFlag(true);
    SaveButton->SetEnabled(true);
  });
}

void ProjectSettingsForm::PrecedenceCombo_Click() {
  if (mDebugLog != nullptr) mDebugLog->Out(mTraceInfo, "precedence changed click");
  // Precedence is not in SetRuleChangedFlag's test, so Apply is enabled here directly.
  mPrecedenceChanged = true;
  SaveButton->SetEnabled(true);
}

void ProjectSettingsForm::ApplyPastCheck_Click() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error applypast", ":", mStepLabel);
  steps.Run([&] {
    SetApplyFields();
    SaveButton->SetEnabled(true);
  });
}

void ProjectSettingsForm::DeleteButton_Click() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error Delete", ":", mStepLabel);
  steps.Trace("PSF Del");
  if (mMain == nullptr) return;
  // Any answer other than Yes, including closing the box, leaves the project in place.
  if (ui::MsgBox("Are you sure you want to remove this project from the list?", ui::Buttons::kYesNo,
                 ui::Icon::kExclamation) != ui::Answer::kYes) {
    return;
  }
  std::string message;
  steps.Run([&] { message = mMain->DeleteProject(ProjectComboBox->Text()).value_or(""); });
  // A remove stored stores every change before it as well.
  mProjectsUnsaved = !message.empty();
  if (!message.empty()) ui::MsgBox(message);
  // The first project in the list is shown after the remove, whether or not it was stored.
  RefreshLists(ProjectComboBox->Text(), true);
  InitFormFields(ProjectComboBox->Text());
}

void ProjectSettingsForm::SaveOrApply(bool close) {
  GuardedSteps steps(mDebugLog, mTraceInfo, close ? "Error S&C button " : "Save button ", ":", mStepLabel);
  steps.Trace((close ? "save and close clicked for " : "save clicked for ") + ProjectComboBox->Text());
  if (mMain == nullptr) return;
  std::string message;
  // A pending project edit takes the save path, and SaveProject back-applies when the box is
  // ticked. Only with no such edit does back-apply run on its own.
  if (mProjectChanged || mRulesChanged || mPrecedenceChanged) {
    steps.Run([&] { message = SaveProject(ProjectComboBox->Text(), true, false); });
    mProjectsUnsaved = !message.empty();
    if (message.empty()) {
      ClearEditFlags();
    } else {
      ui::MsgBox(message);
    }
  } else if (ApplyPastCheck->Value() == ui::CheckBox::kChecked) {
    ApplyPast(ProjectComboBox->Text());
  }
  // The tracking period is tried even when the project save failed.
  const bool granule_saved = SaveGranule();
  // The edits stay for the user to correct or to try again.
  if (!message.empty() || !granule_saved) return;
  if (close) {
    mOwningInsp.reset();
    Hide();
  } else {
    // Apply keeps the dialog open and reloads the stored values, which clears the edit flags.
    InitFormFields(ProjectComboBox->Text());
  }
}

void ProjectSettingsForm::CancelButton_Click() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error Cancel ", ":", mStepLabel);
  steps.Trace("PSF Cancel");
  // Cleared so that the next ShowMe asks nothing and reloads the stored project.
  ClearEditFlags();
  mGranuleChanged = false;
  steps.Trace(std::string("GranuleSave 4 ") + (mGranuleChanged ? "True" : "False"));
  PutBackUnsavedProjects();
  mOwningInsp.reset();
  // Hidden, not unloaded: the hub shows the same form again later.
  Hide();
}

void ProjectSettingsForm::Form_QueryUnload(bool& cancel, ui::UnloadMode mode) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error QueryUnload ", ":", mStepLabel);
  steps.Trace("PSF QueryUnload");
  // Only the user's close box asks; the hub's unload at shut-down does not.
  if (mode != ui::UnloadMode::kFormControlMenu || mMain == nullptr) return;
  // If the user cancels the save question, a save fails, or a typed new name is still unsaved, the
  // close is refused.
  if (!PreparedForProjectChangeWithoutInput()) {
    cancel = true;
    return;
  }
  if (ApplyPastCheck->Value() == ui::CheckBox::kChecked) {
    if (ui::MsgBox("Apply to past activities?", ui::Buttons::kYesNo) == ui::Answer::kYes) {
      ApplyPast(ProjectComboBox->Text());
    }
    // Unticked whether or not the user chose to back-apply, so the question is not asked again.
    ApplyPastCheck->SetValue(ui::CheckBox::kUnchecked);
  }
  ClearEditFlags();
  PutBackUnsavedProjects();
  mOwningInsp.reset();
}

void ProjectSettingsForm::PutBackUnsavedProjects() {
  if (!mProjectsUnsaved || mMain == nullptr) return;
  // Cleared first, so a later Cancel or close does not put the projects back a second time.
  mProjectsUnsaved = false;
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error PutBackProjects ", ":", mStepLabel);
  steps.Trace("projects put back as stored");
  steps.Run([&] { mMain->PutBackStoredProjects(); });
  // The owning window's project box is refreshed to match the stored list.
  UpdateOwnerDropdown(steps);
}

void ProjectSettingsForm::UpdateOwnerDropdown(GuardedSteps& steps) {
  steps.Run([&] {
    // The window may already have closed. lock then gives null and nothing is updated.
    if (auto owner = mOwningInsp.lock()) owner->UpdateProjectDropdown();
  });
}

bool ProjectSettingsForm::PreparedForProjectChangeWithoutInput() {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error prepforchange", ":", mStepLabel);
  bool result = true;
  steps.Trace("PSF PreparedForProjectChangeWithoutInput");
  steps.Trace("click/change to new project");
  // Names the project that the pending edits belong to: the typed name when the box was edited,
  // otherwise the loaded one.
  const std::string pending = mProjectChanged ? mTypedProject : mCurrentProject;
  // A typed name that differs from the loaded project cannot be left unsaved. For example, with
  // "A" loaded and "New" typed, the user is told to save first, the box goes back to "New" and
  // false is returned.
  if (mProjectChanged && mTypedProject != mCurrentProject) {
    steps.Trace("click/change not allowed");
    ui::MsgBox(Required(mMain->Strings()).mErrorSaveFirst);
    ProjectComboBox->SetText(pending);
    result = false;
  } else if (mRulesChanged || mPrecedenceChanged) {
    ui::Answer answer = ui::MsgBox("Do you want to save the changes to " + pending + "?",
                                   ui::Buttons::kYesNoCancel, ui::Icon::kQuestion);
    if (answer == ui::Answer::kYes) {
      std::string message;
      steps.Run([&] { message = SaveProject(pending, false, true); });
      mProjectsUnsaved = !message.empty();
      if (!message.empty()) {
        ProjectComboBox->SetText(pending);
        result = false;
        ui::MsgBox(message);
      }
    } else if (answer == ui::Answer::kCancel) {
      ProjectComboBox->SetText(pending);
      result = false;
    }
  }
  steps.Trace("prepared complete for " + ProjectComboBox->Text());
  steps.Trace(std::string("prepared? ") + (result ? "True" : "False"));
  return result;
}

std::string ProjectSettingsForm::SaveProject(std::string project, bool doApplyPast, bool skipRefresh) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error Save ", ":", mStepLabel);
  steps.Trace("PSF Save");
  TallyvaneStrings& strings = Required(mMain->Strings());
  const std::string& chosen = PrecedenceCombo->Text();
  // Maps the shown label to the stored code: High to "1", Medium to "2", Low to "3". Any other
  // text, such as typed text, returns the bad-precedence message before the store is touched.
  std::string precedence = chosen == strings.mPrecedenceHigh     ? "1"
                           : chosen == strings.mPrecedenceMedium ? "2"
                           : chosen == strings.mPrecedenceLow    ? "3"
                                                                 : "";
  if (precedence.empty()) return strings.mErrorBadPrecedence;
  bool billable = BCMBillableCheck->Value() == ui::CheckBox::kChecked;
  std::string result;
  steps.Run([&] {
    // A result without a value counts as saved and becomes "".
    result = mMain->UpdateorAddProject(project, SubjectText->Text(), NotSubjectText->Text(), "", precedence, billable,
                                       false)
                 .value_or("");
  });
  if (!result.empty()) return result;
  if (!skipRefresh) RefreshLists(ProjectComboBox->Text(), false);
  // Back-apply runs only after a successful save, and only for callers that ask for it.
  if (doApplyPast && ApplyPastCheck->Value() == ui::CheckBox::kChecked) ApplyPast(project);
  steps.Trace("saved on current: " + ProjectComboBox->Text());
  return "";
}

void ProjectSettingsForm::ApplyPast(const std::string& project) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error applypast", ":", mStepLabel);
  // A DaysText that is no number is logged and re-applies nothing.
  steps.Run([&] { mMain->ApplyProject(project, DaysToApply(DaysText->Text())); });
  // Unticked whether or not the step succeeded, so a failed back-apply is not repeated on the next
  // save.
  ApplyPastCheck->SetValue(ui::CheckBox::kUnchecked);
}

void ProjectSettingsForm::RefreshLists(std::string project, bool selectFirst) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error refresh lists ", ":", mStepLabel);
  steps.Trace("PSF Lists");
  steps.Run([&] {
    std::vector<std::string> names;
    mMain->GetProjects(names, true, false, false);
    ProjectComboBox->Clear();
    steps.SetLabel("add iteration");
    for (const std::string& name : names) ProjectComboBox->AddItem(name);
    // With selectFirst and an empty list, the given project text is kept instead.
    ProjectComboBox->SetText(selectFirst && !names.empty() ? names.front() : project);
  });
  // The owner's box is updated even if the refresh step failed.
  UpdateOwnerDropdown(steps);
  // The box text was set by code, so this is not a user edit.
  SetProjectChangedFlag(false);
}

void ProjectSettingsForm::InitFormFields(std::string project) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error InitFormFields ", ":", mStepLabel);
  steps.Trace("set for " + project);
  // The back-apply box is unticked and the days reset to the configured default before any project
  // loads.
  ApplyPastCheck->SetValue(ui::CheckBox::kUnchecked);
  steps.Run([&] { DaysText->SetText(Required(mMain->Config()).mApplyBackDaysText); });
  SetApplyFields();
  ProjectComboBox->SetText(project);
  // Both names are made equal, so PreparedForProjectChangeWithoutInput sees no pending project
  // change.
  mCurrentProject = mTypedProject = project;
  SetRules(project);
  // Cleared after the texts are set, so any Change raised by setting them does not leave the form
  // marked as edited.
  SetRuleChangedFlag(false);
  SetProjectChangedFlag(false);
  steps.Run([&] {
    TallyvaneStrings& strings = Required(mMain->Strings());
    PrecedenceCombo->Clear();
    PrecedenceCombo->AddItem(strings.mPrecedenceHigh);
    PrecedenceCombo->AddItem(strings.mPrecedenceMedium);
    PrecedenceCombo->AddItem(strings.mPrecedenceLow);
    std::string precedence = mMain->GetProjectPrecedence(project);
    // "1" gives High at index 0 and "2" gives Medium. Any other value, including "3" or "", shows
    // Low.
    PrecedenceCombo->SetListIndex(precedence == "1" ? 0 : precedence == "2" ? 1 : 2);
  });
  // Cleared after the list is rebuilt and selected, so loading never counts as a precedence edit.
  mPrecedenceChanged = false;
  steps.Trace("all set for " + ProjectComboBox->Text());
}

void ProjectSettingsForm::SetRules(std::string project) {
  GuardedSteps steps(mDebugLog, mTraceInfo, "Error Sset rules", ":", mStepLabel);
  steps.Trace("PSF SetRules");
  steps.Run("set subject rule", [&] { SubjectText->SetText(mMain->GetProjectSubRule(project)); });
  steps.Run("set not subject rule", [&] { NotSubjectText->SetText(mMain->GetProjectNotSubRule(project)); });
  steps.Run("set visible", [&] {
    // Hidden and unticked first, so a project that is not BCM never shows the tick of a previous
    // project.
    BCMBillableCheck->SetVisible(false);
    BCMBillableCheck->SetValue(ui::CheckBox::kUnchecked);
  });
  steps.Run([&] {
    // Shown only when the hub handles BCM and the name contains the BCM suffix anywhere, not only
    // at its end.
    if (!mMain->mHandleBCM || project.find(Required(mMain->Strings()).mBCMSuffix) == std::string::npos) return;
    steps.SetLabel("set value");
    steps.Trace("BCM project");
    if (mMain->GetProjectBillableRule(project)) {
      steps.Trace("PSF billable");
      BCMBillableCheck->SetValue(ui::CheckBox::kChecked);
    }
    BCMBillableCheck->SetVisible(true);
  });
  // Cleared last, so text set on the rule boxes above does not count as an edit.
  SetRuleChangedFlag(false);
}

void ProjectSettingsForm::SetApplyFields() {
  if (mDebugLog != nullptr) mDebugLog->Out(mTraceInfo, "PSF Set Apply");
  // Days can be edited only while back-apply is ticked.
  DaysText->SetEnabled(ApplyPastCheck->Value() == ui::CheckBox::kChecked);
}

void ProjectSettingsForm::SetRuleChangedFlag(bool on) {
  mRulesChanged = on;
  // Apply follows only the rule and project flags. Clearing them disables it even after a
  // precedence, days, billable or period edit enabled it.
  SaveButton->SetEnabled(mRulesChanged || mProjectChanged);
}

void ProjectSettingsForm::SetProjectChangedFlag(bool on) {
  mProjectChanged = on;
  SaveButton->SetEnabled(mRulesChanged || mProjectChanged);
}

void ProjectSettingsForm::ClearEditFlags() {
  SetRuleChangedFlag(false);
  SetProjectChangedFlag(false);
  // The precedence flag has no effect on the button, so it is cleared on its own.
  mPrecedenceChanged = false;
}
