// The project store, the bulk project assignment and the two project
// dialogs as the hub and the other services call them, and the hub as the
// projects' classes see it.
//
// Every operation logs and skips its own failures; the hub guards each call
// all the same. Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/hub/service_hub.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/variant.h"

class LogSink;
class InspectorWrapper;
class ProjectsHub;
class WorkLog;
namespace platform::outlook {
class AppointmentItem;
class Item;
class MAPIFolder;
class NameSpace;
}  // namespace platform::outlook

class ProjectManager {
 public:
  virtual ~ProjectManager() = default;

  virtual void Initialize(ProjectsHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                          std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) = 0;
  virtual void Terminate() = 0;
  // Loads the projects from "ProjectXML", stores them back and asks the hub
  // to refill every explorer's project list.
  virtual void InitProjects() = 0;

  // Fills `projArray` (High, Medium, Low precedence, each alphabetical, then
  // the extra entries asked for); gives its upper bound.
  virtual int32_t GetProjects(std::vector<std::string>& projArray, bool withAddProject, bool withNoProject,
                              bool withAllProjects) = 0;
  // "" when done, else the name's validation message, or the message that
  // the projects could not be stored (the change is kept for the next
  // write).
  virtual std::string UpdateorAddProject(const std::string& project, const std::string& subRule,
                                         const std::string& notSubRule, const std::string& peopleRule,
                                         const std::string& precedence, bool bcmbillable, bool addOnly) = 0;
  virtual bool UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                                      const std::string& newPeopleRule) = 0;
  // "" when done, else the message that the projects could not be stored.
  virtual std::string DeleteProject(const std::string& project) = 0;
  // When the lists hold a change that could not be stored, loads them
  // again from "ProjectXML" as InitProjects does, writing nothing, and asks
  // the hub to refill every explorer's project list; else does nothing.
  virtual void PutBackStoredProjects() = 0;
  // "" when the name is acceptable, else the message for the user.
  virtual std::string ValidateProject(const std::string& project) = 0;
  // The first matching project; "No Project" when none matches.
  virtual std::string WhatProject(const std::string& subject, const std::string& people) = 0;
  virtual bool IsProject(const std::string& project, const std::string& subject, const std::string& people) = 0;
  virtual std::string GetProjectPrecedence(const std::string& project) = 0;
  virtual std::string GetProjectSubRule(const std::string& project) = 0;
  virtual std::string GetProjectNotSubRule(const std::string& project) = 0;
  virtual std::string GetProjectPeopleRule(const std::string& project) = 0;
  virtual bool GetProjectBillableRule(const std::string& project) = 0;
};

class Analyser {
 public:
  using Date = platform::locale::Date;

  virtual ~Analyser() = default;

  virtual void Initialize(ProjectsHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                          LogSink* LogObj) = 0;
  virtual void Terminate() = 0;
  // Re-applies the project's rules to today's and the `numDays` - 1 days
  // before's activities, under a progress dialog that can be cancelled.
  virtual void ApplyProject(const std::string& project, int32_t numDays) = 0;
  // The work-log item whose date property `param` equals `paramDate` to the
  // minute; null when none does, nothing when the look-up failed.
  virtual std::optional<std::shared_ptr<platform::outlook::AppointmentItem>> ReturnMatchingItem(
      const std::string& param, Date paramDate) = 0;
  // The toolbar's project combo in the list view: the ticked activities
  // (keeping their ticks), then the selected ones; false only when nothing
  // was ticked and no activity selected.
  virtual bool SetProjectForTickedItems(const std::string& project, bool override) = 0;
  // The toolbar's project combo in any other view: the selected calendar
  // meetings ("Project" and a "[project] " subject prefix), else the
  // selected activities; false when neither was handled.
  virtual bool SetProjectForSelectedCals(const std::string& project) = 0;
  // The toolbar's "&Unselect all": clears every tick; tells the user when
  // there was none.
  virtual void UntickTickedItems() = 0;
  // True when at least one selected activity was given the project.
  virtual bool SetProjectForSelectedItems(const std::string& project, bool override) = 0;
  virtual void SetProjectForRange(const std::string& project, Date fromdate, Date todate, bool override) = 0;
};

// The project settings dialog: one per hub, hidden until shown.
class ProjectSettingsDialog {
 public:
  virtual ~ProjectSettingsDialog() = default;

  virtual void Initialise(ProjectsHub* main, LogSink* log) = 0;
  // Modeless, on `project` (or the first entry); `owningInsp` is the
  // activity window that asked, or null. The dialog keeps it weakly, as the
  // window may close first.
  virtual void ShowMe(const std::string& project, const std::shared_ptr<InspectorWrapper>& owningInsp) = 0;
  // Unloads the dialog by code, asking nothing.
  virtual void Unload() = 0;
};

// The set-project dialog: a new one per use.
class SetProjectDialog {
 public:
  virtual ~SetProjectDialog() = default;

  virtual void Initialise(ProjectsHub* main, LogSink* log) = 0;
  virtual void ShowMe(const std::string& project) = 0;
};

// The hub as the projects' classes see it.
class ProjectsHub : public virtual ServiceHub {
 public:
  ProjectsHub() = default;
  // One hub per add-in: never copied or moved.
  ProjectsHub(const ProjectsHub&) = delete;
  ProjectsHub& operator=(const ProjectsHub&) = delete;

  using Date = platform::locale::Date;
  using AppointmentPtr = std::shared_ptr<platform::outlook::AppointmentItem>;
  using ItemPtr = std::shared_ptr<platform::outlook::Item>;

  // The hub's mTallyvaneWorkLog; raises "the work log is not built" when
  // the add-in was built without it.
  virtual WorkLog& WorkLogService() = 0;

  virtual void RefreshExplorers() = 0;
  virtual void UpdateCalDisplaySize() = 0;
  // True when the work log was brought up to date; `numDays` then holds the
  // days the import covered.
  virtual bool SyncData(int32_t& numDays, bool forceSync = false) = 0;

  // The project manager and the analyser, through the hub.
  virtual std::optional<int32_t> GetProjects(std::vector<std::string>& projArray, bool withAddProject,
                                             bool withNoProject, bool withAllProjects = false) = 0;
  virtual std::optional<std::string> UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                        const std::string& notSubRule,
                                                        const std::string& peopleRule,
                                                        const std::string& precedence, bool bcmbillable,
                                                        bool addOnly) = 0;
  // "" when done, else the message for the user; nothing when the manager
  // could not be reached.
  virtual std::optional<std::string> DeleteProject(const std::string& project) = 0;
  // A save or remove the user was told could not be stored, then
  // cancelled: the projects go back to what the registry holds.
  virtual void PutBackStoredProjects() = 0;
  virtual std::string ValidateProject(const std::string& project) = 0;
  virtual std::string GetProjectPrecedence(const std::string& project) = 0;
  virtual std::string GetProjectSubRule(const std::string& project) = 0;
  virtual std::string GetProjectNotSubRule(const std::string& project) = 0;
  virtual bool GetProjectBillableRule(const std::string& project) = 0;
  virtual void ApplyProject(const std::string& project, int32_t numDays) = 0;
  virtual void SetProjectForItems(const std::string& project, bool selected, bool range, Date fromdate,
                                  Date todate, bool override) = 0;

  // The work log, through the hub.
  virtual std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() = 0;
  virtual void GoToTasklog(bool override = false) = 0;
  virtual void ChangeViewToCalendar() = 0;
  virtual void ChangeViewToTable() = 0;
  virtual std::optional<bool> IsOurItem(const ItemPtr& ItemToCheck) = 0;
  virtual bool IsInspector(const ItemPtr& item) = 0;
  // The item's user property `attrib`, empty when it has none; nothing
  // when it could not be read.
  virtual std::optional<platform::outlook::Variant> GetAttribute(const std::string& attrib,
                                                                 const ItemPtr& item) = 0;
  virtual bool RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                                   const std::string& newDescription, bool subjectOnly) = 0;
  virtual void HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) = 0;
  // Nothing when the item could not be read, or was written only in part:
  // what it holds unsaved is then the caller's to drop.
  virtual std::optional<bool> ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) = 0;
};
