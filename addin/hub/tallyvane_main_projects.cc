// The hub's forwarders to the project manager, the analyser and the project
// settings dialog, and the set-project operation. Each forwarder is one
// guarded call: a failure is logged under its prefix (or skipped silently
// where the caller expects that) and gives the empty result.
#include <string>

#include "addin-shared/guarded_steps.h"
#include "addin/hub/tallyvane_main.h"

// Gives the project manager's value when its call completes. After the shut-down, or when the call
// or the project manager lookup throws, it gives nullopt and logs nothing, so a caller sees both
// cases alike.
std::optional<int32_t> TallyvaneMain::GetProjects(std::vector<std::string>& projArray, bool withAddProject,
                                                  bool withNoProject, bool withAllProjects) {
  if (terminated_) return std::nullopt;
  std::optional<int32_t> upper;
  // SilentSteps drops the failure unlogged, so upper stays empty unless the assignment inside
  // finished.
  SilentSteps().Run([&] {
    upper = ProjectManagerService().GetProjects(projArray, withAddProject, withNoProject, withAllProjects);
  });
  return upper;
}

// Same pattern: message stays nullopt after the shut-down or a failed call, which keeps it
// distinct from an empty string the manager might return.
std::optional<std::string> TallyvaneMain::UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                             const std::string& notSubRule,
                                                             const std::string& peopleRule,
                                                             const std::string& precedence, bool bcmbillable,
                                                             bool addOnly) {
  if (terminated_) return std::nullopt;
  std::optional<std::string> message;
  SilentSteps().Run([&] {
    message = ProjectManagerService().UpdateorAddProject(project, subRule, notSubRule, peopleRule, precedence,
                                                         bcmbillable, addOnly);
  });
  return message;
}

bool TallyvaneMain::UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                                           const std::string& newPeopleRule) {
  // Gives false after the shut-down and on any silent failure, the same as a false answer from the
  // manager.
  if (terminated_) return false;
  bool learned = false;
  SilentSteps().Run([&] {
    learned = ProjectManagerService().UpdateorAddProjectRule(project, newSubRule, newPeopleRule);
  });
  return learned;
}

std::optional<std::string> TallyvaneMain::DeleteProject(const std::string& project) {
  if (terminated_) return std::nullopt;
  std::optional<std::string> message;
  SilentSteps().Run([&] { message = ProjectManagerService().DeleteProject(project); });
  return message;
}

void TallyvaneMain::PutBackStoredProjects() {
  if (terminated_) return;
  // Unlike the silent forwarders above, a failure here is logged under its prefix, and the caller
  // gets no sign of it.
  Steps("put back projects error ").Run([&] { ProjectManagerService().PutBackStoredProjects(); });
}

// The trace below runs whether or not the call succeeded. On failure message is still empty, so
// the trace shows the prefix alone and the caller gets an empty string.
std::string TallyvaneMain::ValidateProject(const std::string& project) {
  if (terminated_) return "";
  GuardedSteps steps = Steps("validate proj error ");
  std::string message;
  steps.Run([&] { message = ProjectManagerService().ValidateProject(project); });
  steps.Trace("validate error: " + message);
  return message;
}

// An empty string stands alike for no project, a shut-down hub or a logged failure.
std::string TallyvaneMain::WhatProject(const std::string& subject, const std::string& people) {
  if (terminated_) return "";
  std::string project;
  Steps("What proj error ").Run([&] { project = ProjectManagerService().WhatProject(subject, people); });
  return project;
}

bool TallyvaneMain::IsProject(const std::string& project, const std::string& subject, const std::string& people) {
  if (terminated_) return false;
  bool matches = false;
  // False both for a non-match and for a logged failure.
  Steps("Is proj error ").Run([&] { matches = ProjectManagerService().IsProject(project, subject, people); });
  return matches;
}

std::string TallyvaneMain::GetProjectPrecedence(const std::string& project) {
  if (terminated_) return "";
  std::string precedence;
  Steps("get projectprecedence error ").Run([&] {
    precedence = ProjectManagerService().GetProjectPrecedence(project);
  });
  return precedence;
}

std::string TallyvaneMain::GetProjectSubRule(const std::string& project) {
  if (terminated_) return "";
  std::string rule;
  Steps("get projectsubrule error ").Run([&] { rule = ProjectManagerService().GetProjectSubRule(project); });
  return rule;
}

std::string TallyvaneMain::GetProjectNotSubRule(const std::string& project) {
  if (terminated_) return "";
  std::string rule;
  Steps("get projectnotsubrule error ").Run([&] { rule = ProjectManagerService().GetProjectNotSubRule(project); });
  return rule;
}

std::string TallyvaneMain::GetProjectPeopleRule(const std::string& project) {
  if (terminated_) return "";
  std::string rule;
  Steps("get projectpeoplerule error ").Run([&] { rule = ProjectManagerService().GetProjectPeopleRule(project); });
  return rule;
}

// False doubles as the answer for a failure or a shut-down hub, so a billable project whose lookup
// fails reads as not billable.
bool TallyvaneMain::GetProjectBillableRule(const std::string& project) {
  if (terminated_) return false;
  bool billable = false;
  Steps("get projectbillablerule error ").Run([&] {
    billable = ProjectManagerService().GetProjectBillableRule(project);
  });
  return billable;
}

void TallyvaneMain::ApplyProject(const std::string& project, int32_t numDays) {
  if (terminated_) return;
  Steps("ApplyProject").Run([&] { AnalyserService().ApplyProject(project, numDays); });
}

// The outer optional is empty only after the shut-down or a logged failure. Otherwise it holds
// whatever the analyser returned.
std::optional<TallyvaneMain::AppointmentPtr> TallyvaneMain::ReturnMatchingItem(const std::string& param,
                                                                             Date paramDate) {
  if (terminated_) return std::nullopt;
  std::optional<AppointmentPtr> item;
  Steps("ReturnMatchingItem").Run([&] { item = AnalyserService().ReturnMatchingItem(param, paramDate); });
  return item;
}

// Each step below runs on its own: a failed step is logged and the next still runs. So the items
// may be assigned even when registering the project failed, and selected and range may both apply.
void TallyvaneMain::SetProjectForItems(const std::string& project, bool selected, bool range, Date fromdate,
                                       Date todate, bool override) {
  if (terminated_) return;
  GuardedSteps steps = Steps("setprojectforitems");
  steps.Trace("Set project to" + project);
  // Registers the project first, before any item is given it, under its own step name. It passes
  // empty rules, billable false and addOnly true.
  steps.Run("setproject", [&] { ProjectManagerService().UpdateorAddProject(project, "", "", "", "2", false, true); });
  if (selected) steps.Run([&] { AnalyserService().SetProjectForSelectedItems(project, override); });
  if (range) steps.Run([&] { AnalyserService().SetProjectForRange(project, fromdate, todate, override); });
}

void TallyvaneMain::ShowSettingsForm(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) {
  if (terminated_) return;
  Steps("Showform").Run([&] { ProjectSettingsService().ShowMe(project, owningInsp); });
}
