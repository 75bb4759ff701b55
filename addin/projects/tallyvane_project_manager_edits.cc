// TallyvaneProjectManager: lookups, matching and edits of the projects.
#include <algorithm>
#include <cctype>

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/projects/tallyvane_project_manager.h"
#include "platform/locale/case_fold.h"

namespace {

// The most texts WhatProject keeps the project of.
constexpr size_t kMostMatched = 256;

// True for an empty text too (all_of over nothing), so ValidateProject refuses an empty name as
// blank; the cast keeps isspace defined for bytes above 127.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

std::string TallyvaneProjectManager::ValidateProject(const std::string& project) {
  if (terminated_) return "";
  GuardedSteps steps(log_, mTraceInfo, "PM validate proj error ", ":", step_label_);
  std::string result;
  steps.Run([&] {
    steps.Trace("PM Validate Proj");
    TallyvaneStrings& strings = Required(main_->Strings());
    // The "|" test comes first, so a name that is both blank-looking and holds "|" gets the
    // character message, not the bad-name one.
    if (project.find('|') != std::string::npos) {
      result = strings.mErrorInvalidProjectChar;
    } else if (project == strings.mAddNewProject || project == strings.mNoProject || IsBlank(project)) {
      // A blank name would be a project no list or menu could show.
      steps.Trace("PM Validate Proj - invalid");
      result = strings.mErrorBadProjectName;
    }
  });
  return result;
}

// Lists are tried High, Medium, Low, and within a list in folded-name order, so the first matching
// project of the highest list wins; every result, mNoProject included, is cached.
std::string TallyvaneProjectManager::WhatProject(const std::string& subject, const std::string& people) {
  if (terminated_) return "";
  GuardedSteps steps(log_, mTraceInfo, "PM What proj error ", ":", step_label_);
  std::string result;
  steps.Run("entry", [&] { result = Required(main_->Strings()).mNoProject; });
  const std::string no_project = result;
  steps.Run("loop through lists", [&] {
    // The subject is folded once, for the key and for every test; people stays as given, so texts
    // differing only in its case are cached apart.
    std::pair<std::string, std::string> texts(platform::locale::FoldCase(subject), people);
    if (auto known = matched_.find(texts); known != matched_.end()) {
      result = known->second;
      return;
    }
    for (const ProjectList* list : {&mHighProjects, &mMediumProjects, &mLowProjects}) {
      result = TestProjectList(*list, texts.first, people);
      if (result != no_project) break;
    }
    // Bounded: a session that never changes its projects meets ever new
    // texts.
    if (matched_.size() >= kMostMatched) matched_.clear();
    matched_.emplace(std::move(texts), result);
  });
  steps.Trace("PM What Proj: " + subject + " " + people + " = " + result);
  return result;
}

// Within one project the subject rule is tried before the people rule, and the people rule only
// for non-empty people.
std::string TallyvaneProjectManager::TestProjectList(const ProjectList& list, std::string_view folded_subject,
                                                     const std::string& people) {
  for (const auto& [key, project] : list) {
    if (project->IsFoldedSubjectMatch(folded_subject)) return project->GetName();
    if (!people.empty() && project->isPeopleMatch(people)) return project->GetName();
  }
  return Required(main_->Strings()).mNoProject;
}

// Unlike WhatProject this tests only the named project, uncached, with the subject unfolded, and
// asks the people rule even for empty people; false for an unknown name.
bool TallyvaneProjectManager::IsProject(const std::string& project, const std::string& subject,
                                        const std::string& people) {
  if (terminated_) return false;
  GuardedSteps steps(log_, mTraceInfo, "PM Is proj error ", ":", step_label_);
  bool result = false;
  steps.Run("look for project", [&] {
    steps.Trace("PM isProject: " + project + " desc: " + subject);
    if (const TallyvaneProject* found = FindProject(project)) {
      bool subject_matches = found->isSubjectMatch(subject);
      bool people_match = found->isPeopleMatch(people);
      result = subject_matches || people_match;
    }
  });
  return result;
}

std::string TallyvaneProjectManager::UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                        const std::string& notSubRule,
                                                        const std::string& peopleRule,
                                                        const std::string& precedence, bool bcmbillable,
                                                        bool addOnly) {
  if (terminated_) return "";
  GuardedSteps steps(log_, mTraceInfo, "PM update proj error ", ":", step_label_);
  steps.Trace("PM Update Proj: " + project + " " + subRule + " " + notSubRule + " " + peopleRule);
  // StoredProject takes the people rule before the not-subject rule, unlike this method's
  // parameters.
  const StoredProject wanted{project, subRule, peopleRule, notSubRule, precedence, bcmbillable};
  TallyvaneProject* found = nullptr;
  steps.Run("look for project", [&] { found = FindProject(project); });
  // Only a new name is validated; an existing project's name already passed ValidateProject when
  // it entered the store.
  if (found == nullptr) {
    std::string result = ValidateProject(project);
    if (!result.empty()) return result;
  }
  // Only the settings dialog edits a project; the others add one it lacks.
  if (addOnly) return StoreBeside(steps, [&] { return AddMissing(steps, wanted); });
  if (found == nullptr) return StoreEdit(AddMissing(steps, wanted));
  bool changed = false;
  steps.Run("update project", [&] {
    steps.Trace("PM update");
    // Comparing every field first means an identical save changes nothing, and StoreEdit(false)
    // writes only a change already pending.
    changed = found->GetSubjectRule() != subRule || found->GetNotSubjectRule() != notSubRule ||
              found->GetPeopleRule() != peopleRule || found->GetPrecedence() != precedence ||
              found->GetBCMBillable() != bcmbillable;
    if (!changed) return;
    ProjectsChanged();
    // Taken before SetPrecedence, after which GetList would return the new list.
    ProjectList& old_list = GetList(found->GetPrecedence());
    found->SetSubjectRule(subRule);
    found->SetNotSubjectRule(notSubRule);
    found->SetPeopleRule(peopleRule);
    found->SetPrecedence(precedence);
    found->SetBCMBillable(bcmbillable);
    ProjectList& new_list = GetList(precedence);
    if (&new_list != &old_list) {
      // The node carries the unique_ptr between maps without rebuilding the project, so `found`
      // and its elements_ key stay valid; names are unique across lists, so the insert cannot
      // collide.
      auto node = old_list.extract(platform::locale::FoldCase(found->GetName()));
      new_list.insert(std::move(node));
    }
  });
  return StoreEdit(changed);
}

bool TallyvaneProjectManager::AddMissing(GuardedSteps& steps, const StoredProject& project) {
  bool added = false;
  steps.Run("add project", [&] {
    if (FindProject(project.name) != nullptr) return;
    steps.Trace("PM add");
    AddProject(project);
    // Checked again because AddProject can refuse the project (logged) without reporting it.
    added = FindProject(project.name) != nullptr;
  });
  return added;
}

bool TallyvaneProjectManager::UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                                                     const std::string& newPeopleRule) {
  if (terminated_) return false;
  GuardedSteps steps(log_, mTraceInfo, "PM update proj rule error ", ":", step_label_);
  steps.Trace("PM Update Proj Rule: " + project + " " + newSubRule + " " + newPeopleRule);
  bool learned = false;
  // StoreBeside may run the change more than once, on the registry's projects and then on the
  // lists, so learned ORs the runs; its message is not passed on.
  StoreBeside(steps, [&] {
    const bool changed = LearnRule(steps, project, newSubRule, newPeopleRule);
    learned = learned || changed;
    return changed;
  });
  return learned;
}

bool TallyvaneProjectManager::LearnRule(GuardedSteps& steps, const std::string& project,
                                        const std::string& newSubRule, const std::string& newPeopleRule) {
  TallyvaneProject* found = nullptr;
  steps.Run("look for project", [&] { found = FindProject(project); });
  if (found == nullptr) {
    // Learning must not store a name the store would refuse to load.
    if (!ValidateProject(project).empty()) return false;
    // A new project gets Medium precedence "2", no not-subject rule and no billing.
    return AddMissing(steps, {project, newSubRule, newPeopleRule, "", "2", false});
  }
  bool learned = false;
  steps.Run("update project", [&] {
    steps.Trace("update existing project");
    // For a known project only the subject rule grows; learned is whatever AppendSubjectRule
    // reports.
    learned = found->AppendSubjectRule(newSubRule);
    if (learned) ProjectsChanged();
  });
  return learned;
}

std::string TallyvaneProjectManager::DeleteProject(const std::string& project) {
  if (terminated_) return "";
  GuardedSteps steps(log_, mTraceInfo, "PM del proj error ", ":", step_label_);
  steps.Trace("PM Del Proj: " + project);
  size_t removed = 0;
  steps.Run("remove project", [&] {
    // Keyed by the folded name, so any case of the name deletes it; the name lives in at most one
    // list.
    std::string key = platform::locale::FoldCase(project);
    for (ProjectList* list : {&mHighProjects, &mMediumProjects, &mLowProjects}) removed += list->erase(key);
    // Kept pieces refused under this name go too, else the next load would bring the project back;
    // removing them alone also counts as a change to store.
    removed += std::erase_if(kept_pieces_, [&](const KeptPiece& kept) { return kept.name == key; });
    ProjectsChanged();
  });
  // Nothing removed means nothing written, unless a change was already pending.
  return StoreEdit(removed > 0);
}

// Returns the index of the last entry: 3 projects plus the Add and No entries give 5 entries and
// 4; -1 when empty or after Terminate.
int32_t TallyvaneProjectManager::GetProjects(std::vector<std::string>& projArray, bool withAddProject,
                                             bool withNoProject, bool withAllProjects) {
  projArray.clear();
  if (terminated_) return -1;
  GuardedSteps steps(log_, mTraceInfo, "GetProjects error ", " ", step_label_);
  steps.Run([&] {
    for (const TallyvaneProject* p : InStoreOrder()) projArray.push_back(p->GetName());
    TallyvaneStrings& strings = Required(main_->Strings());
    if (withAddProject) projArray.push_back(strings.mAddNewProject);
    if (withNoProject) projArray.push_back(strings.mNoProject);
    if (withAllProjects) projArray.push_back(strings.mAllProjects);
  });
  return static_cast<int32_t>(projArray.size()) - 1;
}

// An unknown name reports Medium "2", the precedence a learned project gets; only after Terminate
// is it "".
std::string TallyvaneProjectManager::GetProjectPrecedence(const std::string& project) {
  if (terminated_) return "";
  const TallyvaneProject* found = FindProject(project);
  return found != nullptr ? found->GetPrecedence() : "2";
}

// "" for an unknown name or after Terminate, as in the getters below.
std::string TallyvaneProjectManager::GetProjectSubRule(const std::string& project) {
  const TallyvaneProject* found = terminated_ ? nullptr : FindProject(project);
  return found != nullptr ? found->GetSubjectRule() : "";
}

std::string TallyvaneProjectManager::GetProjectNotSubRule(const std::string& project) {
  const TallyvaneProject* found = terminated_ ? nullptr : FindProject(project);
  return found != nullptr ? found->GetNotSubjectRule() : "";
}

std::string TallyvaneProjectManager::GetProjectPeopleRule(const std::string& project) {
  const TallyvaneProject* found = terminated_ ? nullptr : FindProject(project);
  return found != nullptr ? found->GetPeopleRule() : "";
}

bool TallyvaneProjectManager::GetProjectBillableRule(const std::string& project) {
  const TallyvaneProject* found = terminated_ ? nullptr : FindProject(project);
  return found != nullptr && found->GetBCMBillable();
}
