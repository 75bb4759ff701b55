// The project settings dialog ("Settings"): pick a project or type a new
// name, edit its subject and not-subject rules and its precedence, remove
// it, re-apply its rules to the last few days (back-apply), and pick the
// tracking period. OK and Apply save both parts; Cancel drops them; a
// pending edit is asked about before another project loads. Cancel and the
// close box after a save or remove the user was told could not be stored
// put the projects back as the registry holds them, as the message said.
//
// The hub holds one for the add-in's life and shows it modeless. It reaches
// the store only through the hub's project operations. The activity window
// that opened it may close first, so it is held weakly. Outlook's thread
// only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin/hub/projects_service.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class SetProjectForm;

class ProjectSettingsForm : public platform::ui::Form, public ProjectSettingsDialog {
 public:
  ProjectSettingsForm();
  ~ProjectSettingsForm() override;

  void Initialise(ProjectsHub* main, LogSink* log) override;
  void ShowMe(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) override;
  // Unloads by code: nothing is asked or saved.
  void Unload() override { Form::Unload(); }
  void Terminate();
  // Opens a new set-project dialog on the shown project; nothing in the
  // add-in calls it.
  void ShowSetProjectForm();

  std::shared_ptr<platform::ui::ComboBox> ProjectComboBox;
  std::shared_ptr<platform::ui::ComboBox> PrecedenceCombo;
  std::shared_ptr<platform::ui::CommandButton> DeleteButton;
  std::shared_ptr<platform::ui::TextBox> SubjectText;
  std::shared_ptr<platform::ui::TextBox> NotSubjectText;
  std::shared_ptr<platform::ui::CheckBox> ApplyPastCheck;
  std::shared_ptr<platform::ui::TextBox> DaysText;
  std::shared_ptr<platform::ui::CheckBox> BCMBillableCheck;
  std::shared_ptr<platform::ui::ComboBox> GranuleSizeCombo;
  std::shared_ptr<platform::ui::CommandButton> SaveandCloseButton;
  std::shared_ptr<platform::ui::CommandButton> CancelButton;
  std::shared_ptr<platform::ui::CommandButton> SaveButton;

  std::string mTraceInfo;

 private:
  void AddLayout();
  void Subscribe();

  // Handlers.
  void ProjectComboBox_Change();
  void ProjectComboBox_Click();
  void BCMBillableCheck_Click();
  void PrecedenceCombo_Click();
  void ApplyPastCheck_Click();
  void GranuleSizeCombo_Click();
  void DeleteButton_Click();
  void SaveOrApply(bool close);
  void CancelButton_Click();
  void Form_QueryUnload(bool& cancel, platform::ui::UnloadMode mode);

  // True when pending edits allow another project to load now (asking,
  // and saving, as the user answers).
  bool PreparedForProjectChangeWithoutInput();
  // "" when saved, else the message for the user.
  std::string SaveProject(std::string project, bool doApplyPast, bool skipRefresh);
  // After a save or remove that gave the user a message: the projects as
  // stored, in the store and in the owning window's project box.
  void PutBackUnsavedProjects();
  void UpdateOwnerDropdown(GuardedSteps& steps);
  // Re-applies the shown project for DaysText's days; unticks the box.
  void ApplyPast(const std::string& project);
  // Texts are taken by value: callers pass the project box's own text,
  // which these refill.
  void RefreshLists(std::string project, bool selectFirst);
  void InitFormFields(std::string project);
  void SetRules(std::string project);
  void SetApplyFields();
  void SetRuleChangedFlag(bool on);
  void SetProjectChangedFlag(bool on);
  void ClearEditFlags();

  // The tracking period (project_settings_granule.cc).
  void InitGranuleCombo();
  // False when the length could not be stored (the user is told).
  bool SaveGranule();

  ProjectsHub* mMain = nullptr;
  LogSink* mDebugLog = nullptr;
  std::weak_ptr<InspectorWrapper> mOwningInsp;
  bool mRulesChanged = false;
  bool mProjectChanged = false;
  bool mPrecedenceChanged = false;
  bool mGranuleChanged = false;
  // A save or remove of the projects gave the user a message; the store
  // puts back only a change it could not store.
  bool mProjectsUnsaved = false;
  std::string mCurrentProject;
  std::string mTypedProject;
  std::string mStepLabel;
  std::unique_ptr<SetProjectForm> set_project_form_;
  std::vector<platform::office::Subscription> subscriptions_;
};
