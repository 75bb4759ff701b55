// The project store: the user's projects while the add-in runs, in three
// precedence lists (High "1", Medium "2", Low "3"), each in the order of the
// names' case folding, and their registry form: "ProjectXML" (the whole
// store, project_store_text.h) and "Project List" (the names joined by "|",
// read by tlwatch for its override menu).
//
// Names are unique ignoring case across the three lists and always pass
// ValidateProject. Every change rewrites the values that changed and asks
// the hub to refill the explorers' project lists; an operation that changes
// nothing writes nothing. The two values change together: a refused write
// leaves both as they were (the first put back), unless putting it back is
// refused too, which leaves "Project List" behind the stored projects.
// The lists keep the change and the next edit writes again, also one that
// changes nothing, unless PutBackStoredProjects drops it first. The edits
// the user makes learn of a refused write. A project added or a rule
// learned elsewhere (an activity's project set, an import) while the lists
// hold such an edit is stored on what the registry holds, never with it.
//
// Every operation guards its steps and logs under "TLProjectMan"; nothing
// is raised. After Terminate every operation gives its empty result.
// Outlook's thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin/hub/projects_service.h"
#include "addin/projects/project_store_text.h"
#include "addin/projects/tallyvane_project.h"

class TallyvaneProjectManager : public ProjectManager {
 public:
  void Initialize(ProjectsHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                  std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) override;
  void Terminate() override;
  // Loads "ProjectXML" (the default projects on a new version's first start
  // when it is empty), then stores what it loaded. A piece it cannot take
  // is kept and written back in its place at every flush.
  void InitProjects() override;
  // A change the lists hold unstored is dropped: they are loaded again
  // from the registry as InitProjects loads them, the pieces it kept with
  // them. Nothing is written; the next flush writes what the registry
  // still lacks, as after any refused write.
  void PutBackStoredProjects() override;

  int32_t GetProjects(std::vector<std::string>& projArray, bool withAddProject, bool withNoProject,
                      bool withAllProjects) override;
  std::string UpdateorAddProject(const std::string& project, const std::string& subRule,
                                 const std::string& notSubRule, const std::string& peopleRule,
                                 const std::string& precedence, bool bcmbillable, bool addOnly) override;
  // Adds `newSubRule` to the project's subject rule, or adds the project
  // with that rule. False when nothing was learned (nothing is written).
  bool UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                              const std::string& newPeopleRule) override;
  std::string DeleteProject(const std::string& project) override;
  std::string ValidateProject(const std::string& project) override;
  std::string WhatProject(const std::string& subject, const std::string& people) override;
  bool IsProject(const std::string& project, const std::string& subject, const std::string& people) override;
  std::string GetProjectPrecedence(const std::string& project) override;
  std::string GetProjectSubRule(const std::string& project) override;
  std::string GetProjectNotSubRule(const std::string& project) override;
  std::string GetProjectPeopleRule(const std::string& project) override;
  bool GetProjectBillableRule(const std::string& project) override;

  std::string mTraceInfo;

 private:
  // A precedence list: projects keyed by their folded name, so iteration
  // is the list's order and a name is held once whatever its case.
  using ProjectList = std::map<std::string, std::unique_ptr<TallyvaneProject>>;
  // A project as a flush stored it, and its element.
  struct StoredElement {
    StoredProject project;
    std::string text;
  };

  ProjectList& GetList(const std::string& precedence);
  TallyvaneProject* FindProject(const std::string& name);
  std::string TestProjectList(const ProjectList& list, std::string_view folded_subject,
                              const std::string& people);
  // Reads "ProjectXML" and "Project List" into stored_xml_ and
  // stored_list_, then loads the projects of the first (the default
  // projects on a new version's first start when it is empty) into the
  // lists, which are empty.
  void LoadStoredProjects(GuardedSteps& steps);
  // Loads the projects of `xml`, a "ProjectXML" value (the default
  // projects on a new version's first start when it is empty), into the
  // lists, which are empty.
  void ParseStoredProjects(GuardedSteps& steps, const std::string& xml);
  // Loads one stored piece. A piece that holds no project the store can
  // take is kept (logged) after `previous`, the folded name of the
  // project loaded before it; a loaded project becomes `previous`.
  void ParseProject(const StoredPiece& piece, std::string& previous);
  void AddProject(const StoredProject& project);
  // Inserts under the folded name; false (logged) when another list or this
  // one holds the name already.
  bool AlphaAdd(ProjectList& list, std::unique_ptr<TallyvaneProject> project);
  // What a flush left in the registry.
  enum class Flushed {
    kStored,       // both values hold the lists
    kRefused,      // both values as before the flush
    kNamesBehind,  // "ProjectXML" holds the lists, "Project List" the names before
  };
  // Writes the values whose text differs from what was last stored, then
  // refreshes the explorers.
  Flushed FlushProjects();
  // Flushes when `changed`, or when the lists hold a change not yet
  // stored: "" when stored, else the message for the user, which says
  // what the registry holds.
  std::string Store(bool changed);
  // Store for an edit of the settings dialog, which learns whether the
  // lists now hold an edit not stored.
  std::string StoreEdit(bool changed);
  // Makes `change` (true when it changed the lists), a change made
  // elsewhere than in the settings dialog, and stores it: the message as
  // Store gives it. While the lists hold an edit not stored, `change` is
  // made in the projects the registry holds, which are stored, and then in
  // the lists too: the edit stays unstored, to be stored when asked again
  // or dropped by PutBackStoredProjects.
  std::string StoreBeside(GuardedSteps& steps, const std::function<bool()>& change);
  // Adds `project` unless a project of its name is there: true when added.
  bool AddMissing(GuardedSteps& steps, const StoredProject& project);
  // Adds the rules to the project, or adds the project with them: true
  // when something was learned.
  bool LearnRule(GuardedSteps& steps, const std::string& project, const std::string& newSubRule,
                 const std::string& newPeopleRule);
  bool StoreValue(const std::string& name, const std::string& text, std::string& stored);
  // The kept pieces that follow `previous` ("" for the start), each with
  // its "|".
  std::string KeptPiecesAfter(const std::string& previous) const;
  std::vector<const TallyvaneProject*> InStoreOrder() const;
  // The project's element in "ProjectXML", made again only when the
  // project changed since the last flush; `kept` gets it for the next.
  std::string ElementOf(const TallyvaneProject& project, std::map<const TallyvaneProject*, StoredElement>& kept);
  // Forgets the projects found for texts: called at every change of the
  // lists or of a project's rules.
  void ProjectsChanged() { matched_.clear(); }

  ProjectsHub* main_ = nullptr;
  LogSink* log_ = nullptr;
  std::shared_ptr<platform::outlook::NameSpace> namespace_;
  std::string step_label_;
  ProjectList mHighProjects;
  ProjectList mMediumProjects;
  ProjectList mLowProjects;
  bool flushing_ = false;
  // The last flush could not store the lists.
  bool unstored_ = false;
  // Of the changes not stored, one is an edit of the settings dialog.
  bool edit_unstored_ = false;
  bool terminated_ = false;
  // Pieces of "ProjectXML" that were not loaded, as they stand, each after
  // the folded name of the project it followed. Nothing the user had is
  // lost: a hand-edited or damaged element waits to be mended.
  // A piece that reads as a project but was refused (a name already
  // loaded) carries that project's folded name, and goes when the user
  // deletes the project: else it would bring the project back.
  struct KeptPiece {
    std::string previous;
    std::string text;
    std::string name;
  };
  std::vector<KeptPiece> kept_pieces_;
  // The registry's "ProjectXML" and "Project List" as last read or stored.
  std::string stored_xml_;
  std::string stored_list_;
  // Each project's element as the last flush made it: a flush after a rule
  // learned changes one project's element and writes all of them.
  std::map<const TallyvaneProject*, StoredElement> elements_;
  // The project found for each folded subject and people text since the
  // projects last changed: an import asks again for the subject of each
  // line of the same activity.
  std::map<std::pair<std::string, std::string>, std::string> matched_;
};
