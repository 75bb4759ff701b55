// The work log and the granule import as the hub and the other services
// call them, and the hub as the work log's classes see it.
//
// `WorkLog` keeps the work-log folder (an appointment folder below the
// default Calendar), its form and views, and writes activity items;
// `DataHandler` imports the tracker's granule files into it. Both follow
// the add-in's error convention: a failing step is logged and skipped, and
// nothing is raised to the caller; the hub guards every call all the same.
// Outlook's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "addin/hub/service_hub.h"
#include "platform/locale/automation_date.h"
#include "platform/outlook/variant.h"

class LogSink;
namespace platform::outlook {
class AppointmentItem;
class Item;
class MAPIFolder;
class NameSpace;
}  // namespace platform::outlook

class WorkLogHub;

// An item's body as the import reads it. `text` is null when the e-mail
// guard keeps bodies from the add-in: the import then leaves bodies as they
// are. `known` is false when the body could not be read otherwise: nothing
// may be written on the strength of it.
struct ItemBody {
  bool known = false;
  std::optional<std::string> text;
};

class WorkLog {
 public:
  using Date = platform::locale::Date;
  using AppointmentPtr = std::shared_ptr<platform::outlook::AppointmentItem>;
  using ItemPtr = std::shared_ptr<platform::outlook::Item>;

  virtual ~WorkLog() = default;

  // Keeps the four references until Terminate; finds the Business Contact
  // Manager folders (none without that store).
  virtual void Initialize(WorkLogHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                          std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) = 0;
  virtual void Terminate() = 0;

  // Finds or makes the work-log folder and its views; reloads the list
  // view's definition from the installation when `newVersion`.
  virtual void TallyvaneWorkLog_CreateWorkLog(bool newVersion) = 0;
  // Publishes the activity form into the folder and binds its item events.
  virtual void LoadForms() = 0;
  // Adds the Business Contact Manager projects; nothing unless the hub's
  // mHandleBCM.
  virtual void InitBCMProjects() = 0;

  // Navigation in the active explorer.
  virtual void SwitchingToTasklog() = 0;
  virtual void GoToLog(bool override = false) = 0;
  virtual void SetCalendarView() = 0;
  virtual void SetTableView() = 0;
  // Applies the hub's mCalDisplaySize to the calendar view.
  virtual void UpdateCalView() = 0;

  // The work-log folder, made when `createIt` and missing; null when there
  // is none.
  virtual std::shared_ptr<platform::outlook::MAPIFolder> GetSyncedWorkLog(bool createIt) = 0;
  // The folder's EntryID; "" when there is none.
  virtual std::string GetCalendarID() = 0;

  // Activity items.
  virtual AppointmentPtr CreateCalendarItem(const std::string& project, const std::string& newDescription,
                                            const std::string& newApplication, const std::string& newContacts,
                                            int32_t newDuration, Date newStart, Date newEnd,
                                            const std::string& body, bool display = false,
                                            bool saveIt = true) = 0;
  virtual bool IsContinuable(const AppointmentPtr& item) = 0;
  // 0 written, 1 not written (its times could not be set, or saving
  // failed), 3 the item is open in a window.
  virtual int32_t UpdateCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                                     const std::string& newDescription, const std::string& newApplication,
                                     const std::string& newContacts, int32_t newDuration, Date newStart,
                                     Date newEnd, const std::string& body, bool newItem, bool closeIt,
                                     bool saveIt = true) = 0;
  // Merges a detail: the body becomes the head line and `newBody` (left as
  // it is when `newBody` is null: a body that could not be read is never
  // replaced), and the first detail rewrites the description, people and
  // project. `newProject` "" receives the project the rules give. True
  // when merged, or left alone as the item is open in a window; false when
  // a call failed: nothing of the merge is then saved.
  virtual bool ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                                     const std::string& newApplication, std::string& newProject,
                                     const std::string& newContacts, Date newStart, Date newEnd,
                                     const std::optional<std::string>& newBody) = 0;
  virtual ItemBody GetBody(const AppointmentPtr& item) = 0;
  // An activity-item copy of an ordinary appointment; null when none was
  // saved. A copy `copiedFrom` the appointment of that EntryID carries its
  // mark from its first save on.
  virtual AppointmentPtr CreateCalendarDuplicate(const AppointmentPtr& item, bool display, bool save,
                                                 const std::string& copiedFrom) = 0;
  // Brings the item's subject, project and description in line with the
  // values given: true when all of it was written. A subject is never built
  // on an application that could not be read.
  virtual bool RefreshCalendarItem(const AppointmentPtr& item, const std::string& newProject,
                                   const std::string& newDescription, bool subjectOnly) = 0;
  virtual void HandleProjectSetorChange(const AppointmentPtr& item, const std::string& project) = 0;
  // True when the project's rules matched and it was set. Raises when the
  // item could not be read (it is left as it is) or was written only in part
  // (what it holds unsaved is then the caller's to drop).
  virtual bool ApplyProjectToItem(const std::string& project, const AppointmentPtr& item) = 0;
  // Whether the item is an activity of the work log, by its message class
  // (or as the item the work log last made and showed); nothing when that
  // cannot be told (its class could not be read).
  virtual std::optional<bool> IsOurItem(const ItemPtr& ItemToCheck) = 0;
  // The item's user property `attrib`; empty when there is none. Raises
  // when it could not be read.
  virtual platform::outlook::Variant GetAttribute(const std::string& attrib, const ItemPtr& item) = 0;
};

class DataHandler {
 public:
  virtual ~DataHandler() = default;

  virtual void Initialize(WorkLogHub* main, std::shared_ptr<platform::outlook::Application> AppObject,
                          std::shared_ptr<platform::outlook::NameSpace> NSObject, LogSink* LogObj) = 0;
  virtual void Terminate() = 0;
  // Imports the pending days' granule files; gives the number of days the
  // run covered, or nothing when it could not bring the work log up to date
  // (ended, already running, the data folder held by another import, the
  // marks unreadable, a pending day's file unreadable or left part read).
  // `loadRange` and `forceSync` only reach the trace line.
  virtual std::optional<int32_t> SyncData(int32_t loadRange, bool forceSync) = 0;
  // Why the last SyncData gave nothing.
  virtual ImportShortfall LastRunShortfall() const = 0;
};

// The hub as the work log and the import see it.
class WorkLogHub : public virtual ServiceHub {
 public:
  using Date = platform::locale::Date;
  using AppointmentPtr = WorkLog::AppointmentPtr;
  using ItemPtr = WorkLog::ItemPtr;

  // A hub is never copied; saying so also spares each derived class an
  // assignment through the shared virtual base.
  WorkLogHub() = default;
  WorkLogHub(const WorkLogHub&) = delete;
  WorkLogHub& operator=(const WorkLogHub&) = delete;

  // The one-time list-view migration; returns at once unless it is due.
  virtual void MigrateToV2() = 0;
  // True when the item is open in one of the add-in's activity windows.
  virtual bool IsInspector(const ItemPtr& item) = 0;

  // Projects, forwarded to the project manager and the analyser.
  virtual std::string WhatProject(const std::string& subject, const std::string& people) = 0;
  virtual bool IsProject(const std::string& project, const std::string& subject, const std::string& people) = 0;
  virtual bool UpdateorAddProjectRule(const std::string& project, const std::string& newSubRule,
                                      const std::string& newPeopleRule) = 0;
  // "" when done, else the name's validation message; empty on failure.
  virtual std::optional<std::string> UpdateorAddProject(const std::string& project, const std::string& subRule,
                                                        const std::string& notSubRule,
                                                        const std::string& peopleRule,
                                                        const std::string& precedence, bool bcmbillable,
                                                        bool addOnly) = 0;
  virtual bool GetProjectBillableRule(const std::string& project) = 0;
  virtual std::string GetProjectSubRule(const std::string& project) = 0;
  // "" for a name a project may have, else why not.
  virtual std::string ValidateProject(const std::string& project) = 0;
  // The work-log item whose date property `param` equals `paramDate` to the
  // minute; null when none does, nothing when the look-up failed.
  virtual std::optional<AppointmentPtr> ReturnMatchingItem(const std::string& param, Date paramDate) = 0;

  // The work log's own operations, as the import reaches them.
  virtual AppointmentPtr CreateCalendarItem(const std::string& project, const std::string& newDescription,
                                            const std::string& newApplication, const std::string& newContacts,
                                            int32_t newDuration, Date newStart, Date newEnd,
                                            const std::string& body, bool display = false) = 0;
  virtual int32_t UpdateCalendarItem(const AppointmentPtr& item, const std::string& project,
                                     const std::string& newDescription, const std::string& newApplication,
                                     const std::string& newContacts, int32_t newDuration, Date newStart,
                                     Date newEnd, const std::string& body, bool newItem, bool closeIt) = 0;
  virtual bool IsContinuable(const AppointmentPtr& item) = 0;
  // Not known when the work log's read failed, or the call did.
  virtual ItemBody GetBody(const AppointmentPtr& item) = 0;
  // False when the detail was not merged (WorkLog::ExtraCalendarItemInfo).
  virtual bool ExtraCalendarItemInfo(const AppointmentPtr& item, const std::string& newDescription,
                                     const std::string& newApplication, std::string& newProject,
                                     const std::string& newContacts, Date newStart, Date newEnd,
                                     const std::optional<std::string>& newBody) = 0;
  virtual std::shared_ptr<platform::outlook::MAPIFolder> GetWorkLog() = 0;
  virtual std::string GetCalendarID() = 0;

  // The debug log's buffered writing, on while an import runs.
  virtual void SetBufferedTrace(bool buffer) = 0;
};

// Results of WorkLog::UpdateCalendarItem.
constexpr int32_t kItemWritten = 0;
constexpr int32_t kItemSaveFailed = 1;
constexpr int32_t kItemOpenInWindow = 3;
